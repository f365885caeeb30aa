// The administrators' mutex by which a second copy of the uninstaller sees the first, and by which
// one start of the remover waits for another, in two processes. Wine 8 has no private namespaces:
// the namespace is stood in for by a real named event per test run, its objects by real mutexes,
// so that what the object does with them runs, across processes too.

#include "WinAdminMutex.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const wchar_t kChildVariable[] = L"ZV_ADMIN_MUTEX_CHILD";

bool isWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// True when the descriptor's DACL is there, protected, and lets only the system and the
// administrators in.
bool onlySystemAndAdministrators(const SECURITY_ATTRIBUTES *attributes)
{
    if (!attributes || !attributes->lpSecurityDescriptor)
        return false;
    const PSECURITY_DESCRIPTOR security = attributes->lpSecurityDescriptor;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorControl(security, &control, &revision) || !(control & SE_DACL_PROTECTED)
        || !GetSecurityDescriptorDacl(security, &present, &dacl, &defaulted) || !present || !dacl)
        return false;
    ACL_SIZE_INFORMATION size = {};
    if (!GetAclInformation(dacl, &size, sizeof(size), AclSizeInformation) || size.AceCount == 0)
        return false;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void **>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            return false;
        const PSID sid = &ace->SidStart;
        if (!IsWellKnownSid(sid, WinLocalSystemSid) && !IsWellKnownSid(sid, WinBuiltinAdministratorsSid))
            return false;
    }
    return true;
}

// Private namespaces stood in for: a namespace is a real event named after the run's base and its
// alias, alive while a handle to it is; an object in it a real mutex named after both. What the
// object asked for is recorded. Other names go to the system's own call, as they would.
class StandInNamespaces
{
public:
    explicit StandInNamespaces(std::wstring base) : m_base(std::move(base)) {}

    WinNamespaceCalls calls()
    {
        WinNamespaceCalls calls;
        calls.createBoundary = [this](const wchar_t *name) {
            boundaryNames.push_back(name);
            return reinterpret_cast<HANDLE>(&m_boundary);
        };
        calls.addSid = [this](HANDLE *boundary, PSID sid) {
            boundarySids.push_back(*boundary == reinterpret_cast<HANDLE>(&m_boundary)
                                   && IsWellKnownSid(sid, WinBuiltinAdministratorsSid));
            return true;
        };
        calls.deleteBoundary = [](HANDLE) {};
        calls.createNamespace = [this](SECURITY_ATTRIBUTES *security, HANDLE, const wchar_t *alias) {
            descriptorsAdminsOnly.push_back(onlySystemAndAdministrators(security));
            ++creates;
            const HANDLE space = CreateEventW(nullptr, TRUE, FALSE, spaceName(alias).c_str());
            if (space && GetLastError() == ERROR_ALREADY_EXISTS) {
                CloseHandle(space);
                SetLastError(ERROR_ALREADY_EXISTS);
                return HANDLE(nullptr);
            }
            return space;
        };
        calls.openNamespace = [this](HANDLE, const wchar_t *alias) {
            ++opens;
            return OpenEventW(SYNCHRONIZE, FALSE, spaceName(alias).c_str());
        };
        calls.closeNamespace = [](HANDLE space) { CloseHandle(space); };
        calls.createMutex = [this](SECURITY_ATTRIBUTES *security, const wchar_t *name) {
            descriptorsAdminsOnly.push_back(onlySystemAndAdministrators(security));
            mutexNames.push_back(name);
            const std::wstring full = name;
            const size_t slash = full.find(L'\\');
            const bool inside = slash != std::wstring::npos && full.compare(0, 7, L"Global\\") != 0
                                && full.compare(0, 6, L"Local\\") != 0 && full.compare(0, 8, L"Session\\") != 0;
            // The system's call for a name outside any namespace; the object takes its own descriptor.
            if (!inside)
                return CreateMutexW(nullptr, FALSE, name);
            return CreateMutexW(nullptr, FALSE, (spaceName(full.substr(0, slash)) + L"." + full.substr(slash + 1)).c_str());
        };
        return calls;
    }

    std::vector<std::wstring> boundaryNames;
    std::vector<bool> boundarySids;         // each the Administrators group, added to our boundary
    std::vector<bool> descriptorsAdminsOnly; // the namespace's and the mutex's
    std::vector<std::wstring> mutexNames;
    int creates = 0;
    int opens = 0;

private:
    std::wstring spaceName(const std::wstring &alias) const { return L"Local\\ZvAdminNs." + m_base + L"." + alias; }

    std::wstring m_base;
    int m_boundary = 0;
};

// Uses the stand-in namespaces for the scope.
class UsingStandIns
{
public:
    explicit UsingStandIns(StandInNamespaces &spaces) : m_calls(spaces.calls()) { setNamespaceCallsForTests(&m_calls); }
    ~UsingStandIns() { setNamespaceCallsForTests(nullptr); }
    UsingStandIns(const UsingStandIns &) = delete;
    UsingStandIns &operator=(const UsingStandIns &) = delete;

private:
    WinNamespaceCalls m_calls;
};

