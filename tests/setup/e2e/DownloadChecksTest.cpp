// The download and its checks end to end: chunked, cut, unsigned and stalling transfers, the
// checked download held against replacement under the close question, and the download over HTTPS.
#include "InstallerE2E.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace e2e;

namespace {

// A host that answers chunked with no length: the whole transfer is started, one cut before its
// last chunk (after the program's sections, so that the cut file would still start) never is.
TEST_F(InstallerE2E, AChunkedDownloadWithItsLastChunkIsHandedOver)
{
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_CHUNKED");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora",
                              std::string("/chunked") + kDownloadPath, L"ZV_E2E_SIGNED_SETUP");
}

TEST_F(InstallerE2E, AChunkedDownloadCutBeforeItsLastChunkIsNeverStarted)
{
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_CUT");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    HWND box = ExpectFailureAfterThreeAttempts(app, frameWnd, Port(L"ZV_E2E_OK_PORT"),
                                               std::string("/chunked-cut") + kDownloadPath);
    ExpectNothingStartedOrLeft();
    ASSERT_NE(box, nullptr);
    Answer(app, box, box::kOk);
    EXPECT_TRUE(app.WaitPage(0, kAfterBox)) << "the failure's 确定 did not lead back";
}

// A host that announces the length and drops inside data after the program's sections: the
// cut file looks whole by its headers, and only the announced length tells.
TEST_F(InstallerE2E, ADownloadCutShortOfItsAnnouncedLengthIsNeverStarted)
{
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_APPENDED_CUT");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    HWND box = ExpectFailureAfterThreeAttempts(app, frameWnd, Port(L"ZV_E2E_OK_PORT"),
                                               std::string("/appended-cut") + kDownloadPath);
    ExpectNothingStartedOrLeft();
    ASSERT_NE(box, nullptr);
    Answer(app, box, box::kOk);
    EXPECT_TRUE(app.WaitPage(0, kAfterBox)) << "the failure's 确定 did not lead back";
}

// A whole program the build's key did not sign: three attempts, the failure box, nothing left.
TEST_F(InstallerE2E, AnUnsignedSetupIsNeverStarted)
{
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_UNSIGNED");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    HWND box = ExpectFailureAfterThreeAttempts(app, frameWnd, Port(L"ZV_E2E_OK_PORT"),
                                               std::string("/unsigned") + kDownloadPath);
    ExpectNothingStartedOrLeft();
    ASSERT_NE(box, nullptr);
    Answer(app, box, box::kOk);
    EXPECT_TRUE(app.WaitPage(0, kAfterBox)) << "the failure's 确定 did not lead back";
}

// Another program of the user moves its own program over the checked download while the close
// question holds the hand-off back: it cannot, and "取消" starts what was checked.
TEST_F(InstallerE2E, TheCheckedDownloadCannotBeReplacedUnderTheHeldHandOff)
{
    CInstaller app;
    HWND frameWnd = nullptr;
    HWND question = HoldTheCloseQuestionOverTheDownloadsEnd(app, &frameWnd);
    ASSERT_NE(question, nullptr);
    const std::wstring data = DownloadFolder();
    const std::wstring name = DownloadName(FileNames(data));
    ASSERT_FALSE(name.empty()) << "no download";
    const std::wstring target = data + L"\\" + name;
    // The idle stand-in neither logs nor reports: started instead, the install never ends.
    const std::wstring intruder = data + L"\\intruder.exe";
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_IDLE_SETUP").c_str(), intruder.c_str(), FALSE));
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(MoveFileExW(intruder.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) << "moved over it";
        EXPECT_FALSE(DeleteFileW(target.c_str())) << "deleted it";
        Sleep(100);
    }
    DeleteFileW(intruder.c_str());
    EXPECT_EQ(FileSize(target), FileSize(Env(L"ZV_E2E_FULL_SETUP")));

    ClickIn(question, kMsgBoxWidth, box::kCancel);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora",
                              std::string("/paced") + kDownloadPath);
}

