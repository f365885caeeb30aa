// The real installer under Wine, driven with real mouse input against a loopback server:
// the install, its failure, closing (also while a slow download ends), the custom folder and
// the download over HTTPS.
#include "InstallerDriver.h"
#include "../../support/WorkingFolder.h"
#include "../TestFolder.h"

#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

using namespace e2e;

namespace {

constexpr char kDownloadPath[] = "/openapi/download?ch=10009&app=50001";

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

bool IsGuidExeName(const std::wstring& name)
{
    if (name.size() != 36 || name.compare(32, 4, L".exe") != 0)
        return false;
    for (int i = 0; i < 32; ++i)
        if (!std::iswdigit(name[i]) && !(name[i] >= L'A' && name[i] <= L'F'))
            return false;
    return true;
}

// The name of the download in folder, 32 hexadecimal digits and ".exe"; empty when there is none.
std::wstring DownloadName(const std::vector<std::wstring>& names)
{
    for (const auto& name : names)
        if (IsGuidExeName(name))
            return name;
    return {};
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Files of size bytes anywhere under folder, by path.
void FindFilesOfSize(const std::wstring& folder, long long size, std::vector<std::wstring>* found)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FindFilesOfSize(path, size, found);
        else if (((static_cast<long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow) == size)
            found->push_back(path);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// The program part of a command line, without quotes, and the rest after one blank.
void SplitCommandLine(const std::wstring& line, std::wstring* program, std::wstring* args)
{
    size_t end = 0;
    if (!line.empty() && line[0] == L'"') {
        end = line.find(L'"', 1);
        *program = line.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
        end = end == std::wstring::npos ? line.size() : end + 1;
    } else {
        end = std::min(line.find(L' '), line.size());
        *program = line.substr(0, end);
    }
    *args = end < line.size() ? line.substr(end + 1) : L"";
}

// Tells the server a word of the test's (/hold/NAME: the next answers of NAME wait; /release/NAME:
// they go on now); its answer, how many waited, or -1 when it gave none. An order the row judges
// is then one the row made, not one a clock left to chance.
int TellServer(const std::wstring& word)
{
    const HINTERNET session = InternetOpenW(L"zv-e2e", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session)
        return -1;
    const std::wstring url = L"http://127.0.0.1:" + Env(L"ZV_E2E_OK_PORT") + word;
    std::string answer;
    const HINTERNET request = InternetOpenUrlW(session, url.c_str(), nullptr, 0,
                                               INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_UI, 0);
    if (request) {
        char chunk[16];
        DWORD read = 0;
        while (InternetReadFile(request, chunk, sizeof(chunk), &read) && read > 0 && answer.size() < 16)
            answer.append(chunk, read);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(session);
    if (answer.empty() || answer.size() > 4 || answer.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(answer.c_str());
}

// Wall-clock time as the server logs it.
double UnixSeconds()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return ticks.QuadPart / 1e7 - 11644473600.0;
}

class InstallerE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDataFolder();
        log_ = Env(L"ZV_E2E_SERVER_LOG");
        ASSERT_FALSE(log_.empty()) << "run through run_e2e.sh";
        seen_ = ServerRequests(log_).size();
    }

    // Whatever a row left waiting at the server goes on, so that no later row meets it.
    void TearDown() override
    {
        (void)TellServer(L"/release/paced");
        (void)TellServer(L"/release/fail");
    }

    // Requests that reached the port since the test began; with "SENT", the paced bodies that
    // were sent whole.
    std::vector<Request> Requests(int port, const char* sent = nullptr) const
    {
        std::vector<Request> out;
        const auto all = ServerRequests(log_);
        for (size_t i = seen_; i < all.size(); ++i)
            if (all[i].port == port && (all[i].method == "SENT") == (sent != nullptr))
                out.push_back(all[i]);
        return out;
    }

    static int Port(const wchar_t* name) { return _wtoi(Env(name).c_str()); }

    // Starts the installer named by the variable and waits for its start page.
    static HWND Launch(CInstaller& app, const wchar_t* exeVariable, const std::wstring& workingFolder = L"")
    {
        const std::wstring exe = Env(exeVariable);
        if (exe.empty() || !app.Start(exe, workingFolder)) {
            ADD_FAILURE() << "cannot start " << Narrow(exeVariable) << " = " << Narrow(exe);
            return nullptr;
        }
        HWND frameWnd = app.WaitWindow(kFrameClass, 30000);
        if (!frameWnd) {
            ADD_FAILURE() << "no visible main frame";
            return nullptr;
        }
        EXPECT_TRUE(app.WaitPage(0, 10000)) << "start page not shown";
        EXPECT_TRUE(WaitReadyForInput(frameWnd, 10000)) << "the window is not ready for input";
        return frameWnd;
    }

    // Makes the folder "X:\\name", starts the installer that downloads the stand-in full setup
    // and chooses the folder in the real picker on the custom page; the frame, or null.
    static HWND ChooseInThePicker(CInstaller& app, const std::wstring& chosen)
    {
        CreateDirectoryW(chosen.c_str(), nullptr);
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        if (frameWnd == nullptr)
            return nullptr;
        ClickIn(frameWnd, kFrameWidth, frame::kCustom);
        if (!app.WaitPage(1, 5000)) {
            ADD_FAILURE() << "custom page not shown";
            return nullptr;
        }
        ClickIn(frameWnd, kFrameWidth, frame::kModify);
        HWND picker = app.WaitWindow(kPickerClass, 10000);
        if (picker == nullptr) {
            ADD_FAILURE() << "no folder picker";
            return nullptr;
        }
        EXPECT_EQ(GetWindow(picker, GW_OWNER), frameWnd);
        if (!ChooseInPicker(picker, chosen)) {
            ADD_FAILURE() << "cannot choose " << Narrow(chosen);
            return nullptr;
        }
        return frameWnd;
    }

    // Clicks a close button and waits for the confirmation box.
    static HWND AskToClose(const CInstaller& app, HWND frameWnd, SkinPoint closeButton)
    {
        ClickIn(frameWnd, kFrameWidth, closeButton);
        HWND box = app.WaitBox(10000);
        EXPECT_NE(box, nullptr) << "closing asked nothing";
        return box;
    }


    // Answers a box with one of its buttons and waits until it is gone.
    static void Answer(const CInstaller& app, HWND box, SkinPoint button)
    {
        ClickIn(box, kMsgBoxWidth, button);
        EXPECT_TRUE(app.WaitNoWindow(kMsgBoxClass, 10000)) << "the box stays open";
    }

    static void ExpectBoxOverDimmedFrame(HWND box, HWND frameWnd)
    {
        wchar_t caption[64] = {};
        GetWindowTextW(box, caption, 64);
        EXPECT_STREQ(caption, kCaption);
        EXPECT_EQ(GetWindow(box, GW_OWNER), frameWnd);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(frameWnd); }, 3000)) << "the box is not modal";
        EXPECT_TRUE(WaitFor([&] { return IsDimmed(frameWnd); }, 3000)) << "frame not dimmed";
    }

    // Waits for the program to end; the most boxes seen open meanwhile go to mostBoxes.
    static bool WaitExitCountingBoxes(CInstaller& app, DWORD* code, int* mostBoxes)
    {
        *mostBoxes = 0;
        return WaitFor([&] {
            *mostBoxes = std::max(*mostBoxes, app.VisibleCount(kMsgBoxClass));
            return app.WaitExit(0, code);
        }, 15000);
    }

    // Starts the installer whose downloads fail, closes on the progress page while the host still
    // holds the first attempt's answer, lets the attempts fail and waits with the question open
    // until the failure has reached the program; the question is the only box then. Null when it
    // does not come to that.
    HWND HoldTheCloseQuestionOverTheFailure(CInstaller& app, HWND* frameWnd)
    {
        const int port = Port(L"ZV_E2E_FAIL_PORT");
        // No attempt is answered before the question is open: the failure comes under it, however
        // long the question took.
        EXPECT_EQ(TellServer(L"/hold/fail"), 0) << "the server does not hold";
        *frameWnd = Launch(app, L"ZV_E2E_INSTALLER_FAIL");
        if (*frameWnd == nullptr)
            return nullptr;
        ClickIn(*frameWnd, kFrameWidth, frame::kInstall);
        EXPECT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
        ClickIn(*frameWnd, kFrameWidth, frame::kClose);
        HWND box = app.WaitBox(10000);
        EXPECT_NE(box, nullptr) << "closing asked nothing";
        if (box == nullptr)
            return nullptr;
        EXPECT_GE(TellServer(L"/release/fail"), 0) << "the server did not answer";
        EXPECT_TRUE(WaitFor([&] { return Requests(port).size() >= 3; }, 15000)) << "no third attempt";
        // The last attempt is followed by a one-second pause, then the failure is posted and the
        // download's threads end; the window then takes it.
        EXPECT_TRUE(app.WaitThreadsNamedEnded(L"ABDEF", 10000)) << "the download never ended";
        EXPECT_TRUE(SyncWithWindow(*frameWnd)) << "the window does not answer";
        EXPECT_EQ(app.VisibleCount(kMsgBoxClass), 1) << "a second box over the question";
        EXPECT_TRUE(IsWindow(box));
        EXPECT_FALSE(IsWindowEnabled(*frameWnd)) << "the frame is usable under the question";
        return box;
    }

    // Starts the installer whose host holds the body's end, asks to close while the download runs,
    // has the end sent and keeps the question open until the download has ended and reached the
    // program. Null when it does not come to that.
    HWND HoldTheCloseQuestionOverTheDownloadsEnd(CInstaller& app, HWND* frameWnd)
    {
        const int port = Port(L"ZV_E2E_OK_PORT");
        *frameWnd = Launch(app, L"ZV_E2E_INSTALLER_PACED");
        if (*frameWnd == nullptr)
            return nullptr;
        ClickIn(*frameWnd, kFrameWidth, frame::kInstall);
        EXPECT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
        EXPECT_TRUE(WaitFor([&] { return Requests(port).size() == 1; }, 10000)) << "no download";
        HWND box = AskToClose(app, *frameWnd, frame::kClose);
        if (box == nullptr)
            return nullptr;
        EXPECT_TRUE(Requests(port, "SENT").empty()) << "the download ended before the question";
        EXPECT_EQ(TellServer(L"/release/paced"), 1) << "the body's end was not held";
        EXPECT_TRUE(WaitFor([&] { return !Requests(port, "SENT").empty(); }, 20000)) << "the body never ended";
        // urlmon ends, the file is checked, the end is posted and the download's threads end;
        // the window then takes it.
        EXPECT_TRUE(app.WaitThreadsNamedEnded(L"ABDEF", 10000)) << "the download never ended";
        EXPECT_TRUE(SyncWithWindow(*frameWnd)) << "the window does not answer";
        // A setup started meanwhile runs from the start's return on; it reports a while later.
        EXPECT_TRUE(app.Children().empty()) << "a program was started behind the question";
        EXPECT_EQ(app.VisibleCount(kMsgBoxClass), 1);
        EXPECT_TRUE(IsWindow(box));
        EXPECT_FALSE(IsWindowEnabled(*frameWnd)) << "the frame is usable under the question";
        ExpectNoSetupStarted("the full setup was started behind the question");
        return box;
    }

    // Wine without a window manager takes about 2 s to destroy each top-level window (the box and
    // its shadow), and the frame repaints after that.
    static constexpr DWORD kAfterBox = 10000;

    // The light background beside the box is darkened by the dimming layer.
    static bool IsDimmed(HWND frameWnd)
    {
        const Rgb c = WindowPixel(frameWnd, kFrameWidth, frame::kPlainArea);
        return std::max({c.r, c.g, c.b}) < 225;
    }

    static void ExpectUndimmed(HWND frameWnd)
    {
        EXPECT_TRUE(WaitFor([&] { return !IsDimmed(frameWnd); }, kAfterBox)) << "frame still dimmed";
        EXPECT_TRUE(IsWindowEnabled(frameWnd)) << "frame still disabled";
    }

    // A close button asks over the dimmed frame; "取消" leaves the page as it was.
    static void ExpectCancelledCloseStaysOn(const CInstaller& app, HWND frameWnd, SkinPoint closeButton, int page)
    {
        HWND box = AskToClose(app, frameWnd, closeButton);
        ASSERT_NE(box, nullptr);
        ExpectBoxOverDimmedFrame(box, frameWnd);
        Answer(app, box, box::kCancel);
        EXPECT_TRUE(app.WaitPage(page, kAfterBox));
        ExpectUndimmed(frameWnd);
    }

    // After the install click on an installer whose downloads all fail: three attempts about a
    // second apart, then the failure box over the dimmed frame, the bar back at 0 and nothing
    // handed over. Null when no box came.
    HWND ExpectFailureAfterThreeAttempts(CInstaller& app, HWND frameWnd, int port, const std::string& path)
    {
        EXPECT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
        HWND box = app.WaitBox(20000);
        EXPECT_NE(box, nullptr) << "no failure box";
        if (box == nullptr)
            return nullptr;
        const double shownAt = UnixSeconds();

        const auto requests = Requests(port);
        EXPECT_EQ(requests.size(), 3u);
        for (const auto& r : requests)
            EXPECT_EQ(r.path, path);
        for (size_t i = 1; i < requests.size(); ++i) {
            // The second's pause is a floor the code keeps; above it only a hang is judged, at ten
            // times the quiet figure.
            EXPECT_GE(requests[i].time - requests[i - 1].time, 0.9) << "attempt " << i;
            EXPECT_LE(requests[i].time - requests[i - 1].time, 10.0) << "attempt " << i;
        }
        if (!requests.empty())
            EXPECT_GE(shownAt - requests.back().time, 0.8) << "no pause after the last attempt";
        ExpectBoxOverDimmedFrame(box, frameWnd);
        EXPECT_FALSE(IsAccent(WindowPixel(frameWnd, kFrameWidth, frame::kProgressStart))) << "bar not back at 0";
        EXPECT_EQ(AppIniValue(L"active"), L"0");
        EXPECT_EQ(AppIniValue(L"channel"), L"darozeved");
        return box;
    }

    // The stand-in full setup writes its arguments and "active" = 1 as soon as it runs.
    static void ExpectNoSetupStarted(const char* what)
    {
        const std::wstring args = DataFolder() + L"\\handoff-args.txt";
        EXPECT_EQ(GetFileAttributesW(args.c_str()), INVALID_FILE_ATTRIBUTES) << what << ": " << Narrow(ReadWideFile(args));
        EXPECT_EQ(AppIniValue(L"active"), L"0");
    }

    // A refused download: nothing was started and no part of it is left.
    static void ExpectNothingStartedOrLeft()
    {
        ExpectNoSetupStarted("the cut file was started");
        for (const std::wstring& folder : {DataFolder(), DownloadFolder()}) {
            for (const auto& name : FileNames(folder))
                EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0) << "left: " << Narrow(name);
        }
    }

    // "确定" on the close question ends the program, and no box follows it.
    static void ExpectConfirmedCloseEndsTheProgram(CInstaller& app, HWND question, const char* followed)
    {
        ClickIn(question, kMsgBoxWidth, box::kOk);
        int mostBoxes = 0;
        DWORD code = 1234;
        ASSERT_TRUE(WaitExitCountingBoxes(app, &code, &mostBoxes)) << "确定 on the question did not end the program";
        EXPECT_EQ(code, 0u);
        EXPECT_LE(mostBoxes, 1) << followed;
    }

    // From the install click on: the download of served from path, the hand-off with folder,
    // the finish page and the closing three seconds after the full setup reported itself active.
    void ExpectInstallRunsToTheEnd(CInstaller& app, HWND frameWnd, int port, const std::wstring& folder,
                                   const std::string& path = kDownloadPath,
                                   const wchar_t* served = L"ZV_E2E_FULL_SETUP")
    {
        ASSERT_TRUE(WaitFor([&] { return AppIniValue(L"active") == L"1"; }, 30000, 5))
            << "the full setup never reported itself active";
        const double active = Seconds();
        EXPECT_TRUE(app.WaitPage(3, 3000)) << "finish page not shown";
        ASSERT_TRUE(app.WaitNoWindow(kFrameClass, 30000)) << "the window did not close";
        const double closedAfter = Seconds() - active;
        // Three seconds is a floor the code keeps; ten times them is a hang.
        EXPECT_GE(closedAfter, 2.7);
        EXPECT_LE(closedAfter, 30.0);
        std::printf("window closed %.2f s after the full setup reported itself active\n", closedAfter);
        EXPECT_TRUE(app.WaitNoWindow(kShadowClass, 3000)) << "the shadow outlived the window";
        DWORD code = 1234;
        ASSERT_TRUE(app.WaitExit(10000, &code)) << "the process did not end";
        EXPECT_EQ(code, 0u);
        EXPECT_FALSE(IsWindow(frameWnd));

        const auto requests = Requests(port);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].path, path);

        EXPECT_EQ(AppIniValue(L"channel"), L"darozeved");
        EXPECT_EQ(AppIniValue(L"active"), L"1");

        // Downloaded and started where only administrators write.
        const std::wstring data = DownloadFolder();
        std::vector<std::wstring> exes;
        for (const auto& name : FileNames(DataFolder()))
            EXPECT_FALSE(IsGuidExeName(name)) << "downloaded into the user's data folder: " << Narrow(name);
        for (const auto& name : FileNames(data))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0)
                exes.push_back(name);
        ASSERT_EQ(exes.size(), 1u);
        EXPECT_TRUE(IsGuidExeName(exes[0])) << Narrow(exes[0]);
        EXPECT_EQ(FileSize(data + L"\\" + exes[0]), FileSize(Env(served))) << "download incomplete";
        // Nothing of it in the user's URL cache, a folder tree the user owns.
        wchar_t cache[MAX_PATH] = {};
        ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, cache), S_OK);
        std::vector<std::wstring> cached;
        FindFilesOfSize(cache, FileSize(Env(served)), &cached);
        for (const auto& path : cached)
            ADD_FAILURE() << "the download in the user's URL cache: " << Narrow(path);

        std::wstring program, args;
        const std::wstring line = ReadWideFile(DataFolder() + L"\\handoff-args.txt");
        SplitCommandLine(line, &program, &args);
        EXPECT_EQ(Narrow(args), Narrow(L"-instdir=" + folder + L" -dsc=true"));
        EXPECT_EQ(lstrcmpiW(program.c_str(), (data + L"\\" + exes[0]).c_str()), 0) << Narrow(program);
        EXPECT_EQ(line, L"\"" + program + L"\" " + args) << "not the quoted path, a blank and the parameters";
        // Started in the folder that holds it, whatever the installer's working folder, and no
        // optional plug-in came from elsewhere.
        const std::wstring where = ReadWideFile(DataFolder() + L"\\handoff-where.txt");
        const size_t newline = std::min(where.find(L'\n'), where.size());
        EXPECT_EQ(lstrcmpiW(where.substr(0, newline).c_str(), program.substr(0, program.rfind(L'\\')).c_str()), 0)
            << "working folder: " << Narrow(where.substr(0, newline));
        EXPECT_EQ(Narrow(where.substr(std::min(newline + 1, where.size()))), "") << "the plug-in it loaded";
    }

    // What a row's installs add goes after it, once its programs are gone, with the row's own
    // folders at the root.
    const CInstallLeftovers installsLeft_;
    const CAddedEntries rootLeft_{L"C:\\", L"e2e-"};
    std::wstring log_;
    size_t seen_ = 0;
};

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

