// Run before each test program (scripts/wine-exec.sh): tells whether the Wine session can take the
// next window test. Exit 0 when it can; 1, with the reason on standard error, when the desktop
// process does not answer or a program of an earlier test is still there.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>

namespace {

// The session's own processes; anything else was left by an earlier test.
constexpr const wchar_t* kSessionPrograms[] = {
    L"explorer.exe", L"services.exe", L"winedevice.exe", L"plugplay.exe",
    L"svchost.exe",  L"rpcss.exe",    L"conhost.exe", L"winemenubuilder.exe",
};

bool IsSessionProgram(const wchar_t* name)
{
    for (const wchar_t* own : kSessionPrograms)
        if (lstrcmpiW(name, own) == 0)
            return true;
    return false;
}

// Programs of earlier tests still running, each named on standard error.
int LeftPrograms()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    int left = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId() || IsSessionProgram(entry.szExeFile))
            continue;
        std::fwprintf(stderr, L"left running: %ls (%lu)\n", entry.szExeFile, entry.th32ProcessID);
        ++left;
    }
    CloseHandle(snapshot);
    return left;
}

}  // namespace

int main()
{
    // Under load the desktop process answers late; one that does not answer within this is hung,
    // and every window test after it would fail.
    constexpr UINT kDesktopAnswerMs = 15000;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(GetDesktopWindow(), WM_NULL, 0, 0, SMTO_NORMAL, kDesktopAnswerMs, &result)) {
        std::fwprintf(stderr, L"the desktop process did not answer within %u s\n", kDesktopAnswerMs / 1000);
        return 1;
    }
    return LeftPrograms() == 0 ? 0 : 1;
}
