// Walks the installer through its four pages and its message boxes and saves a BMP of the
// screen around its window at each step. The full setup served to it must not report itself
// active: this tool does that in its place once the progress page has been shot.
// Usage: ShotTool <installer-ok.exe> <installer-fail.exe> <out-folder> <name-suffix>
#include "InstallerDriver.h"

#include <cstdio>
#include <iterator>
#include <string>

using namespace e2e;

namespace {

std::wstring outFolder;
std::wstring suffix;
int failures = 0;

void Fail(const char* what)
{
    std::printf("FAILED: %s\n", what);
    ++failures;
}

// "C:\" and one folder of 242 characters: its product folder would have 253.
std::wstring TooLongFolder()
{
    const std::wstring folder = L"C:\\" + std::wstring(242, L'v');
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void Shot(HWND frameWnd, const wchar_t* name)
{
    // Pointer off the window, so that no control shows its hot look. Wine notices that the
    // pointer left on its tracking timer, which runs at the hover time (400 ms).
    SetCursorPos(2, 2);
    Sleep(1000);
    const std::wstring path = outFolder + L"\\" + name + L"-" + suffix + L".bmp";
    if (!SaveScreenBmp(path, AroundWindow(frameWnd, 24)))
        Fail("cannot write a shot");
}

// A screen change to dpi, as the system sends it; the installer reads the DPI alone.
void ChangeDpi(HWND window, int dpi)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0, SMTO_ABORTIFHUNG, 5000, &result);
    Sleep(500);
}

// At 100 % only: to 250 % and back, then a shot that must look like the first.
void ShotAfterADpiTrip(HWND window, HWND frameWnd, const wchar_t* name)
{
    if (suffix != L"100")
        return;
    ChangeDpi(window, 240);
    ChangeDpi(window, 96);
    RECT rc{};
    GetWindowRect(window, &rc);
    std::printf("%ls after 250 %%: %ld x %ld\n", name, rc.right - rc.left, rc.bottom - rc.top);
    Shot(frameWnd, name);
}

void CloseWithConfirmation(CInstaller& app, HWND frameWnd)
{
    ClickIn(frameWnd, kFrameWidth, frame::kClose);
    HWND box = app.WaitBox(10000);
    if (box)
        ClickIn(box, kMsgBoxWidth, box::kOk);
    DWORD code = 0;
    if (!app.WaitExit(10000, &code)) {
        Shot(frameWnd, L"close-failed"); // what was on the screen instead
        Fail("the installer did not end");
    }
}

// Starts the installer and waits for its start page; null when it does not come.
HWND StartOnTheStartPage(CInstaller& app, const std::wstring& exe)
{
    HWND frameWnd = app.Start(exe) ? app.WaitWindow(kFrameClass, 30000) : nullptr;
    if (!frameWnd || !app.WaitPage(0, 10000)) {
        Fail("no start page");
        return nullptr;
    }
    return frameWnd;
}

// The start page opens with the focus on "立即安装" (the "page0-start" shot); one shot after
// each Tab press that moves it on through the page's other tab stops.
void ShotEachFocusOfTheStartPage(HWND frameWnd)
{
    static const wchar_t* const names[] = {L"minbtn", L"closebtn", L"protocalOpt", L"zv_btn_protocal", L"customBtn"};
    int press = 0;
    for (const wchar_t* name : names) {
        PressKey(VK_TAB);
        const std::wstring shot = L"page0-focus-" + std::to_wstring(++press) + L"-" + name;
        Shot(frameWnd, shot.c_str());
    }
    PressKey(VK_TAB); // back on "立即安装"
}

// The pointer rests on the minimise button past the hover time and is flicked off the window,
// then Tab moves the focus there: it shows the focused look, not the hot one left behind.
void ShotFocusAfterAHoverLeft(HWND frameWnd)
{
    const RECT& minbtn = frame::kStartPageStops[1];
    MoveTo(ToScreen(frameWnd, kFrameWidth, SkinPoint{(minbtn.left + minbtn.right) / 2, (minbtn.top + minbtn.bottom) / 2}));
    Sleep(1000); // the hover time is 400 ms
    MoveTo({2, 2});
    Sleep(400);
    PressKey(VK_TAB);
    Shot(frameWnd, L"page0-focus-after-hover-left");
    // Round the other stops back to "立即安装".
    for (size_t i = 1; i < std::size(frame::kStartPageStops); ++i)
        PressKey(VK_TAB);
}

