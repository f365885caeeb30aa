// The end-to-end tests' fixture and shared helpers (InstallerE2E.h). The rows, by concern: the
// wizard's flow (InstallFlowTest.cpp), the download and its checks (DownloadChecksTest.cpp), the
// user's and the common folders (UserFoldersTest.cpp), what the installer and the setup it starts
// load (LoadedFilesTest.cpp), and the program itself (ProgramTest.cpp).
#include "InstallerE2E.h"

#include "../../support/LoopbackAsk.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

namespace e2e {

namespace {

// Files of size bytes anywhere under folder, by path.
void FindFilesOfSize(const std::wstring& folder, long long size, std::vector<std::wstring>* found)
{
    WIN32_FIND_DATAW entry;
    // Lists the folder's entries; a folder that cannot be opened, or does not exist, adds nothing
    // and ends only this branch of the walk.
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        // Skipping the entries for the folder itself and its parent keeps the recursion from
        // walking the same folders again without end.
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        // Folders are walked recursively, so matches at any depth are collected; only files have
        // their 64-bit size, high part shifted over the low part, compared with size.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FindFilesOfSize(path, size, found);
        else if (((static_cast<long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow) == size)
            found->push_back(path);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// Wall-clock time as the server logs it.
double UnixSeconds()
{
    // FILETIME counts 100-nanosecond ticks since 1601; dividing by 1e7 gives seconds, and
    // subtracting the 11644473600 seconds between 1601 and 1970 gives Unix time, which can be
    // compared with the server log's times.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return ticks.QuadPart / 1e7 - 11644473600.0;
}

} // namespace

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

bool IsGuidExeName(const std::wstring& name)
{
    // Exactly 32 characters, each a digit 0–9 or an uppercase A–F, then ".exe", 36 in all;
    // lowercase hexadecimal or any other length is rejected.
    if (name.size() != 36 || name.compare(32, 4, L".exe") != 0)
        return false;
    for (int i = 0; i < 32; ++i)
        if (!std::iswdigit(name[i]) && !(name[i] >= L'A' && name[i] <= L'F'))
            return false;
    return true;
}

std::wstring DownloadName(const std::vector<std::wstring>& names)
{
    // The first name in the list's order that passes; empty when none does.
    for (const auto& name : names)
        if (IsGuidExeName(name))
            return name;
    return {};
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // -1 when the attributes cannot be read, such as for a missing file.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void SplitCommandLine(const std::wstring& line, std::wstring* program, std::wstring* args)
{
    size_t end = 0;
    // A quoted program ends at the next quote: for "\"ab\" -y" the closing quote is at 3, so
    // program is "ab", end becomes 4 and args takes what follows the character at 4, "-y". Without
    // a closing quote the rest is the program and args stays empty.
    if (!line.empty() && line[0] == L'"') {
        end = line.find(L'"', 1);
        *program = line.substr(1, end == std::wstring::npos ? std::wstring::npos : end - 1);
        end = end == std::wstring::npos ? line.size() : end + 1;
    } else {
        // find gives npos when there is no blank; the min caps it at the size, so the whole line
        // is the program and args is empty.
        end = std::min(line.find(L' '), line.size());
        *program = line.substr(0, end);
    }
    *args = end < line.size() ? line.substr(end + 1) : L"";
}

int TellServer(const std::wstring& word)
{
    const std::string answer = AskLoopback(Env(L"ZV_E2E_OK_PORT"), word);
    // Only an answer of one to four decimal digits counts, giving 0 to 9999; no answer, or any
    // other text, gives -1.
    if (answer.empty() || answer.size() > 4 || answer.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::atoi(answer.c_str());
}

bool RequestLink(const std::string& request)
{
    const std::wstring done = Env(L"ZV_E2E_LINK_DONE");
    // The old result is removed before the request is written, so the wait below cannot read a
    // result left by an earlier request.
    DeleteFileW(done.c_str());
    FILE* file = _wfopen((Env(L"ZV_E2E_LINK_REQUEST") + L".tmp").c_str(), L"wb");
    if (file == nullptr)
        return false;
    std::fputs((request + "\n").c_str(), file);
    std::fclose(file);
    // Written under a temporary name and then renamed over the request file, so a reader of that
    // file never sees a half-written line.
    if (!MoveFileExW((Env(L"ZV_E2E_LINK_REQUEST") + L".tmp").c_str(), Env(L"ZV_E2E_LINK_REQUEST").c_str(),
                     MOVEFILE_REPLACE_EXISTING))
        return false;
    // Stays EOF when the wait runs out, so a timeout returns false.
    int rc = EOF;
    WaitFor([&] {
        FILE* result = _wfopen(done.c_str(), L"rb");
        if (result == nullptr)
            return false;
        // An empty result file gives EOF and keeps the poll going until its first byte is there;
        // only a '0' counts as success.
        rc = std::fgetc(result);
        std::fclose(result);
        return rc != EOF;
    }, 5000);
    return rc == '0';
}

void InstallerE2E::SetUp()
{
    // Emptied first so no ini value, handoff file or download from an earlier test is read by this
    // one.
    ClearDataFolder();
    log_ = Env(L"ZV_E2E_SERVER_LOG");
    ASSERT_FALSE(log_.empty()) << "run through run_e2e.sh";
    // The log's current length; Requests looks only at the lines after it, so the counts are this
    // test's own.
    seen_ = ServerRequests(log_).size();
}

// Releases any hold the test set on the paced and failing servers, also after a failed
// expectation, so the next test does not start against a held server; the answers are ignored.
void InstallerE2E::TearDown()
{
    (void)TellServer(L"/release/paced");
    (void)TellServer(L"/release/fail");
}

std::vector<Request> InstallerE2E::Requests(int port, const char* sent) const
{
    std::vector<Request> out;
    const auto all = ServerRequests(log_);
    for (size_t i = seen_; i < all.size(); ++i)
        if (all[i].port == port && (all[i].method == "SENT") == (sent != nullptr))
            out.push_back(all[i]);
    return out;
}

HWND InstallerE2E::Launch(CInstaller& app, const wchar_t* exeVariable, const std::wstring& workingFolder)
{
    const std::wstring exe = Env(exeVariable);
    // An unset variable or a failed start is reported once and gives null; the later checks are
    // expectations, so the frame is still returned when the page or readiness check fails.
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

HWND InstallerE2E::ChooseInThePicker(CInstaller& app, const std::wstring& chosen)
{
    // Created before the launch so the picker's tree can list it; an existing folder makes the
    // call fail without harm.
    CreateDirectoryW(chosen.c_str(), nullptr);
    HWND frameWnd = Launch(app, L"ZV_E2E_INSTALLER_OK");
    if (frameWnd == nullptr)
        return nullptr;
    // The path to the picker: custom button, then page 1, then the modify button, which opens a
    // picker that must be owned by the frame.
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

HWND InstallerE2E::AskToClose(const CInstaller& app, HWND frameWnd, SkinPoint closeButton)
{
    ClickIn(frameWnd, kFrameWidth, closeButton);
    HWND box = app.WaitBox(10000);
    EXPECT_NE(box, nullptr) << "closing asked nothing";
    return box;
}

void InstallerE2E::Answer(const CInstaller& app, HWND box, SkinPoint button)
{
    ClickIn(box, kMsgBoxWidth, button);
    // The click counts as handled only once no visible box of this process is left.
    EXPECT_TRUE(app.WaitNoWindow(kMsgBoxClass, 10000)) << "the box stays open";
}

void InstallerE2E::ExpectBoxOverDimmedFrame(HWND box, HWND frameWnd)
{
    wchar_t caption[64] = {};
    // Reads at most 63 characters, enough to compare with kCaption.
    GetWindowTextW(box, caption, 64);
    EXPECT_STREQ(caption, kCaption);
    EXPECT_EQ(GetWindow(box, GW_OWNER), frameWnd);
    // A disabled frame is how the box's modality shows from outside; both states are polled
    // because they may follow the box by a moment.
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(frameWnd); }, 3000)) << "the box is not modal";
    EXPECT_TRUE(WaitFor([&] { return IsDimmed(frameWnd); }, 3000)) << "frame not dimmed";
}

bool InstallerE2E::WaitExitCountingBoxes(CInstaller& app, DWORD* code, int* mostBoxes)
{
    *mostBoxes = 0;
    // Each poll takes the highest count of visible boxes seen so far, and WaitExit with zero wait
    // only checks whether the process has ended, so the loop ends at exit or after 15000 ms.
    return WaitFor([&] {
        *mostBoxes = std::max(*mostBoxes, app.VisibleCount(kMsgBoxClass));
        return app.WaitExit(0, code);
    }, 15000);
}

HWND InstallerE2E::HoldTheCloseQuestionOverTheFailure(CInstaller& app, HWND* frameWnd)
{
    const int port = Port(L"ZV_E2E_FAIL_PORT");
    // No attempt is answered before the question is open: the failure comes under it, however
    // long the question took.
    EXPECT_EQ(TellServer(L"/hold/fail"), 0) << "the server does not hold";
    *frameWnd = Launch(app, L"ZV_E2E_INSTALLER_FAIL");
    if (*frameWnd == nullptr)
        return nullptr;
    // Starts the download against the held server, then opens the close question while no attempt
    // has been answered.
    ClickIn(*frameWnd, kFrameWidth, frame::kInstall);
    EXPECT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
    ClickIn(*frameWnd, kFrameWidth, frame::kClose);
    HWND box = app.WaitBox(10000);
    EXPECT_NE(box, nullptr) << "closing asked nothing";
    if (box == nullptr)
        return nullptr;
    // Any numeric answer shows the release arrived; from here the three attempts fail in turn
    // under the open question.
    EXPECT_GE(TellServer(L"/release/fail"), 0) << "the server did not answer";
    EXPECT_TRUE(WaitFor([&] { return Requests(port).size() >= 3; }, 15000)) << "no third attempt";
    // The last attempt is followed by a one-second pause, then the failure is posted and the
    // download's threads end; the window then takes it.
    EXPECT_TRUE(app.WaitThreadsNamedEnded(L"ABDEF", 10000)) << "the download never ended";
    // Makes sure the posted failure has been handled before the boxes are counted; without it a
    // count of one could be read before a failure box appeared.
    EXPECT_TRUE(SyncWithWindow(*frameWnd)) << "the window does not answer";
    EXPECT_EQ(app.VisibleCount(kMsgBoxClass), 1) << "a second box over the question";
    EXPECT_TRUE(IsWindow(box));
    EXPECT_FALSE(IsWindowEnabled(*frameWnd)) << "the frame is usable under the question";
    return box;
}

HWND InstallerE2E::HoldTheCloseQuestionOverTheDownloadsEnd(CInstaller& app, HWND* frameWnd)
{
    const int port = Port(L"ZV_E2E_OK_PORT");
    *frameWnd = Launch(app, L"ZV_E2E_INSTALLER_PACED");
    if (*frameWnd == nullptr)
        return nullptr;
    ClickIn(*frameWnd, kFrameWidth, frame::kInstall);
    EXPECT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
    // Exactly one request means the download has begun and its body is still being held.
    EXPECT_TRUE(WaitFor([&] { return Requests(port).size() == 1; }, 10000)) << "no download";
    HWND box = AskToClose(app, *frameWnd, frame::kClose);
    if (box == nullptr)
        return nullptr;
    // No "SENT" line yet means the body had not been fully sent when the question opened.
    EXPECT_TRUE(Requests(port, "SENT").empty()) << "the download ended before the question";
    // Releases the held end of the body; an answer other than 1 means it was not held.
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

bool InstallerE2E::IsDimmed(HWND frameWnd)
{
    const Rgb c = WindowPixel(frameWnd, kFrameWidth, frame::kPlainArea);
    // The plain area is light; it counts as dimmed when every channel is below 225, so (240, 240,
    // 240) is not dimmed and (120, 120, 120) is.
    return std::max({c.r, c.g, c.b}) < 225;
}

void InstallerE2E::ExpectUndimmed(HWND frameWnd)
{
    EXPECT_TRUE(WaitFor([&] { return !IsDimmed(frameWnd); }, kAfterBox)) << "frame still dimmed";
    EXPECT_TRUE(IsWindowEnabled(frameWnd)) << "frame still disabled";
}

void InstallerE2E::ExpectCancelledCloseStaysOn(const CInstaller& app, HWND frameWnd, SkinPoint closeButton, int page)
{
    HWND box = AskToClose(app, frameWnd, closeButton);
    ASSERT_NE(box, nullptr);
    ExpectBoxOverDimmedFrame(box, frameWnd);
    // Cancel must leave the same page showing, no longer dimmed or disabled.
    Answer(app, box, box::kCancel);
    EXPECT_TRUE(app.WaitPage(page, kAfterBox));
    ExpectUndimmed(frameWnd);
}

HWND InstallerE2E::ExpectFailureAfterThreeAttempts(CInstaller& app, HWND frameWnd, int port, const std::string& path)
{
    EXPECT_TRUE(app.WaitPage(2, 5000)) << "progress page not shown";
    HWND box = app.WaitBox(20000);
    EXPECT_NE(box, nullptr) << "no failure box";
    if (box == nullptr)
        return nullptr;
    // Taken right after the box was found, so it lies at or after the moment the box showed,
    // within the wait's polling step.
    const double shownAt = UnixSeconds();

    const auto requests = Requests(port);
    EXPECT_EQ(requests.size(), 3u);
    for (const auto& r : requests)
        EXPECT_EQ(r.path, path);
    // Each gap between attempts must be at least 0.9 s, just below the one-second pause, and at
    // most 10 s.
    for (size_t i = 1; i < requests.size(); ++i) {
        // The second's pause is a floor the code keeps; above it only a hang is judged, at ten
        // times the quiet figure.
        EXPECT_GE(requests[i].time - requests[i - 1].time, 0.9) << "attempt " << i;
        EXPECT_LE(requests[i].time - requests[i - 1].time, 10.0) << "attempt " << i;
    }
    if (!requests.empty())
        EXPECT_GE(shownAt - requests.back().time, 0.8) << "no pause after the last attempt";
    ExpectBoxOverDimmedFrame(box, frameWnd);
    // The start of the progress bar not in the accent color shows the bar went back to 0.
    EXPECT_FALSE(IsAccent(WindowPixel(frameWnd, kFrameWidth, frame::kProgressStart))) << "bar not back at 0";
    EXPECT_EQ(AppIniValue(L"active"), L"0");
    EXPECT_EQ(AppIniValue(L"channel"), L"darozeved");
    return box;
}

void InstallerE2E::ExpectNoSetupStarted(const char* what)
{
    const std::wstring args = DataFolder() + L"\\handoff-args.txt";
    // The handoff file must not exist; when it does, its content is printed to show what was
    // started.
    EXPECT_EQ(GetFileAttributesW(args.c_str()), INVALID_FILE_ATTRIBUTES) << what << ": " << Narrow(ReadWideFile(args));
    EXPECT_EQ(AppIniValue(L"active"), L"0");
}

void InstallerE2E::ExpectNothingStartedOrLeft()
{
    ExpectNoSetupStarted("the cut file was started");
    // An empty download folder name yields no file names, so a run that created no download folder
    // passes.
    for (const std::wstring& folder : {DataFolder(), DownloadFolder()}) {
        for (const auto& name : FileNames(folder))
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, L".exe") == 0) << "left: " << Narrow(name);
    }
}

void InstallerE2E::ExpectConfirmedCloseEndsTheProgram(CInstaller& app, HWND question, const char* followed)
{
    ClickIn(question, kMsgBoxWidth, box::kOk);
    int mostBoxes = 0;
    // Preset to a value other than 0, so the expectation below shows when no real exit code was
    // stored.
    DWORD code = 1234;
    ASSERT_TRUE(WaitExitCountingBoxes(app, &code, &mostBoxes)) << "确定 on the question did not end the program";
    EXPECT_EQ(code, 0u);
    EXPECT_LE(mostBoxes, 1) << followed;
}

void InstallerE2E::ExpectInstallRunsToTheEnd(CInstaller& app, HWND frameWnd, int port, const std::wstring& folder,
                                             const std::string& path, const wchar_t* served)
{
    // Polled every 5 ms so the moment the setup reported itself active is taken closely enough for
    // the timing below.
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
    // One GET for the expected path, so no attempt was repeated.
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
    // Exactly one .exe must be in the download folder, with a GUID name and the same size as the
    // file the server served.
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
    // Every file of the served size anywhere under the URL cache counts as a copy of the download.
    FindFilesOfSize(cache, FileSize(Env(served)), &cached);
    for (const auto& path : cached)
        ADD_FAILURE() << "the download in the user's URL cache: " << Narrow(path);

    std::wstring program, args;
    const std::wstring line = ReadWideFile(DataFolder() + L"\\handoff-args.txt");
    SplitCommandLine(line, &program, &args);
    // The parameters, the program path compared without regard to case, and the line's exact form
    // of a quoted path, a blank and the parameters are checked separately.
    EXPECT_EQ(Narrow(args), Narrow(L"-instdir=" + folder + L" -dsc=true"));
    EXPECT_EQ(lstrcmpiW(program.c_str(), (data + L"\\" + exes[0]).c_str()), 0) << Narrow(program);
    EXPECT_EQ(line, L"\"" + program + L"\" " + args) << "not the quoted path, a blank and the parameters";
    // Started in the folder that holds it, whatever the installer's working folder, and no
    // optional plug-in came from elsewhere.
    const std::wstring where = ReadWideFile(DataFolder() + L"\\handoff-where.txt");
    // The first line is the working folder the setup saw; without a newline the whole text is that
    // line and the rest below is empty.
    const size_t newline = std::min(where.find(L'\n'), where.size());
    EXPECT_EQ(lstrcmpiW(where.substr(0, newline).c_str(), program.substr(0, program.rfind(L'\\')).c_str()), 0)
        << "working folder: " << Narrow(where.substr(0, newline));
    // Anything after the first line names a plug-in the setup loaded, so it must be empty.
    EXPECT_EQ(Narrow(where.substr(std::min(newline + 1, where.size()))), "") << "the plug-in it loaded";
}

} // namespace e2e
