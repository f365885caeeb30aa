// The end-to-end tests' fixture and what their rows share: the real installer started and driven
// with real input against the loopback server, and the checks of an install run to its end.
#pragma once

#include "../TestFolder.h"
#include "InstallerDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

constexpr char kDownloadPath[] = "/openapi/download?ch=10009&app=50001";

// The text with every character outside ASCII as '?'.
std::string Narrow(const std::wstring& text);
// Whether name is a download's: 32 upper-case hexadecimal digits and ".exe".
bool IsGuidExeName(const std::wstring& name);
// The name of the download in folder, 32 hexadecimal digits and ".exe"; empty when there is none.
std::wstring DownloadName(const std::vector<std::wstring>& names);
// The file's size; -1 when it cannot be read.
long long FileSize(const std::wstring& path);
// The program part of a command line, without quotes, and the rest after one blank.
void SplitCommandLine(const std::wstring& line, std::wstring* program, std::wstring* args);
// Tells the server a word of the test's (/hold/NAME: the next answers of NAME wait; /release/NAME:
// they go on now); its answer, how many waited, or -1 when it gave none. An order the row judges
// is then one the row made, not one a clock left to chance.
int TellServer(const std::wstring& word);
// Asks the test's Unix side for a link ("link <target> <name>" or "unlink <name>"); true once made.
bool RequestLink(const std::string& request);

// The environment variable's value while it lives, then the old one back.
class CEnvValue {
public:
    CEnvValue(const wchar_t* name, const std::wstring& value) : name_(name)
    {
        // As long as a variable can be: PATH is one.
        std::wstring old(32767, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, &old[0], static_cast<DWORD>(old.size()));
        had_ = length > 0 && length < old.size();
        old_ = old.substr(0, had_ ? length : 0);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~CEnvValue() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
    CEnvValue(const CEnvValue&) = delete;
    CEnvValue& operator=(const CEnvValue&) = delete;

private:
    const wchar_t* name_;
    std::wstring old_;
    bool had_ = false;
};

class InstallerE2E : public ::testing::Test {
protected:
    void SetUp() override;
    // Whatever a row left waiting at the server goes on, so that no later row meets it.
    void TearDown() override;

    // Requests that reached the port since the test began; with "SENT", the paced bodies that
    // were sent whole.
    std::vector<Request> Requests(int port, const char* sent = nullptr) const;

    static int Port(const wchar_t* name) { return _wtoi(Env(name).c_str()); }

    // Starts the installer named by the variable and waits for its start page.
    static HWND Launch(CInstaller& app, const wchar_t* exeVariable, const std::wstring& workingFolder = L"");

    // Makes the folder "X:\\name", starts the installer that downloads the stand-in full setup
    // and chooses the folder in the real picker on the custom page; the frame, or null.
    static HWND ChooseInThePicker(CInstaller& app, const std::wstring& chosen);

    // Clicks a close button and waits for the confirmation box.
    static HWND AskToClose(const CInstaller& app, HWND frameWnd, SkinPoint closeButton);

    // Answers a box with one of its buttons and waits until it is gone.
    static void Answer(const CInstaller& app, HWND box, SkinPoint button);

    static void ExpectBoxOverDimmedFrame(HWND box, HWND frameWnd);

    // Waits for the program to end; the most boxes seen open meanwhile go to mostBoxes.
    static bool WaitExitCountingBoxes(CInstaller& app, DWORD* code, int* mostBoxes);

    // Starts the installer whose downloads fail, closes on the progress page while the host still
    // holds the first attempt's answer, lets the attempts fail and waits with the question open
    // until the failure has reached the program; the question is the only box then. Null when it
    // does not come to that.
    HWND HoldTheCloseQuestionOverTheFailure(CInstaller& app, HWND* frameWnd);

    // Starts the installer whose host holds the body's end, asks to close while the download runs,
    // has the end sent and keeps the question open until the download has ended and reached the
    // program. Null when it does not come to that.
    HWND HoldTheCloseQuestionOverTheDownloadsEnd(CInstaller& app, HWND* frameWnd);

    // Wine without a window manager takes about 2 s to destroy each top-level window (the box and
    // its shadow), and the frame repaints after that.
    static constexpr DWORD kAfterBox = 10000;

    // The light background beside the box is darkened by the dimming layer.
    static bool IsDimmed(HWND frameWnd);

    static void ExpectUndimmed(HWND frameWnd);

    // A close button asks over the dimmed frame; "取消" leaves the page as it was.
    static void ExpectCancelledCloseStaysOn(const CInstaller& app, HWND frameWnd, SkinPoint closeButton, int page);

    // After the install click on an installer whose downloads all fail: three attempts about a
    // second apart, then the failure box over the dimmed frame, the bar back at 0 and nothing
    // handed over. Null when no box came.
    HWND ExpectFailureAfterThreeAttempts(CInstaller& app, HWND frameWnd, int port, const std::string& path);

    // The stand-in full setup writes its arguments and "active" = 1 as soon as it runs.
    static void ExpectNoSetupStarted(const char* what);

    // A refused download: nothing was started and no part of it is left.
    static void ExpectNothingStartedOrLeft();

    // "确定" on the close question ends the program, and no box follows it.
    static void ExpectConfirmedCloseEndsTheProgram(CInstaller& app, HWND question, const char* followed);

    // From the install click on: the download of served from path, the hand-off with folder,
    // the finish page and the closing three seconds after the full setup reported itself active.
    void ExpectInstallRunsToTheEnd(CInstaller& app, HWND frameWnd, int port, const std::wstring& folder,
                                   const std::string& path = kDownloadPath,
                                   const wchar_t* served = L"ZV_E2E_FULL_SETUP");

    // What a row's installs add goes after it, once its programs are gone, with the row's own
    // folders at the root.
    const CInstallLeftovers installsLeft_;
    const CAddedEntries rootLeft_{L"C:\\", L"e2e-"};
    std::wstring log_;
    size_t seen_ = 0;
};

} // namespace e2e