std::wstring runBase()
{
    return std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(GetTickCount64());
}

// Runs the child test of this program against the stand-in namespaces of base; its exit code: 0
// when it saw the mutex held elsewhere, 1 when it did not.
DWORD RunChild(const std::wstring &base)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WinAdminMutexChild.*";
    SetEnvironmentVariableW(kChildVariable, base.c_str());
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

TEST(WinAdminMutex, ASecondCopySeesTheFirstUntilItEnds)
{
    const std::wstring base = runBase();
    StandInNamespaces spaces(base);
    const UsingStandIns standIns(spaces);
    {
        const WinAdminMutex first(L"ZVUnInstall");
        ASSERT_EQ(first.opened(), WinAdminMutex::Opened::Made);
        ASSERT_FALSE(first.heldElsewhere());
        EXPECT_EQ(RunChild(base), 0u);
    }
    // Gone with the last handle: nothing is left to take for a copy that ended or was killed.
    EXPECT_EQ(RunChild(base), 1u);
}

TEST(WinAdminMutexChild, ReportsWhatItSees)
{
    wchar_t base[256] = {};
    if (GetEnvironmentVariableW(kChildVariable, base, 256) == 0)
        GTEST_SKIP() << "runs in the child process only";
    StandInNamespaces spaces(base);
    const UsingStandIns standIns(spaces);
    const WinAdminMutex mutex(L"ZVUnInstall");
    std::exit(mutex.heldElsewhere() ? 0 : 1);
}

// The boundary names the Administrators group, which only an elevated administrator's token holds
// enabled; the namespace and the mutex let only the system and the administrators in; the mutex is
// named inside the namespace. An object of the old global name, made first by anyone, stops nothing.
TEST(WinAdminMutex, MadeOnlyInTheAdministratorsNamespace)
{
    const HANDLE squatter = CreateMutexW(nullptr, FALSE, L"Global\\Velmora.ZVUnInstall");
    ASSERT_NE(squatter, nullptr);
    StandInNamespaces spaces(runBase());
    {
        const UsingStandIns standIns(spaces);
        const WinAdminMutex first(L"ZVUnInstall");
        EXPECT_EQ(first.opened(), WinAdminMutex::Opened::Made);
        EXPECT_FALSE(first.heldElsewhere());
        // A second copy finds the namespace made and opens it.
        const WinAdminMutex second(L"ZVUnInstall");
        EXPECT_TRUE(second.heldElsewhere());
        EXPECT_EQ(spaces.opens, 1);
    }
    CloseHandle(squatter);
    EXPECT_EQ(spaces.creates, 2);
    EXPECT_EQ(spaces.boundarySids, (std::vector<bool>{true, true}));
    EXPECT_EQ(spaces.descriptorsAdminsOnly, (std::vector<bool>{true, true, true, true}));
    ASSERT_EQ(spaces.mutexNames.size(), 2u);
    for (const std::wstring &name : spaces.mutexNames)
        EXPECT_EQ(name.find(L"Global\\"), std::wstring::npos);
}

// One owner at a time: another waits, and owns it once the first is gone; an owner that went
// without letting go (killed) leaves it to be owned.
TEST(WinAdminMutex, OneOwnerAtATime)
{
    StandInNamespaces spaces(runBase());
    const UsingStandIns standIns(spaces);
    auto first = std::make_unique<WinAdminMutex>(L"nuninst");
    ASSERT_EQ(first->lock(0), WinAdminMutex::Lock::Owned);
    WinAdminMutex::Lock whileOwned = WinAdminMutex::Lock::Owned;
    std::thread([&] {
        WinAdminMutex other(L"nuninst");
        whileOwned = other.lock(0);
    }).join();
    EXPECT_EQ(whileOwned, WinAdminMutex::Lock::Busy);

    WinAdminMutex::Lock afterwards = WinAdminMutex::Lock::Busy;
    std::thread waiter([&] {
        WinAdminMutex other(L"nuninst");
        afterwards = other.lock(60000); // a hang guard only
    });
    first.reset();
    waiter.join();
    EXPECT_EQ(afterwards, WinAdminMutex::Lock::Owned);

    std::unique_ptr<WinAdminMutex> killed;
    std::thread([&] {
        // Owned and never let go: its thread ends with it, as a killed copy's would.
        killed = std::make_unique<WinAdminMutex>(L"nuninst");
        static_cast<void>(killed->lock(0));
    }).join();
    WinAdminMutex last(L"nuninst");
    EXPECT_EQ(last.lock(60000), WinAdminMutex::Lock::Owned);
}

// Wine's own calls: no boundary, so no namespace; nothing is said either way, and the function
// Wine lacks is never called.
TEST(WinAdminMutex, WithoutNamespacesNothingIsHad)
{
    if (!isWine())
        GTEST_SKIP() << "Windows has private namespaces";
    WinAdminMutex mutex(L"ZVUnInstall");
    EXPECT_EQ(mutex.opened(), WinAdminMutex::Opened::Unavailable);
    EXPECT_FALSE(mutex.heldElsewhere());
    EXPECT_EQ(mutex.lock(0), WinAdminMutex::Lock::Unavailable);
}
