#include "WinUserShell.h"

#include <windows.h>
#include <exdisp.h>
#include <oleauto.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace {

// An owning interface pointer.
template <class T>
struct Com {
    T *p = nullptr;
    Com() = default;
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    ~Com()
    {
        if (p)
            p->Release();
    }
    void **out() { return reinterpret_cast<void **>(&p); }
};

// A VARIANT that owns what it holds.
struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    Variant(const Variant &) = delete;
    Variant &operator=(const Variant &) = delete;
    ~Variant() { VariantClear(&v); }
};

bool setText(Variant &target, const wchar_t *text)
{
    target.v.vt = VT_BSTR;
    target.v.bstrVal = SysAllocString(text);
    return target.v.bstrVal != nullptr;
}

// COM for the call's length where the thread has none; a thread that has it keeps its own.
class ComScope
{
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;
    // Initialised here or before, in either model.
    [[nodiscard]] bool ready() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

private:
    HRESULT m_result;
};

// The desktop's folder view in the shell's process, as automation sees it.
bool findDesktopShell(Com<IShellDispatch2> &shell)
{
    // A local server only: the object must live in the shell's process, never in ours.
    Com<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.out()))
        || !windows.p)
        return false;
    Variant location;
    location.v.vt = VT_I4;
    location.v.lVal = CSIDL_DESKTOP;
    Variant empty;
    long window = 0;
    Com<IDispatch> desktop;
    // S_FALSE: no desktop window is registered.
    if (windows.p->FindWindowSW(&location.v, &empty.v, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &desktop.p) != S_OK
        || !desktop.p)
        return false;
    Com<IServiceProvider> services;
    Com<IShellBrowser> browser;
    Com<IShellView> view;
    Com<IDispatch> background;
    Com<IShellFolderViewDual> folderView;
    Com<IDispatch> application;
    return SUCCEEDED(desktop.p->QueryInterface(IID_IServiceProvider, services.out())) && services.p
           && SUCCEEDED(services.p->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.out())) && browser.p
           && SUCCEEDED(browser.p->QueryActiveShellView(&view.p)) && view.p
           && SUCCEEDED(view.p->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.out())) && background.p
           && SUCCEEDED(background.p->QueryInterface(IID_IShellFolderViewDual, folderView.out())) && folderView.p
           && SUCCEEDED(folderView.p->get_Application(&application.p)) && application.p
           && SUCCEEDED(application.p->QueryInterface(IID_IShellDispatch2, shell.out())) && shell.p;
}

} // namespace

bool openInDesktopShell(const std::wstring &path)
{
    const ComScope com;
    if (!com.ready())
        return false;
    Com<IShellDispatch2> shell;
    if (!findDesktopShell(shell))
        return false;
    BSTR file = SysAllocString(path.c_str());
    if (!file)
        return false;
    // No arguments and no folder of ours: the shell starts it as a double-click would.
    Variant arguments, folder, verb, show;
    bool ok = setText(arguments, L"") && setText(folder, L"") && setText(verb, L"open");
    show.v.vt = VT_I4;
    show.v.lVal = SW_SHOWNORMAL;
    ok = ok && shell.p->ShellExecute(file, arguments.v, folder.v, verb.v, show.v) == S_OK;
    SysFreeString(file);
    return ok;
}