// Asks the test's Unix side for a link ("link <target> <name>" or "unlink <name>"); true once made.
bool RequestLink(const std::string& request)
{
    const std::wstring done = Env(L"ZV_E2E_LINK_DONE");
    DeleteFileW(done.c_str());
    FILE* file = _wfopen((Env(L"ZV_E2E_LINK_REQUEST") + L".tmp").c_str(), L"wb");
    if (file == nullptr)
        return false;
    std::fputs((request + "\n").c_str(), file);
    std::fclose(file);
    if (!MoveFileExW((Env(L"ZV_E2E_LINK_REQUEST") + L".tmp").c_str(), Env(L"ZV_E2E_LINK_REQUEST").c_str(),
                     MOVEFILE_REPLACE_EXISTING))
        return false;
    int rc = EOF;
    WaitFor([&] {
        FILE* result = _wfopen(done.c_str(), L"rb");
        if (result == nullptr)
            return false;
        rc = std::fgetc(result);
        std::fclose(result);
        return rc != EOF;
    }, 5000);
    return rc == '0';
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

// --- what anyone made in the common folder, and profiles moved or named differently ---

// A shell folder's value under the user's key while it lives, then the old one back.
class CShellFolderValue {
public:
    CShellFolderValue(const wchar_t* key, const wchar_t* name, const std::wstring& value) : key_(key), name_(name)
    {
        wchar_t old[MAX_PATH] = {};
        DWORD size = sizeof(old);
        had_ = RegGetValueW(HKEY_CURRENT_USER, key_, name_, RRF_RT_ANY | RRF_NOEXPAND, &type_, old, &size) ==
               ERROR_SUCCESS;
        old_ = old;
        Set(value, REG_SZ);
    }
    ~CShellFolderValue()
    {
        if (had_)
            Set(old_, type_);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_, name_);
    }
    CShellFolderValue(const CShellFolderValue&) = delete;
    CShellFolderValue& operator=(const CShellFolderValue&) = delete;

private:
    void Set(const std::wstring& value, DWORD type) const
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, key_, name_, type, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }

    const wchar_t* key_;
    const wchar_t* name_;
    std::wstring old_;
    DWORD type_ = REG_SZ;
    bool had_ = false;
};

