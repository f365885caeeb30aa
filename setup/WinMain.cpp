// Entry of the setup program: COM, GDI+, the skin, and the main frame run modally.
#include "util/CodePage.h"
#include "util/CommandLine.h"
#include "util/ShellFunctions.h"
#include "wizard/SkinPackage.h"
#include "wizard/WndShadow.h"
#include "wizard/ZVMainFrame.h"
#include "wizard/ZVMsgBox.h"

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include "manager/PaintManagerUI.h"

#include "SystemLibrary.h"

using namespace ZvUI;

namespace {

// The exit code of a start that could not go on, as the window base's for a missing skin.
constexpr int kStartFailed = 1;

// A start that cannot go on says so in the system's box: our own boxes need what failed.
int StartFailed(LPCWSTR message)
{
    ::MessageBoxW(nullptr, message, kZvWindowCaption, MB_OK | MB_ICONERROR);
    return kStartFailed;
}

#ifdef ZV_START_FAULTS
// Test builds only: ZV_START_FAULT names the start step made to fail.
bool Faulted(const wchar_t* step)
{
    wchar_t value[32] = {};
    const DWORD length = ::GetEnvironmentVariableW(L"ZV_START_FAULT", value, 32);
    return length > 0 && length < 32 && lstrcmpW(value, step) == 0;
}
#else
constexpr bool Faulted(const wchar_t*) { return false; }
#endif

struct ComScope {
    HRESULT result = Faulted(L"com") ? E_FAIL : ::CoInitialize(nullptr);
    ~ComScope()
    {
        if (SUCCEEDED(result))
            ::CoUninitialize();
    }
};

struct GdiplusScope {
    ULONG_PTR token = 0;
    Gdiplus::Status status = Gdiplus::GenericError;
    GdiplusScope()
    {
        const Gdiplus::GdiplusStartupInput input;
        status = Faulted(L"gdiplus") ? Gdiplus::GenericError : Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~GdiplusScope()
    {
        if (status == Gdiplus::Ok)
            Gdiplus::GdiplusShutdown(token);
    }
};

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    // First: the program runs as administrator, usually from the downloads folder, where anybody
    // may have left a DLL under a system DLL's name. GDI+ and the rest are delay-loaded for this.
    ZvTrust::RestrictDllSearch();

    // Switches of other installers are accepted and change nothing: the wizard always runs.
    (void)ParseSetupCommandLine(ZVCore::AnsiToWide(commandLine != nullptr ? commandLine : ""));

    const ComScope com;
    if (FAILED(com.result))
        return StartFailed(L"安装程序无法启动：COM 初始化失败。");
    const GdiplusScope gdiplus;
    if (gdiplus.status != Gdiplus::Ok)
        return StartFailed(L"安装程序无法启动：GDI+ 初始化失败。");

    CPaintManagerUI::SetInstance(instance);
    CPaintManagerUI::SetGlobalDpi(GetScreenDpi());
    // A skin that cannot be built ends the process in the window base, with its own box.
    if (Faulted(L"skin"))
        CPaintManagerUI::SetResourceFolder(L"Z:\\zv-no-skin\\");
    else
        LoadSkinPackage();
    CWndShadow::Initialize(instance);
    // Under no valid owner the frame's window cannot be made.
    const HWND owner = Faulted(L"window") ? reinterpret_cast<HWND>(static_cast<INT_PTR>(-2)) : nullptr;
    ZVMainFrame* frame = ShowZVWindow<ZVMainFrame>(owner, nullptr, false, kZvWindowCaption, nullptr, nullptr,
                                                   kZvWindowStyle, kZvWindowExStyle, 1, 0);
    if (frame == nullptr)
        return StartFailed(L"安装程序无法启动：无法创建安装窗口。");
    frame->RunModal(); // the frame deletes itself on its final message
    return 0;
}