// Under the held hand-off, another program of the user makes the download folder a link to a
// folder of its own, holding a program under the checked file's name (a junction on Windows
// needs no privilege; Wine renames a folder above an open file). "取消" then starts the vendor's
// setup or says it cannot, and never starts that program.
TEST_F(InstallerE2E, ADownloadFolderMadeALinkUnderTheHeldHandOffStartsNoOtherProgram)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    CInstaller app;
    HWND frameWnd = nullptr;
    HWND question = HoldTheCloseQuestionOverTheDownloadsEnd(app, &frameWnd);
    ASSERT_NE(question, nullptr);
    const std::wstring folder = DownloadFolder();
    const std::wstring name = DownloadName(FileNames(folder));
    ASSERT_FALSE(name.empty()) << "no download";
    // The stand-in setup, not the vendor's file: started, it reports as the setup does.
    const std::wstring elsewhere = L"C:\\e2e-elsewhere";
    CreateDirectoryW(elsewhere.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_FULL_SETUP").c_str(), (elsewhere + L"\\" + name).c_str(), FALSE));
    ASSERT_TRUE(RequestLink("link " + UnixPath(elsewhere) + " " + UnixPath(folder)));
    // The folder is put back however the test ends: the next tests download into it.
    struct PutBack {
        std::string folder;
        ~PutBack() { EXPECT_TRUE(RequestLink("unlink " + folder)); }
    } putBack{UnixPath(folder)};

    ClickIn(question, kMsgBoxWidth, box::kCancel);
    HWND failure = app.WaitBox(kAfterBox);
    EXPECT_NE(failure, nullptr) << "no failure box";
    // Started before the box, it still runs or has written already.
    EXPECT_TRUE(app.Children().empty()) << "a program was started";
    ExpectNoSetupStarted("the program in the linked folder was started");
    if (failure != nullptr)
        Answer(app, failure, box::kOk);
    EXPECT_TRUE(app.WaitPage(0, kAfterBox)) << "the failure's 确定 did not lead back";
    DeleteFileW((elsewhere + L"\\" + name).c_str());
}

// A host that sends 1 KB and then nothing: each attempt is given up once the build's limit
// (1 s in this build) passes without a new byte, and the third ends in the failure box. The
// close question works meanwhile; confirmed, it ends the program with a transfer abandoned.
TEST_F(InstallerE2E, ADownloadThatStallsEndsInTheFailureBoxAndClosingWorksMeanwhile)
{
    const int port = Port(L"ZV_E2E_OK_PORT");
    const double stall = _wtoi(Env(L"ZV_E2E_STALL_MS").c_str()) / 1000.0;
    ASSERT_GT(stall, 0);
    const std::string path = std::string("/silent") + kDownloadPath;
    {
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_STALL");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ASSERT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
        ASSERT_TRUE(WaitFor([&] { return Requests(port).size() >= 2; }, 20000)) << "the first attempt never ended";
        HWND question = AskToClose(app, frameWnd, frame::kClose);
        ASSERT_NE(question, nullptr);
        Answer(app, question, box::kCancel);
        HWND box = app.WaitBox(30000);
        ASSERT_NE(box, nullptr) << "no failure box";
        const auto requests = Requests(port);
        EXPECT_EQ(requests.size(), 3u);
        for (size_t i = 1; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].path, path);
            EXPECT_GE(requests[i].time - requests[i - 1].time, stall + 0.9) << "attempt " << i;
        }
        ExpectBoxOverDimmedFrame(box, frameWnd);
        ExpectNothingStartedOrLeft();
        Answer(app, box, box::kOk);
        EXPECT_TRUE(app.WaitPage(0, kAfterBox)) << "the failure's 确定 did not lead back";
    }
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_STALL");
    ASSERT_NE(frameWnd, nullptr);
    const size_t before = Requests(port).size();
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ASSERT_TRUE(WaitFor([&] { return Requests(port).size() >= before + 2; }, 20000)) << "the first attempt never ended";
    HWND question = AskToClose(app, frameWnd, frame::kClose);
    ASSERT_NE(question, nullptr);
    ExpectConfirmedCloseEndsTheProgram(app, question, "a box came after the close was confirmed");
}

TEST_F(InstallerE2E, InstallOverHttpsWithACertificateTrustedInThePrefix)
{
    if (Env(L"ZV_E2E_INSTALLER_TLS").empty())
        GTEST_SKIP() << "no test certificate could be made or trusted";
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_TLS");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_TLS_PORT"), ProgramFilesFolder() + L"\\Velmora");
}

} // namespace
