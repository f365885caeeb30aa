/*
 * Supplies the window tests' main program and the helpers they share. Under Wine, main first makes
 * sure this program's "Managed" setting reads "N". If it had to write the setting, main reruns the
 * same command line in a child process, which finds the setting in place and runs the tests. The
 * parent then removes the setting and returns the child's exit code. Otherwise gtest runs with a
 * global environment that starts COM and GDI+, sets up the paint manager and loads the skin. Tests
 * drive windows by pumping this thread's queue and posting clicks at control centres, while
 * CTimerScript runs a step from a thread timer, so it also fires inside a modal loop.
 */
#include "AppTestSupport.h"

#include "wizard/SkinPackage.h"
#include "wizard/WndShadow.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <gdiplus.h>

#include <cwchar>
#include <map>
#include <string>

#include "control/ControlUI.h"
#include "utils/UIArray.h"

using namespace ZvUI;

namespace apptest {

namespace {

// The process set up as the program's start-up does it: COM, GDI+, the skin from the resources.
class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A failed ASSERT returns from SetUp at once and gtest reports it, so the later steps are
        // skipped.
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        Gdiplus::GdiplusStartupInput input;
        // m_gdiplus receives the token that TearDown hands back to GdiplusShutdown.
        Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        CPaintManagerUI::SetInstance(instance);
        // 96 is the base scale; CDpiScope in the focus tests changes it and sets 96 back.
        CPaintManagerUI::SetGlobalDpi(96);
        ASSERT_TRUE(LoadSkinPackage());
        CWndShadow::Initialize(instance);
    }
    void TearDown() override
    {
        Gdiplus::GdiplusShutdown(m_gdiplus);
        ::CoUninitialize();
    }

private:
    ULONG_PTR m_gdiplus = 0;
};

// Without a window manager, Wine waits two seconds for every managed window that is hidden or
// destroyed. Under Wine this binary therefore marks itself unmanaged in its own AppDefaults key
// and, when the key was not there at its start, runs its tests in a child that reads it.
bool IsWine()
{
    // Only Wine's ntdll exports wine_get_version, so finding that export tells Wine apart from
    // Windows.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::wstring AppDefaultsKey()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\');
    // Only the file name after the last backslash is used, e.g. "C:\t\T.exe" gives
    // "Software\Wine\AppDefaults\T.exe\X11 Driver"; a path without a backslash is used whole.
    return std::wstring(L"Software\\Wine\\AppDefaults\\") + (name ? name + 1 : path) + L"\\X11 Driver";
}

// True when the setting was missing and had to be written now.
bool MarkUnmanaged()
{
    const std::wstring key = AppDefaultsKey();
    wchar_t value[8] = {};
    // RegGetValueW takes the buffer size in bytes: 8 wide characters make 16.
    DWORD size = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed", RRF_RT_REG_SZ, nullptr, value, &size) ==
            ERROR_SUCCESS &&
        wcscmp(value, L"N") == 0)
        return false;
    HKEY handle = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                          nullptr) != ERROR_SUCCESS)
        return false;
    const bool written =
        ::RegSetValueExW(handle, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t)) ==
        ERROR_SUCCESS;
    ::RegCloseKey(handle);
    return written;
}

// Takes away what MarkUnmanaged wrote: the value, and each key up to the program's own that holds
// nothing else then.
void ForgetUnmanaged()
{
    std::wstring key = AppDefaultsKey();
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Managed");
    const size_t programsKey = std::wcslen(L"Software\\Wine\\AppDefaults\\");
    // For "...\AppDefaults\T.exe\X11 Driver", the loop deletes "X11 Driver", then "T.exe", and
    // stops there. The next cut leaves "...\AppDefaults", which is one character shorter than
    // programsKey, so AppDefaults itself is never deleted.
    while (key.size() > programsKey) {
        HKEY handle = nullptr;
        // Both counts start nonzero, so a key whose contents are not learned is never deleted.
        DWORD subKeys = 1;
        DWORD values = 1;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return;
        const LSTATUS read = ::RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                                                nullptr, nullptr, nullptr, nullptr);
        ::RegCloseKey(handle);
        // The walk stops at the first key that still holds a value or subkey, or that cannot be
        // read or deleted, so settings kept there stay.
        if (read != ERROR_SUCCESS || subKeys != 0 || values != 0 ||
            ::RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str()) != ERROR_SUCCESS)
            return;
        key.resize(key.rfind(L'\\'));
    }
}

