// Drives a running installer from outside: its process, its top-level windows, the pixels it
// put on the screen and real mouse input. Positions are given in the skin's 96-DPI units and
// scaled by the window's own size, so the same calls work at every DPI.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

constexpr wchar_t kFrameClass[] = L"zvmainframe";
constexpr wchar_t kMsgBoxClass[] = L"zvmsgbox";
constexpr wchar_t kShadowClass[] = L"HaldenShadowWnd";
constexpr wchar_t kPickerClass[] = L"#32770";
constexpr wchar_t kCaption[] = L"Tessaly";
constexpr int kFrameWidth = 700;
constexpr int kMsgBoxWidth = 417;

// Skin positions (96 DPI) of what the tests click and look at.
struct SkinPoint {
    int x;
    int y;
};
namespace frame {
constexpr SkinPoint kInstall{350, 286};        // installBtn, page 0
constexpr SkinPoint kCustom{629, 386};         // customBtn in the bottom strip, page 0
constexpr SkinPoint kAgreementLink{116, 386}; // zv_btn_protocal in the bottom strip, page 0
constexpr SkinPoint kClose{674, 25};           // closebtn, closebtn2, closebtn3
constexpr SkinPoint kClosePage1{674, 23};      // closebtn1
constexpr SkinPoint kBack{40, 25};             // gobackbtn, page 1
constexpr SkinPoint kModify{576, 118};         // modifyBtn, page 1
constexpr SkinPoint kInstallPage1{350, 220};   // installBtn1, page 1
constexpr SkinPoint kProgressStart{64, 349};   // left end of installPrg, page 2
constexpr SkinPoint kPlainArea{650, 200};      // light background on pages 0 and 2, outside any box
// The start page's tab stops in their order, the focus starting on the first (skin rectangles).
constexpr RECT kStartPageStops[] = {
    {246, 264, 454, 308},  // installBtn
    {632, 15, 652, 35},    // minbtn
    {664, 15, 684, 35},    // closebtn
    {25, 375, 49, 399},    // protocalOpt
    {54, 372, 178, 401},   // zv_btn_protocal
    {579, 370, 680, 402},  // customBtn
};
}  // namespace frame
namespace box {
constexpr SkinPoint kOk{247, 172};
constexpr SkinPoint kCancel{351, 172};
constexpr SkinPoint kOnlyOk{351, 172};  // "确定" alone stands where "取消" stands beside it
constexpr SkinPoint kBlank{20, 20}; // plain white, above the icon
}  // namespace box

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};
// The skin's accent blue, also when dimmed or hot.
[[nodiscard]] bool IsAccent(Rgb c);
[[nodiscard]] Rgb ScreenPixel(POINT p);

// Polls cond every stepMs until it holds; true when it held. The bound is timeoutMs on a quiet
// machine, stretched by kBusySlack: on a machine whose every core is busy the installer takes
// several times as long, and a wait that ends when its condition holds costs nothing more.
constexpr DWORD kBusySlack = 4;
bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs, DWORD stepMs = 10);
// The window visible, enabled and in front, and its thread answering: ready for the first input.
// A click sent before that, under load, was lost to the activation still under way.
bool WaitReadyForInput(HWND wnd, DWORD timeoutMs);
[[nodiscard]] double Seconds();

// One started installer; ends it on destruction when it is still running.
class CInstaller {
public:
    CInstaller() = default;
    CInstaller(const CInstaller&) = delete;
    CInstaller& operator=(const CInstaller&) = delete;
    ~CInstaller();

    // In workingFolder when one is given, else in the test's own.
    bool Start(const std::wstring& exe, const std::wstring& workingFolder = L"");
    [[nodiscard]] DWORD Pid() const { return pid_; }
    [[nodiscard]] HANDLE Process() const { return process_; }
    // True and the exit code once the process ended within timeoutMs.
    bool WaitExit(DWORD timeoutMs, DWORD* code);

