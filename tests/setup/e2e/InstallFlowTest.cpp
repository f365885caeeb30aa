// The wizard's flow end to end: the install handed over and closed after the full setup is active,
// the keyboard on the start page, a failed download tried three times, closing while the download
// runs or ends, and the folder chosen on the custom page.
#include "InstallerE2E.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

using namespace e2e;

namespace {

TEST_F(InstallerE2E, InstallDownloadsOnceHandsOverAndClosesAfterTheFullSetupIsActive)
{
    // The installer makes the default folder at its start: an empty one an earlier run left goes
    // first, or it would pass for the one made.
    const std::wstring folder = ProgramFilesFolder() + L"\\Velmora";
    RemoveDirectoryW(folder.c_str());
    ASSERT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "an earlier run's, not empty";
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    ASSERT_NE(frameWnd, nullptr);
    wchar_t caption[64] = {};
    GetWindowTextW(frameWnd, caption, 64);
    EXPECT_STREQ(caption, kCaption);
    RECT client{};
    GetClientRect(frameWnd, &client);
    const int scale = ScalePercent(frameWnd, kFrameWidth);
    EXPECT_EQ(client.bottom, 420 * scale / 100);
    // The shadow follows the first frame, which Launch may return on.
    EXPECT_TRUE(WaitFor([&] { return app.VisibleCount(kShadowClass) >= 1; }, 10000)) << "no drop shadow";
    EXPECT_EQ(folder, L"C:\\Program Files (x86)\\Velmora") << "the 32-bit programs' folder in every build";
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "default folder not made at start";

    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), folder);
}

// The opened window's focus is on "立即安装": Return installs. It was on the minimise button,
// unseen, and Return made the window vanish.
TEST_F(InstallerE2E, ReturnOnTheOpenedWindowStartsTheInstallInsteadOfMinimisingIt)
{
    SetCursorPos(2, 2);
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_FAIL");
    ASSERT_NE(frameWnd, nullptr);
    PressKey(VK_RETURN);
    EXPECT_TRUE(app.WaitPage(2, 5000)) << "Return did not start the install";
    EXPECT_FALSE(IsIconic(frameWnd)) << "Return minimised the window";
    EXPECT_TRUE(WaitFor([&] { return !Requests(Port(L"ZV_E2E_FAIL_PORT")).empty(); }, 5000)) << "no download";
}

// Each Tab press on the start page clearly changes the pixels of the control it moves the focus
// to (30 of them by 96 or more in one colour), at 100 % and at 225 %, the largest scale whose
// window the test screen holds whole.
TEST_F(InstallerE2E, EachTabPressOnTheStartPageShowsWhereTheFocusIs)
{
    constexpr int kMinChangedPixels = 30;
    constexpr int kClearChange = 96;
    const auto clearlyChanged = [](DWORD a, DWORD b) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int change = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (std::abs(change) >= kClearChange)
                return true;
        }
        return false;
    };
    for (const DWORD dpi : {96u, 216u}) {
        const CLogPixels scale(dpi);
        SetCursorPos(2, 2); // no control under the pointer shows its hot look
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_FAIL");
        ASSERT_NE(frameWnd, nullptr);
        const int percent = ScalePercent(frameWnd, kFrameWidth);
        ASSERT_EQ(percent, static_cast<int>((dpi * 100 + 48) / 96));
        const size_t count = std::size(frame::kStartPageStops);
        for (size_t press = 1; press <= count; ++press) {
            const RECT area = ToScreen(frameWnd, kFrameWidth, frame::kStartPageStops[press % count]);
            const std::vector<DWORD> before = ScreenPixels(area);
            PressKey(VK_TAB);
            int changed = 0;
            WaitFor([&] {
                const std::vector<DWORD> now = ScreenPixels(area);
                changed = 0;
                for (size_t i = 0; i < now.size() && i < before.size(); ++i)
                    changed += clearlyChanged(now[i], before[i]) ? 1 : 0;
                return changed >= kMinChangedPixels;
            }, 3000);
            EXPECT_GE(changed, kMinChangedPixels) << percent << " %, Tab press " << press;
        }
        EXPECT_FALSE(IsIconic(frameWnd));
    }
}