std::wstring ShellFolder(int csidl)
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

// Entries in folder besides "." and "..".
int EntryCount(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    do {
        count += wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0 ? 1 : 0;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
}

// Every user may make folders in the common application-data folder: a "Velmora" there, in any
// state, neither stops the install nor is written, and the setup starts from a folder beside it.
// A Unix link stands in for a junction.
TEST_F(InstallerE2E, AProductFolderAnyoneMadeInTheCommonFolderNeitherStopsTheInstallNorIsWritten)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    const std::wstring common = ShellFolder(CSIDL_COMMON_APPDATA);
    const std::wstring velmora = common + L"\\Velmora";
    const std::string unixVelmora = UnixPath(common) + "/Velmora";
    // Each state is made where nothing is: what an earlier run left there goes first.
    DeleteFileW(velmora.c_str());
    ASSERT_TRUE(RemoveLeftoverFolder(velmora)) << "an earlier run's stays";
    const std::wstring target = L"C:\\e2e-velmora-target";
    CreateDirectoryW(target.c_str(), nullptr);
    const std::wstring fileText = L"not a folder";
    for (const char* state : {"world-writable", "a link", "a file", "a plain folder"}) {
        SCOPED_TRACE(state);
        const std::string made = state;
        if (made == "world-writable") {
            PSECURITY_DESCRIPTOR everyone = nullptr;
            ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                             &everyone, nullptr));
            SECURITY_ATTRIBUTES attributes = {sizeof(attributes), everyone, FALSE};
            const BOOL ok = CreateDirectoryW(velmora.c_str(), &attributes);
            LocalFree(everyone);
            ASSERT_TRUE(ok);
        } else if (made == "a link") {
            ASSERT_TRUE(RequestLink("symlink " + UnixPath(target) + " " + unixVelmora));
        } else if (made == "a file") {
            FILE* file = _wfopen(velmora.c_str(), L"wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(fileText.data(), sizeof(wchar_t), fileText.size(), file);
            std::fclose(file);
        } else {
            ASSERT_TRUE(CreateDirectoryW(velmora.c_str(), nullptr));
        }
        // Taken away however the case ends.
        struct TakeAway {
            std::wstring path;
            std::string unixPath;
            bool link;
            ~TakeAway()
            {
                if (link) {
                    EXPECT_TRUE(RequestLink("rmlink " + unixPath));
                    return;
                }
                for (const auto& name : FileNames(path))
                    DeleteFileW((path + L"\\" + name).c_str());
                if (!RemoveDirectoryW(path.c_str()))
                    DeleteFileW(path.c_str());
            }
        } takeAway{velmora, unixVelmora, made == "a link"};

        ClearDataFolder();
        seen_ = ServerRequests(log_).size();
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");

        std::wstring program, args;
        SplitCommandLine(ReadWideFile(DataFolder() + L"\\handoff-args.txt"), &program, &args);
        EXPECT_FALSE(program.empty());
        EXPECT_NE(_wcsnicmp(program.c_str(), (velmora + L"\\").c_str(), velmora.size() + 1), 0)
            << "started from below it: " << Narrow(program);
        if (made == "a file")
            EXPECT_EQ(ReadWideFile(velmora), fileText) << "written";
        else
            EXPECT_EQ(EntryCount(made == "a link" ? target : velmora), 0) << "written into";
    }
    RemoveDirectoryW(target.c_str());
}