int RunInChild()
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    std::wstring commandLine = ::GetCommandLineW();
    // CreateProcessW may write into the command line, so it gets a writable copy rather than
    // GetCommandLineW's buffer; the child inherits the parent's inheritable handles.
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
        return 1;
    ::WaitForSingleObject(child.hProcess, INFINITE);
    // The code starts at 1, so a failed GetExitCodeProcess still reports failure.
    DWORD code = 1;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return static_cast<int>(code);
}

std::map<UINT_PTR, CTimerScript*>& Scripts()
{
    // Maps each timer id to its script, because Tick is a plain callback and can find its object
    // only through the id.
    static std::map<UINT_PTR, CTimerScript*> scripts;
    return scripts;
}

} // namespace

void Pump(DWORD ms)
{
    // A condition that never holds makes PumpUntil dispatch for the whole ms.
    PumpUntil([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()>& ready, DWORD ms)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Through the keyboard preview (Tab, shortcuts), as the program's modal loops take them.
            if (!CPaintManagerUI::PreTranslate(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (ready())
            return true;
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wrap. On
        // timeout, ready() is asked once more after the last dispatch.
        if (::GetTickCount() - start >= ms)
            return ready();
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

CPaintManagerUI* ManagerOf(HWND window)
{
    CUIPtrArray* managers = CPaintManagerUI::GetAllManagers();
    for (int i = 0; managers != nullptr && i < managers->GetSize(); ++i) {
        auto* pm = static_cast<CPaintManagerUI*>(managers->GetAt(i));
        if (pm != nullptr && pm->GetWindowHandle() == window)
            return pm;
    }
    return nullptr;
}

bool PostClick(CPaintManagerUI& pm, LPCWSTR name)
{
    CControlUI* control = pm.FindControl(name);
    // A hidden control, or one not laid out yet, gives false, so a timer step can simply retry
    // later.
    if (control == nullptr || !control->IsVisible())
        return false;
    const RECT rc = control->GetPos();
    if (::IsRectEmpty(&rc))
        return false;
    // The centre of rc (10, 20, 110, 60) is (60, 40).
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    const HWND window = pm.GetWindowHandle();
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    return true;
}

CTimerScript::CTimerScript(Step step) : m_step(std::move(step))
{
    // With a null window, the system picks the id and Tick runs on this thread whenever its
    // messages are dispatched, modal loops included.
    m_timer = ::SetTimer(nullptr, 0, 30, Tick);
    Scripts()[m_timer] = this;
}

CTimerScript::~CTimerScript()
{
    if (m_timer != 0)
        ::KillTimer(nullptr, m_timer);
    // m_timer is kept after Tick kills the timer, so the map entry can still be erased here.
    Scripts().erase(m_timer);
}

void CALLBACK CTimerScript::Tick(HWND, UINT, UINT_PTR id, DWORD)
{
    auto found = Scripts().find(id);
    // A WM_TIMER queued before KillTimer can still arrive; ids that are unknown or belong to
    // finished scripts are ignored.
    if (found == Scripts().end() || found->second->m_done)
        return;
    CTimerScript* script = found->second;
    if (script->m_step()) {
        script->m_done = true;
        ::KillTimer(nullptr, script->m_timer);
    }
}

HWND FindBox(LPCWSTR className)
{
    HWND box = ::FindWindowW(className, nullptr);
    // FindWindowW looks at every top-level window; a box of that class owned by another thread or
    // process counts as none.
    return box != nullptr && ::GetWindowThreadProcessId(box, nullptr) == ::GetCurrentThreadId() ? box : nullptr;
}

CTimerScript::Step ClickInBox(LPCWSTR className, LPCWSTR control)
{
    const std::wstring boxClass = className;
    // Copies are taken because the step runs on later ticks, when the caller's pointers may be
    // gone.
    const std::wstring name = control;
    return [boxClass, name] {
        const HWND box = FindBox(boxClass.c_str());
        CPaintManagerUI* pm = box != nullptr ? ManagerOf(box) : nullptr;
        // Stays false until the box exists, has a manager and the control is laid out, so the
        // script retries every 30 ms.
        return pm != nullptr && PostClick(*pm, name.c_str());
    };
}

HWND FindMsgBox()
{
    return FindBox(L"zvmsgbox");
}

CTimerScript::Step ClickInMsgBox(LPCWSTR control)
{
    return ClickInBox(L"zvmsgbox", control);
}

} // namespace apptest

int main(int argc, char** argv)
{
    if (apptest::IsWine() && apptest::MarkUnmanaged()) {
        // In the child, MarkUnmanaged finds "N" and returns false, so only the parent runs this
        // branch.
        const int code = apptest::RunInChild();
        apptest::ForgetUnmanaged();
        return code;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new apptest::ProgramEnvironment);
    // gtest owns the environment added above and deletes it.
    return RUN_ALL_TESTS();
}