    // A visible top-level window of this process with the class, or null.
    [[nodiscard]] HWND Window(const wchar_t* cls) const;
    [[nodiscard]] int VisibleCount(const wchar_t* cls) const;
    [[nodiscard]] HWND WaitWindow(const wchar_t* cls, DWORD timeoutMs) const;
    bool WaitNoWindow(const wchar_t* cls, DWORD timeoutMs) const;
    // The message box once it is up and painted (its "确定" shows, with "取消" or alone), or null.
    [[nodiscard]] HWND WaitBox(DWORD timeoutMs) const;

    // Waits until no thread of the process named name runs: the download's threads ("ABDEF") are
    // gone once the end of the download is posted to the window. False past timeoutMs, or when
    // the names cannot be read.
    bool WaitThreadsNamedEnded(const wchar_t* name, DWORD timeoutMs) const;

    // Ids of the processes it started that still run.
    [[nodiscard]] std::vector<DWORD> Children() const;

    // The main frame's page told by its pixels: 0 to 3, or -1 while it matches none.
    [[nodiscard]] int Page() const;
    bool WaitPage(int page, DWORD timeoutMs) const;

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// Returns once the thread of wnd has handled what was posted to it before the call (at least
// begun to): a message sent from another thread is handled at its next GetMessage, before the
// posted ones, so the second of two sends waits for the posted ones the first let through.
bool SyncWithWindow(HWND wnd);

// Screen point of a skin position inside the window (scaled by its client width / skinWidth).
[[nodiscard]] POINT ToScreen(HWND wnd, int skinWidth, SkinPoint p);
[[nodiscard]] Rgb WindowPixel(HWND wnd, int skinWidth, SkinPoint p);
// Moves the pointer there and clicks the left button with real input.
void Click(POINT screen);
// The pointer to the screen point in one move, as a quick flick takes it.
void MoveTo(POINT screen);
void ClickIn(HWND wnd, int skinWidth, SkinPoint p);
// Presses and releases a key with real input.
void PressKey(WORD key);
// Screen rectangle of a skin rectangle inside the window.
[[nodiscard]] RECT ToScreen(HWND wnd, int skinWidth, const RECT& skin);
// The screen's pixels over the area, row by row (0x00RRGGBB).
[[nodiscard]] std::vector<DWORD> ScreenPixels(RECT area);

// Sets the screen's LogPixels for the installers started while it lives (Wine reads it when a
// process starts) and puts the old value back.
class CLogPixels {
public:
    explicit CLogPixels(DWORD dpi);
    ~CLogPixels();
    CLogPixels(const CLogPixels&) = delete;
    CLogPixels& operator=(const CLogPixels&) = delete;

private:
    DWORD old_ = 0;
    bool had_ = false;
};
// The window's scale as a percentage (client width against the skin's width).
[[nodiscard]] int ScalePercent(HWND wnd, int skinWidth);

// Selects the folder "X:\name" in the tree of a folder picker of another process (the tree's
// items are read through memory of that process) and presses the picker's OK button.
bool ChooseInPicker(HWND picker, const std::wstring& folder);

// The data folder AppData\Roaming\Velmora and its files.
[[nodiscard]] std::wstring DataFolder();
// Where the latest run downloaded the full setup: the newest folder of a run in the common
// application-data folder ("VelmoraSetup-" + 32 hexadecimal digits); empty when there is none.
[[nodiscard]] std::wstring DownloadFolder();
// Empties the data folder and removes every run's download folder.
void ClearDataFolder();
[[nodiscard]] std::wstring AppIniValue(const wchar_t* key);
// The names of the files in folder; none for an empty folder name.
[[nodiscard]] std::vector<std::wstring> FileNames(const std::wstring& folder);
[[nodiscard]] std::wstring ReadWideFile(const std::wstring& path);
[[nodiscard]] std::wstring ProgramFilesFolder();

// One request line of the loopback server's log.
struct Request {
    double time = 0;
    int port = 0;
    std::string method;
    std::string path;
};
[[nodiscard]] std::vector<Request> ServerRequests(const std::wstring& logPath);
[[nodiscard]] std::wstring Env(const wchar_t* name);

// Writes the screen area as a 24-bit BMP.
bool SaveScreenBmp(const std::wstring& path, RECT area);
// The window's rectangle grown by margin on every side, kept on the screen.
[[nodiscard]] RECT AroundWindow(HWND wnd, int margin);

}  // namespace e2e