TEST_F(InstallerE2E, FailedDownloadIsTriedThreeTimesThenOffersTheWayBack)
{
    const int port = Port(L"ZV_E2E_FAIL_PORT");
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_FAIL");
    ASSERT_NE(frameWnd, nullptr);

    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    HWND box = ExpectFailureAfterThreeAttempts(app, frameWnd, port, kDownloadPath);
    ASSERT_NE(box, nullptr);

    // "确定" goes back to the start page.
    Answer(app, box, box::kOk);
    EXPECT_TRUE(app.WaitPage(0, kAfterBox));
    ExpectUndimmed(frameWnd);

    // A second try downloads again; "取消" in its failure box stays on the progress page.
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    box = app.WaitBox(20000);
    ASSERT_NE(box, nullptr) << "no failure box on the second try";
    EXPECT_EQ(Requests(port).size(), 6u);
    Answer(app, box, box::kCancel);
    EXPECT_TRUE(app.WaitPage(2, kAfterBox));
    EXPECT_FALSE(IsAccent(WindowPixel(frameWnd, kFrameWidth, frame::kProgressStart)));

    // Closing the progress page asks first; "确定" ends the program.
    box = AskToClose(app, frameWnd, frame::kClose);
    ASSERT_NE(box, nullptr);
    ExpectBoxOverDimmedFrame(box, frameWnd);
    Answer(app, box, box::kOk);
    DWORD code = 1234;
    ASSERT_TRUE(app.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(app.VisibleCount(kShadowClass), 0);
}

TEST_F(InstallerE2E, ACloseConfirmedWhileTheDownloadRunsEndsTheProgram)
{
    // No attempt is answered before the row ends: the download still runs at the question.
    ASSERT_EQ(TellServer(L"/hold/fail"), 0) << "the server does not hold";
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_FAIL");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ASSERT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
    HWND box = AskToClose(app, frameWnd, frame::kClose);
    ASSERT_NE(box, nullptr);
    EXPECT_LT(Requests(Port(L"ZV_E2E_FAIL_PORT")).size(), 3u) << "the download had already ended";
    ExpectConfirmedCloseEndsTheProgram(app, box, "the failure the running download still reports brought up a box");
}

TEST_F(InstallerE2E, AFailureArrivingUnderTheCloseQuestionWaitsForItsAnswer)
{
    CInstaller app;
    HWND frameWnd = nullptr;
    HWND question = HoldTheCloseQuestionOverTheFailure(app, &frameWnd);
    ASSERT_NE(question, nullptr);

    // "取消" keeps the program; the failure comes next, on its own.
    ClickIn(question, kMsgBoxWidth, box::kCancel);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }, kAfterBox)) << "the question stays open";
    HWND failure = app.WaitBox(kAfterBox);
    ASSERT_NE(failure, nullptr) << "the held failure was never shown";
    EXPECT_EQ(app.VisibleCount(kMsgBoxClass), 1);
    EXPECT_FALSE(IsWindowEnabled(frameWnd));
    Answer(app, failure, box::kOk);
    EXPECT_TRUE(app.WaitPage(0, kAfterBox)) << "the failure's 确定 did not lead back";
    ExpectUndimmed(frameWnd);
    EXPECT_EQ(Requests(Port(L"ZV_E2E_FAIL_PORT")).size(), 3u);
}

TEST_F(InstallerE2E, AConfirmedCloseWinsOverAFailureThatArrivedMeanwhile)
{
    CInstaller app;
    HWND frameWnd = nullptr;
    HWND question = HoldTheCloseQuestionOverTheFailure(app, &frameWnd);
    ASSERT_NE(question, nullptr);

    ExpectConfirmedCloseEndsTheProgram(app, question, "the failure was shown after the close was confirmed");
}

