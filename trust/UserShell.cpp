#include "UserShell.h"

#include "ComPtr.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace ZvTrust {

namespace {

struct TokenHandle {
    HANDLE h = nullptr;
    ~TokenHandle()
    {
        if (h)
            CloseHandle(h);
    }
};

struct Bstr {
    BSTR s;
    explicit Bstr(const wchar_t* text) : s(SysAllocString(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s); }
};

// A VARIANT that owns what it holds.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { VariantClear(&v); }
};

bool SetText(Variant& target, const wchar_t* text)
{
    target.v.vt = VT_BSTR;
    target.v.bstrVal = SysAllocString(text);
    return target.v.bstrVal != nullptr;
}

// COM for the call's length where the thread has none; a thread that has it keeps its own.
class CComScope {
public:
    CComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~CComScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;
    // Initialised here or before, in either model.
    [[nodiscard]] bool IsReady() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

// The desktop's folder view in the shell's process, as automation sees it.
bool FindDesktopShellDispatch(ComPtr<IShellDispatch2>& shell)
{
    // A local server only: the object must live in the shell's process, never in ours.
    ComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.Out())) ||
        !windows.p)
        return false;
    Variant location;
    location.v.vt = VT_I4;
    location.v.lVal = CSIDL_DESKTOP;
    Variant empty;
    long window = 0;
    ComPtr<IDispatch> desktop;
    // S_FALSE: no desktop window is registered.
    if (windows.p->FindWindowSW(&location.v, &empty.v, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop.p) != S_OK ||
        !desktop.p)
        return false;
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    return SUCCEEDED(desktop.p->QueryInterface(IID_IServiceProvider, services.Out())) && services.p &&
           SUCCEEDED(services.p->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.Out())) && browser.p &&
           SUCCEEDED(browser.p->QueryActiveShellView(&view.p)) && view.p &&
           SUCCEEDED(view.p->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.Out())) && background.p &&
           SUCCEEDED(background.p->QueryInterface(IID_IShellFolderViewDual, folderView.Out())) && folderView.p &&
           SUCCEEDED(folderView.p->get_Application(&application.p)) && application.p &&
           SUCCEEDED(application.p->QueryInterface(IID_IShellDispatch2, shell.Out())) && shell.p;
}

} // namespace

bool IsProcessElevated()
{
    TokenHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.h))
        return true;
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    if (GetTokenInformation(token.h, TokenElevationType, &type, sizeof(type), &size)) {
        if (type == TokenElevationTypeFull)
            return true;
        if (type == TokenElevationTypeLimited)
            return false;
    }
    // No split token (UAC off, the built-in administrator, a standard user): the token says itself.
    TOKEN_ELEVATION elevation = {};
    if (!GetTokenInformation(token.h, TokenElevation, &elevation, sizeof(elevation), &size))
        return true;
    return elevation.TokenIsElevated != 0;
}

bool RunInThisProcess(const std::wstring& file, const wchar_t* verb, int show)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file.c_str(), nullptr, nullptr, show)) > 32;
}

bool RunInDesktopShell(const std::wstring& file, const wchar_t* verb, int show)
{
    ComPtr<IShellDispatch2> shell;
    if (!FindDesktopShellDispatch(shell))
        return false;
    const Bstr target(file.c_str());
    Variant arguments, folder, operation, showCommand;
    if (!target.s || !SetText(arguments, L"") || !SetText(folder, L"") || !SetText(operation, verb))
        return false;
    showCommand.v.vt = VT_I4;
    showCommand.v.lVal = show;
    return shell.p->ShellExecute(target.s, arguments.v, folder.v, operation.v, showCommand.v) == S_OK;
}

bool OpenInDesktopShell(const std::wstring& path)
{
    const CComScope com;
    // No arguments and no folder of ours: the shell starts it as a double-click would.
    return com.IsReady() && RunInDesktopShell(path, L"open", SW_SHOWNORMAL);
}

bool RunShellVerbAsUser(const std::wstring& file, const wchar_t* verb, int show)
{
    return RunShellVerbAsUser(file, verb, show, IsProcessElevated(), {RunInThisProcess, RunInDesktopShell});
}

bool RunShellVerbAsUser(const std::wstring& file, const wchar_t* verb, int show, bool elevated,
                        const ShellRunners& runners)
{
    // Elevated, the shell here would resolve the verb through the user's classes and run what it
    // names, browsers included, as administrator: only the user's own shell may run it.
    const ShellRunner& runner = elevated ? runners.inDesktopShell : runners.inThisProcess;
    return runner && runner(file, verb, show);
}

} // namespace ZvTrust