// A profile whose roaming folder was moved and linked back (a Unix link stands in for the
// junction), and shell-folder values ending in a separator, install as a plain profile does.
TEST_F(InstallerE2E, ARoamingFolderLinkedBackOrNamedWithATrailingSeparatorInstalls)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    const std::wstring roaming = ShellFolder(CSIDL_APPDATA);
    const std::wstring local = ShellFolder(CSIDL_LOCAL_APPDATA);
    {
        SCOPED_TRACE("the roaming folder a link");
        const std::string unixRoaming = UnixPath(roaming);
        ASSERT_TRUE(RequestLink("link " + unixRoaming + ".moved " + unixRoaming));
        struct PutBack {
            std::string folder;
            ~PutBack() { EXPECT_TRUE(RequestLink("unlink " + folder)); }
        } putBack{unixRoaming};
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    }
    {
        SCOPED_TRACE("values ending in a separator");
        constexpr wchar_t kUser[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
        constexpr wchar_t kShell[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
        const CShellFolderValue values[] = {
            {kUser, L"AppData", roaming + L"\\"}, {kShell, L"AppData", roaming + L"\\"},
            {kUser, L"Local AppData", local + L"\\"}, {kShell, L"Local AppData", local + L"\\"},
        };
        ASSERT_EQ(ShellFolder(CSIDL_APPDATA), roaming + L"\\") << "the value is not read as it stands";
        ClearDataFolder();
        seen_ = ServerRequests(log_).size();
        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    }
}

// Shell-folder values naming system folders: the setup runs as administrator, but makes nothing
// where the signed-in user could not, and stops in the path box. Wine reads the rights back from
// the Unix mode: the folders are given Windows' rights for users (reading only) meanwhile.
TEST_F(InstallerE2E, ShellFolderValuesNamingSystemFoldersMakeNothingThere)
{
    ASSERT_FALSE(UnixPath(L"C:\\").empty()) << "not under Wine";
    constexpr wchar_t kUser[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    constexpr wchar_t kShell[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    wchar_t windows[MAX_PATH] = {};
    wchar_t system32[MAX_PATH] = {};
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    ASSERT_NE(GetSystemDirectoryW(system32, MAX_PATH), 0u);
    const CSystemFolderRights windowsRights(windows);
    const CSystemFolderRights system32Rights(system32);
    ASSERT_TRUE(windowsRights.IsSet() && system32Rights.IsSet());
    const CShellFolderValue values[] = {
        {kUser, L"AppData", system32}, {kShell, L"AppData", system32},
        {kUser, L"Local AppData", windows}, {kShell, L"Local AppData", windows},
    };
    ASSERT_EQ(ShellFolder(CSIDL_APPDATA), system32) << "the value is not read as it stands";
    const std::wstring made = std::wstring(system32) + L"\\Velmora";
    const std::wstring roamingBelowWindows = std::wstring(windows) + L"\\Roaming";
    // What an earlier run left there is not this row's doing.
    ASSERT_TRUE(RemoveLeftoverFolder(made) && RemoveLeftoverFolder(roamingBelowWindows)) << "an earlier run's stays";
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    EXPECT_NE(app.WaitBox(20000), nullptr) << "no path box";
    EXPECT_EQ(GetFileAttributesW(made.c_str()), INVALID_FILE_ATTRIBUTES) << "made in the system folder";
    EXPECT_EQ(GetFileAttributesW(roamingBelowWindows.c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveLeftoverFolder(made);
}

// The started setup loads no DLL from the user's data folder: a version.dll put there (imported
// by the stand-in setup, as by most programs) with Windows' search order for it stays unloaded.
TEST_F(InstallerE2E, AVersionDllInTheDataFolderIsNotLoadedByTheStartedSetup)
{
    const std::wstring marker = Env(L"ZV_E2E_VERSION_MARKER");
    ASSERT_FALSE(marker.empty()) << "run through run_e2e.sh";
    // run_e2e.sh sets Windows' search order for version.dll (Wine reads it at the process's start).
    ASSERT_NE(Env(L"WINEDLLOVERRIDES").find(L"version=n,b"), std::wstring::npos);

    // The marker works: beside the stand-in, it is loaded.
    const std::wstring probe = L"C:\\e2e-version-probe";
    CreateDirectoryW(probe.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(marker.c_str(), (probe + L"\\version.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_FULL_SETUP").c_str(), (probe + L"\\setup.exe").c_str(), FALSE));
    {
        CInstaller standIn;
        ASSERT_TRUE(standIn.Start(probe + L"\\setup.exe"));
        DWORD code = 0;
        EXPECT_TRUE(standIn.WaitExit(20000, &code));
    }
    EXPECT_NE(GetFileAttributesW((probe + L"\\version-dll-loaded.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the marker is not loaded even beside the program";
    for (const auto& file : FileNames(probe))
        DeleteFileW((probe + L"\\" + file).c_str());
    RemoveDirectoryW(probe.c_str());
    ClearDataFolder();

    // The planted DLL goes into the data folder before any installer made it: made here when no
    // earlier row left one.
    const std::wstring data = DataFolder();
    CreateDirectoryW(data.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(marker.c_str(), (data + L"\\version.dll").c_str(), FALSE));
    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    EXPECT_EQ(GetFileAttributesW((data + L"\\version-dll-loaded.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the started setup loaded version.dll from the user's data folder";
    DeleteFileW((data + L"\\version.dll").c_str());
    DeleteFileW((data + L"\\version-dll-loaded.txt").c_str());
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

// --- DLLs planted beside the installer ---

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

// An emptied folder "C:\name".
std::wstring FreshFolder(const wchar_t* name)
{
    const std::wstring folder = std::wstring(L"C:\\") + name;
    for (const auto& file : FileNames(folder))
        DeleteFileW((folder + L"\\" + file).c_str());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The names run_e2e.sh lets Wine look for in the program's folder first.
std::vector<std::wstring> PlantableDlls()
{
    std::vector<std::wstring> names;
    const std::wstring list = Env(L"ZV_E2E_PLANTABLE_DLLS");
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(L',', at), list.size());
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// Copies the installer under test into a folder of its own with the marker DLL beside it under
// every name; the copy's path, or empty.
std::wstring PlantBesideACopy(const std::wstring& installer, const std::wstring& folder,
                              const std::vector<std::wstring>& names)
{
    const std::wstring copy = folder + L"\\installer.exe";
    if (!CopyFileW(installer.c_str(), copy.c_str(), FALSE))
        return L"";
    for (const auto& name : names)
        if (!CopyFileW(Env(L"ZV_E2E_MARKER_DLL").c_str(), (folder + L"\\" + name + L".dll").c_str(), FALSE))
            return L"";
    return copy;
}

// The installer started from a folder holding a DLL under each name it loads runs from its start
// through the download to the hand-off, and loads none of them. Over plain HTTP: for HTTPS Wine's
// wininet loads secur32 and crypt32 through its own delay imports, which ignore the program's
// search restriction (Windows' loader follows it).
TEST_F(InstallerE2E, NoDllBesideTheInstallerIsLoadedFromStartToHandOff)
{
    const std::vector<std::wstring> names = PlantableDlls();
    ASSERT_FALSE(names.empty()) << "run through run_e2e.sh";
    const std::wstring marks = FreshFolder(L"e2e-marks");
    const std::wstring planted = FreshFolder(L"e2e-planted");
    const std::wstring copy =
        PlantBesideACopy(Env(L"ZV_E2E_INSTALLER_OK"), planted, names);
    ASSERT_FALSE(copy.empty()) << "cannot plant the marker DLLs (ZV_E2E_MARKER_DLL)";
    {
        const CEnvValue markDir(L"ZV_E2E_MARK_DIR", marks);
        CInstaller app;
        ASSERT_TRUE(app.Start(copy)) << Narrow(copy);
        HWND frameWnd = app.WaitWindow(kFrameClass, 30000);
        EXPECT_NE(frameWnd, nullptr) << "no visible main frame";
        if (frameWnd != nullptr) {
            EXPECT_TRUE(app.WaitPage(0, 10000)) << "start page not shown";
            ClickIn(frameWnd, kFrameWidth, frame::kInstall);
            ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"),
                                      ProgramFilesFolder() + L"\\Velmora");
        }
    }
    for (const auto& mark : FileNames(marks))
        ADD_FAILURE() << "loaded from the installer's folder: " << Narrow(mark);
    for (const auto& file : FileNames(planted))
        DeleteFileW((planted + L"\\" + file).c_str());
}

// The lines of Wine's exec trace (run_e2e.sh keeps it in ZV_E2E_STDERR) that
// report a ShellExecute.
std::vector<std::string> ShellExecuteTraces()
{
    std::vector<std::string> lines;
    FILE* file = _wfopen(Env(L"ZV_E2E_STDERR").c_str(), L"rb");
    if (file == nullptr)
        return lines;
    std::string line;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (line.find("trace:exec:SHELL_execute") != std::string::npos)
            lines.push_back(line);
        line.clear();
    }
    std::fclose(file);
    return lines;
}

// The setup is started by its path in its own folder: started from an installer whose working
// folder (the user's downloads on Windows) holds a plug-in the setup asks for by its bare name,
// it loads no plug-in, and its path never reaches the shell.
TEST_F(InstallerE2E, TheSetupIsStartedByItsPathInItsOwnFolderAndLoadsNoPluginFromTheInstallersFolder)
{
    ASSERT_FALSE(Env(L"ZV_E2E_STDERR").empty()) << "run through run_e2e.sh";
    const std::wstring marks = FreshFolder(L"e2e-plugin-marks");
    const std::wstring downloads = FreshFolder(L"e2e-downloads");
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_MARKER_DLL").c_str(), (downloads + L"\\velmora-plugin.dll").c_str(), FALSE));
    const CEnvValue markDir(L"ZV_E2E_MARK_DIR", marks);
    // Both probes work: started in that folder, the stand-in loads the plug-in; a ShellExecute of
    // a program is traced.
    {
        CInstaller standIn;
        ASSERT_TRUE(standIn.Start(Env(L"ZV_E2E_FULL_SETUP"), downloads));
        DWORD code = 1;
        ASSERT_TRUE(standIn.WaitExit(20000, &code));
    }
    ASSERT_EQ(FileNames(marks).size(), 1u) << "the plug-in is not loaded even from the working folder";
    for (const auto& mark : FileNames(marks))
        DeleteFileW((marks + L"\\" + mark).c_str());
    ClearDataFolder();
    const std::wstring idle = Env(L"ZV_E2E_IDLE_SETUP");
    const size_t before = ShellExecuteTraces().size();
    ASSERT_GT(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", idle.c_str(), nullptr, nullptr, SW_HIDE)), 32);
    const std::string idleName = Narrow(idle.substr(idle.rfind(L'\\') + 1));
    ASSERT_TRUE(WaitFor([&] {
        const auto lines = ShellExecuteTraces();
        return std::any_of(lines.begin() + std::min(before, lines.size()), lines.end(),
                           [&](const std::string& l) { return l.find(idleName) != std::string::npos; });
    }, 10000)) << "no trace of a ShellExecute";
    const size_t traced = ShellExecuteTraces().size();

    CInstaller app;
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK", downloads);
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kInstall);
    ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    for (const auto& mark : FileNames(marks))
        ADD_FAILURE() << "the started setup loaded " << Narrow(mark) << " from the installer's working folder";
    // Started with the machine's environment, the setup has no ZV_E2E_MARK_DIR: the mark is beside the DLL.
    EXPECT_EQ(GetFileAttributesW((downloads + L"\\velmora-plugin.dll.mark").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the started setup loaded the plug-in from the installer's working folder";
    const auto lines = ShellExecuteTraces();
    for (size_t i = traced; i < lines.size(); ++i)
        ADD_FAILURE() << "handed to the shell: " << lines[i];
    for (const auto& file : FileNames(downloads))
        DeleteFileW((downloads + L"\\" + file).c_str());
}

// The started setup asks for a plug-in by its bare name, which a user put in a folder on the
// user's PATH (here the installer's, as UAC builds an elevated program's from the user's
// registry). Started with the installer's own environment the setup loads it from there, which
// shows the probe can see it; the installer starts it with the machine's, whose PATH names the
// system's folders only, and it is not loaded.
TEST_F(InstallerE2E, ADllOnTheUsersPathIsNotLoadedByTheStartedSetup)
{
    const std::wstring userPath = FreshFolder(L"e2e-user-path");
    const std::wstring mark = userPath + L"\\velmora-plugin.dll.mark";
    ASSERT_TRUE(CopyFileW(Env(L"ZV_E2E_MARKER_DLL").c_str(), (userPath + L"\\velmora-plugin.dll").c_str(), FALSE));
    ASSERT_TRUE(Env(L"ZV_E2E_MARK_DIR").empty());
    ASSERT_FALSE(Env(L"PATH").empty());
    {
        const CEnvValue usersPath(L"PATH", userPath + L";" + Env(L"PATH"));
        {
            CInstaller standIn;
            ASSERT_TRUE(standIn.Start(Env(L"ZV_E2E_FULL_SETUP")));
            DWORD code = 1;
            ASSERT_TRUE(standIn.WaitExit(20000, &code));
        }
        ASSERT_NE(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES)
            << "the plug-in is not loaded even from a folder on the starter's PATH";
        ASSERT_TRUE(DeleteFileW(mark.c_str()));
        ClearDataFolder();

        CInstaller app;
        HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
        ASSERT_NE(frameWnd, nullptr);
        ClickIn(frameWnd, kFrameWidth, frame::kInstall);
        ExpectInstallRunsToTheEnd(app, frameWnd, Port(L"ZV_E2E_OK_PORT"), ProgramFilesFolder() + L"\\Velmora");
    }
    EXPECT_EQ(GetFileAttributesW(mark.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the started setup loaded the plug-in from a folder on the user's PATH";
    for (const auto& file : FileNames(userPath))
        DeleteFileW((userPath + L"\\" + file).c_str());
    RemoveDirectoryW(userPath.c_str());
}

// --- skin pictures planted in the working folder ---

void AppendBigEndian(std::string& out, DWORD value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

DWORD Crc32(const std::string& bytes)
{
    DWORD crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A plain red PNG (8-bit RGB, its data in stored deflate blocks) of width x height.
std::string RedPng(int width, int height)
{
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x)
            raw += std::string("\xFF\x00\x00", 3);
    }
    std::string zlib("\x78\x01", 2);
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        zlib += static_cast<char>(at + length == raw.size() ? 1 : 0);
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib += raw.substr(at, length);
    }
    DWORD a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    AppendBigEndian(zlib, (b << 16) | a);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* kind, const std::string& data) {
        AppendBigEndian(png, static_cast<DWORD>(data.size()));
        const std::string body = kind + data;
        png += body;
        AppendBigEndian(png, Crc32(body));
    };
    std::string header;
    AppendBigEndian(header, static_cast<DWORD>(width));
    AppendBigEndian(header, static_cast<DWORD>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", zlib);
    chunk("IEND", "");
    return png;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    return whole;
}

// The installer started from a working folder holding red start-page pictures under the plain name
// and the twin names of 115 % and 250 % (scales whose twins the skin lacks, as Windows offers
// them): the start page is drawn from the skin inside the program, light where it is light.
TEST_F(InstallerE2E, PicturesInTheWorkingFolderAreNeverDrawn)
{
    const std::wstring planted = FreshFolder(L"e2e-skin-planted");
    const std::string red = RedPng(70, 42);
    for (const wchar_t* name : {L"page0_bg.png", L"page0_bg@1.15x.png", L"page0_bg@2.5x.png",
                                L"page0_bg@2.25x.png", L"root_bg@1.15x.png", L"root_bg@2.5x.png"})
        ASSERT_TRUE(WriteBytes(planted + L"\\" + name, red)) << Narrow(name);
    const WorkingFolder working(planted);
    ASSERT_TRUE(working.IsSet());
    // Light spots of the start page's picture, away from its logo, text and buttons, and within
    // x 40 to 620, which stay on the 1600-pixel screen when the window is 1750 wide at 250 %.
    const SkinPoint light[] = {{620, 200}, {100, 200}, {60, 300}, {610, 300}, {420, 395}, {350, 30}};
    for (const DWORD dpi : {110u, 240u}) {
        const CLogPixels scale(dpi);
        SetCursorPos(2, 2);
        CInstaller app;
        ASSERT_TRUE(app.Start(Env(L"ZV_E2E_INSTALLER_FAIL")));
        HWND frameWnd = app.WaitWindow(kFrameClass, 30000);
        ASSERT_NE(frameWnd, nullptr) << "no visible main frame";
        // At 250 % the window (1750 wide) is cut to a 1600-pixel screen, its skin drawn at 250 %
        // from its left edge all the same: skin points are placed by the scale, not the width.
        const int percent = static_cast<int>((dpi * 100 + 48) / 96);
        const auto pixel = [&](SkinPoint p) {
            POINT origin{0, 0};
            ClientToScreen(frameWnd, &origin);
            return ScreenPixel(POINT{origin.x + p.x * percent / 100, origin.y + p.y * percent / 100});
        };
        EXPECT_TRUE(WaitFor([&] { return IsAccent(pixel(frame::kInstall)); }, 10000))
            << percent << " %: start page not shown";
        for (const SkinPoint& at : light) {
            const Rgb c = pixel(at);
            EXPECT_TRUE(c.r >= 200 && c.g >= 200 && c.b >= 200)
                << percent << " %, skin point " << at.x << "," << at.y << ": " << c.r << "," << c.g << "," << c.b;
        }
    }
    for (const auto& file : FileNames(planted))
        DeleteFileW((planted + L"\\" + file).c_str());
}

// Windows will not start a program whose manifest names another architecture than its own.
TEST(InstallerProgram, ManifestNamesTheProgramsOwnArchitectureAndAsksForAdministrator)
{
    const std::wstring exe = Env(L"ZV_E2E_INSTALLER_OK");
    ASSERT_FALSE(exe.empty()) << "run through run_e2e.sh";
    HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(found, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(text, SizeofResource(image, found));
    FreeLibrary(image);

    const size_t identity = manifest.find("<assemblyIdentity");
    ASSERT_NE(identity, std::string::npos);
    const std::string own = manifest.substr(identity, manifest.find("/>", identity) - identity);
    const char* arch = sizeof(void*) == 8 ? "processorArchitecture=\"amd64\"" : "processorArchitecture=\"x86\"";
    EXPECT_NE(own.find(arch), std::string::npos) << own;
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos);
}

// --- as the signed-in user, and a start that cannot go on ---

// The lines of Wine's debug output (WINEDEBUG with +pid) that the process wrote.
std::vector<std::string> TraceLinesOf(DWORD pid)
{
    std::vector<std::string> lines;
    FILE* file = _wfopen(Env(L"ZV_E2E_STDERR").c_str(), L"rb");
    if (file == nullptr)
        return lines;
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "%04lx:", static_cast<unsigned long>(pid));
    char line[4096];
    while (std::fgets(line, sizeof(line), file))
        if (std::strncmp(line, prefix, std::strlen(prefix)) == 0)
            lines.emplace_back(line);
    std::fclose(file);
    return lines;
}

bool IsElevatedHere()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    const bool read = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size);
    CloseHandle(token);
    return read && elevation.TokenIsElevated != 0;
}

// Under Wine every process is elevated, the installer too: the link hands the page to the desktop
// shell's process, never to a ShellExecute of its own (Wine traces each one, by process).
TEST_F(InstallerE2E, TheAgreementLinkInAnElevatedRunIsNoShellExecuteInTheInstaller)
{
    ASSERT_FALSE(Env(L"ZV_E2E_STDERR").empty()) << "run through run_e2e.sh";
    ASSERT_TRUE(IsElevatedHere()) << "this run is not elevated: the installer would open the page itself";
    CInstaller app;
    HWND frameWnd = nullptr;
    {
        const CEnvValue trace(L"WINEDEBUG", L"+pid,-all,trace+exec,trace+loaddll");
        frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    }
    ASSERT_NE(frameWnd, nullptr);
    ClickIn(frameWnd, kFrameWidth, frame::kAgreementLink);
    // Input is handled in order: once the custom page shows, the link's click has run.
    ClickIn(frameWnd, kFrameWidth, frame::kCustom);
    ASSERT_TRUE(app.WaitPage(1, 10000)) << "custom page not shown";

    const auto lines = TraceLinesOf(app.Pid());
    ASSERT_FALSE(lines.empty()) << "no debug output of the installer reached the log";
    for (const auto& line : lines)
        EXPECT_FALSE(line.find("trace:exec:SHELL_execute") != std::string::npos &&
                     line.find("/agreement.html") != std::string::npos) << "opened in the installer: " << line;
}

// A start step that fails (forced in a test build) is told in the system's box, whose answer
// ends the program with a failure code; the same build starts without a fault.
TEST_F(InstallerE2E, AStartThatCannotGoOnSaysSoAndEndsWithAFailureCode)
{
    const std::wstring exe = Env(L"ZV_E2E_INSTALLER_FAULTS");
    ASSERT_FALSE(exe.empty()) << "run through run_e2e.sh";
    const struct {
        const wchar_t* fault;
        const wchar_t* caption; // of the box; null when the program starts
        const wchar_t* text;    // a part of the box's message
    } cases[] = {
        {L"com", kCaption, L"COM"},
        {L"gdiplus", kCaption, L"GDI+"},
        {L"skin", L"ZvUI", L"加载资源文件失败：ZVMainFrame.xml"},
        {L"window", kCaption, L"窗口"},
        {L"none", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fault));
        CInstaller app;
        {
            const CEnvValue fault(L"ZV_START_FAULT", c.fault);
            ASSERT_TRUE(app.Start(exe)) << Narrow(exe);
        }
        if (c.caption == nullptr) {
            EXPECT_NE(app.WaitWindow(kFrameClass, 30000), nullptr) << "the test build does not start";
            continue;
        }
        HWND box = nullptr; // the system's dialog class
        DWORD code = 1234;
        WaitFor([&] { return (box = app.Window(kPickerClass)) != nullptr || app.WaitExit(0, &code); }, 30000);
        if (box == nullptr) {
            ADD_FAILURE() << "no box; the program ended with " << code;
            continue;
        }
        wchar_t caption[64] = {};
        wchar_t text[256] = {};
        GetWindowTextW(box, caption, 64);
        GetDlgItemTextW(box, 0xFFFF, text, 256); // a message box's text
        EXPECT_STREQ(caption, c.caption);
        EXPECT_NE(std::wcsstr(text, c.text), nullptr) << Narrow(text);
        EXPECT_EQ(app.Window(kFrameClass), nullptr);
        EXPECT_FALSE(app.WaitExit(0, &code)) << "ended before the box was answered";
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(app.WaitExit(10000, &code)) << "the answered box did not end the program";
        EXPECT_EQ(code, 1u);
    }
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

}  // namespace