TEST_F(InstallerE2E, ADownloadEndingUnderAConfirmedCloseStartsNoSetup)
{
    CInstaller app;
    HWND frameWnd = nullptr;
    HWND question = HoldTheCloseQuestionOverTheDownloadsEnd(app, &frameWnd);
    ASSERT_NE(question, nullptr);

    ExpectConfirmedCloseEndsTheProgram(app, question, "a box came after the close was confirmed");
    // A setup started at the end still runs, or has written already.
    EXPECT_TRUE(app.Children().empty()) << "a program was started after the close was confirmed";
    ExpectNoSetupStarted("the full setup was started after the close was confirmed");
    // Nothing downloaded stays behind a close.
    ExpectNothingStartedOrLeft();
}

TEST_F(InstallerE2E, ADownloadEndingUnderACancelledCloseIsHandedOverThen)
{
    CInstaller app;
    HWND frameWnd = nullptr;
    HWND question = HoldTheCloseQuestionOverTheDownloadsEnd(app, &frameWnd);
    ASSERT_NE(question, nullptr);

    ClickIn(question, kMsgBoxWidth, box::kCancel);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora",
                              std::string("/paced") + kDownloadPath);
}

TEST_F(InstallerE2E, ClosingAsksFirstOnTheStartAndCustomPages)
{
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    ASSERT_NE(frameWnd, nullptr);

    ExpectCancelledCloseStaysOn(app, frameWnd, frame::kClose, 0);

    ClickIn(frameWnd, kFrameWidth, frame::kCustom);
    ASSERT_TRUE(app.WaitPage(1, 5000)) << "custom page not shown";
    ExpectCancelledCloseStaysOn(app, frameWnd, frame::kClosePage1, 1);

    ClickIn(frameWnd, kFrameWidth, frame::kBack);
    ASSERT_TRUE(app.WaitPage(0, 5000)) << "back did not return to the start page";
    HWND box = AskToClose(app, frameWnd, frame::kClose);
    ASSERT_NE(box, nullptr);
    Answer(app, box, box::kOk);
    DWORD code = 1234;
    ASSERT_TRUE(app.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Requests(Port(L"ZV_E2E_OK_PORT")).empty()) << "closing downloaded something";
}

TEST_F(InstallerE2E, FolderChosenOnTheCustomPageIsHandedOver)
{
    const std::wstring chosen = L"C:\\e2e-dest";
    CInstaller app;
    HWND frameWnd = ChooseInThePicker(app, chosen);
    ASSERT_NE(frameWnd, nullptr);
    ASSERT_TRUE(app.WaitNoWindow(kPickerClass, 10000));
    EXPECT_TRUE(app.WaitPage(1, 3000));

    ClickIn(frameWnd, kFrameWidth, frame::kInstallPage1);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), chosen + L"\\Velmora");
}

// A folder whose product folder would pass what the full setup can make (242 + 11 characters):
// refused in the program's box, and the folder before it is the one handed over.
TEST_F(InstallerE2E, AFolderTooLongForTheSetupIsRefusedAndThePreviousOneKept)
{
    const std::wstring chosen = L"C:\\" + std::wstring(242, L'e');
    CInstaller app;
    HWND frameWnd = ChooseInThePicker(app, chosen);
    ASSERT_NE(frameWnd, nullptr);
    HWND box = app.WaitBox(10000);
    ASSERT_NE(box, nullptr) << "the long folder was taken without a word";
    ExpectBoxOverDimmedFrame(box, frameWnd);
    EXPECT_FALSE(IsAccent(WindowPixel(box, kMsgBoxWidth, box::kOk))) << "more than one button";
    Answer(app, box, box::kOnlyOk);
    EXPECT_TRUE(app.WaitPage(1, kAfterBox));
    // The page never left 1: the install click waits until the frame takes clicks again.
    ExpectUndimmed(frameWnd);

    ClickIn(frameWnd, kFrameWidth, frame::kInstallPage1);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    RemoveDirectoryW(chosen.c_str());
}

} // namespace
