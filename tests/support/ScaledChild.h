#pragma once
// Test helper: runs cases of this test program again in a child process started after the
// screen's DPI (LogPixels) was set, as Windows starts a program on such a screen. The system's
// own sizes (the stock fonts, the metrics) follow LogPixels only in a process started after it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace scaled_child {

constexpr wchar_t kVariable[] = L"ZV_SCALED_CHILD_DPI";

// The LogPixels the child was started at; 0 in the parent.
inline int Dpi()
{
    const char* value = std::getenv("ZV_SCALED_CHILD_DPI");
    return value != nullptr ? std::atoi(value) : 0;
}

// Sets LogPixels to dpi, runs this program with the gtest filter and puts LogPixels back; the
// child's exit code (0 when every case passed), or -1 when it could not run.
inline long Run(int dpi, const std::wstring& filter)
{
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        return -1;
    DWORD old = 96;
    DWORD size = sizeof(old);
    const bool hadOld = ::RegQueryValueExW(key, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&old),
                                           &size) == ERROR_SUCCESS;
    const DWORD value = static_cast<DWORD>(dpi);
    ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));

    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=" + filter;
    ::SetEnvironmentVariableW(kVariable, std::to_wstring(dpi).c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const BOOL started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(kVariable, nullptr);
    DWORD code = static_cast<DWORD>(-1);
    if (started) {
        // A child that hangs is ended, so that it leaves no window behind for the next test.
        if (::WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
            ::TerminateProcess(pi.hProcess, static_cast<UINT>(-1));
            ::WaitForSingleObject(pi.hProcess, 10000);
        }
        ::GetExitCodeProcess(pi.hProcess, &code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    if (hadOld)
        ::RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old), sizeof(old));
    else
        ::RegDeleteValueW(key, L"LogPixels");
    ::RegCloseKey(key);
    return started ? static_cast<long>(code) : -1;
}

// The screens the tests are run at: 100, 225, 250 and 300 %.
constexpr int kDpis[] = {96, 216, 240, 288};

// In the parent: the filter's cases pass in a child at each of those screens (skipped in a child).
inline void ExpectPassAtEveryDpi(const std::wstring& filter)
{
    if (Dpi() != 0)
        GTEST_SKIP();
    for (const int dpi : kDpis)
        EXPECT_EQ(Run(dpi, filter), 0) << "screen at " << dpi << " DPI";
}

} // namespace scaled_child