void WalkThePages(const std::wstring& exe)
{
    CInstaller app;
    HWND frameWnd = StartOnTheStartPage(app, exe);
    if (!frameWnd)
        return;
    std::printf("main frame at %d %%\n", ScalePercent(frameWnd, kFrameWidth));
    Shot(frameWnd, L"page0-start");
    ShotEachFocusOfTheStartPage(frameWnd);
    ShotAfterADpiTrip(frameWnd, frameWnd, L"page0-start-after-250");
    ShotFocusAfterAHoverLeft(frameWnd);

    ClickIn(frameWnd, kFrameWidth, frame::kCustom);
    if (!app.WaitPage(1, 5000))
        return Fail("no custom page");
    Shot(frameWnd, L"page1-custom");

    ClickIn(frameWnd, kFrameWidth, frame::kClosePage1);
    HWND box = app.WaitBox(10000);
    if (!box)
        return Fail("no close confirmation");
    Shot(frameWnd, L"msgbox-confirm-close");
    ShotAfterADpiTrip(box, frameWnd, L"msgbox-confirm-close-after-250");
    ClickIn(box, kMsgBoxWidth, box::kCancel);
    app.WaitNoWindow(kMsgBoxClass, 5000);

    // A folder whose product folder would be too long for the full setup: refused in a box.
    const std::wstring tooLong = TooLongFolder(); // before the picker lists the drive
    ClickIn(frameWnd, kFrameWidth, frame::kModify);
    HWND picker = app.WaitWindow(kPickerClass, 10000);
    if (!picker || !ChooseInPicker(picker, tooLong))
        return Fail("cannot choose the long folder");
    box = app.WaitBox(10000);
    if (!box)
        return Fail("no refusal of the long folder");
    Shot(frameWnd, L"msgbox-folder-too-long");
    ClickIn(box, kMsgBoxWidth, box::kOnlyOk);
    app.WaitNoWindow(kMsgBoxClass, 5000);

    ClickIn(frameWnd, kFrameWidth, frame::kInstallPage1);
    if (!app.WaitPage(2, 5000))
        return Fail("no progress page");
    // Downloaded and handed over: the bar climbs from 70 toward 99 while APP.ini is polled.
    WaitFor([] { return AppIniValue(L"active") == L"0"; }, 20000);
    Sleep(2000);
    Shot(frameWnd, L"page2-progress");

    WritePrivateProfileStringW(L"Install", L"active", L"1", (DataFolder() + L"\\APP.ini").c_str());
    if (!app.WaitPage(3, 5000))
        return Fail("no finish page");
    Shot(frameWnd, L"page3-finish");
    DWORD code = 0;
    if (!app.WaitExit(15000, &code))
        Fail("the finish page did not close");
}

void ShowTheFailure(const std::wstring& exe)
{
    CInstaller app;
    HWND frameWnd = StartOnTheStartPage(app, exe);
    if (!frameWnd)
        return;
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    HWND box = app.WaitBox(20000);
    if (!box)
        return Fail("no failure box");
    Shot(frameWnd, L"msgbox-download-failed");
    ClickIn(box, kMsgBoxWidth, box::kOk);
    if (!app.WaitPage(0, 5000))
        Fail("no way back to the start page");
    CloseWithConfirmation(app, frameWnd);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 5) {
        std::printf("usage: ShotTool <installer-ok.exe> <installer-fail.exe> <out-folder> <name-suffix>\n");
        return 2;
    }
    outFolder = argv[3];
    suffix = argv[4];
    ClearDataFolder();
    WalkThePages(argv[1]);
    ShowTheFailure(argv[2]);
    std::printf("%s\n", failures ? "some shots are missing" : "all shots taken");
    return failures ? 1 : 0;
}
