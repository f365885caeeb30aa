// The kernel object by which a second copy of the uninstaller sees the first, in two processes.

#include "WinNamedMutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const wchar_t kChildVariable[] = L"ZV_MUTEX_CHILD";

std::wstring TestName()
{
    return L"Global\\Velmora.ZVUnInstall.Test." + std::to_wstring(GetCurrentProcessId());
}

// Runs the child test of this program with the object's name; its exit code: 0 when it saw the
// object held elsewhere, 1 when it did not.
DWORD RunChild(const std::wstring &name)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WinNamedMutexChild.*";
    SetEnvironmentVariableW(kChildVariable, name.c_str());
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    const BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    if (!started)
        return 99;
    DWORD code = 98;
    WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

} // namespace

TEST(WinNamedMutex, ASecondCopySeesTheFirstUntilItEnds)
{
    const std::wstring name = TestName();
    {
        const WinNamedMutex first(name.c_str());
        ASSERT_FALSE(first.heldElsewhere());
        EXPECT_EQ(RunChild(name), 0u);
    }
    // Gone with the last handle: nothing is left to take for a copy that ended or was killed.
    EXPECT_EQ(RunChild(name), 1u);
}

TEST(WinNamedMutexChild, ReportsWhatItSees)
{
    wchar_t name[256] = {};
    if (GetEnvironmentVariableW(kChildVariable, name, 256) == 0)
        GTEST_SKIP() << "runs in the child process only";
    const WinNamedMutex mutex(name);
    std::exit(mutex.heldElsewhere() ? 0 : 1);
}
