// The main frame on a real window: pages, the install request, download statuses posted from a
// worker thread, the hand-off, the APP.ini handshake, the failure box and the close confirmation.
#include "../../support/AccessViolationWatch.h"
#include "AppTestSupport.h"
#include "TestFolder.h"
#include "download/DownloadFolder.h"
#include "download/SetupHandOff.h"
#include "download/SetupUrls.h"
#include "download/WinDownloader.h"
#include "userfiles/AppIni.h"
#include "userfiles/DataFolder.h"
#include "userfiles/PlainPath.h"
#include "util/InstallOptions.h"
#include "util/ShellFunctions.h"
#include "wizard/ZVInstallPages.h"
#include "wizard/ZVMainFrame.h"
#include "wizard/ZVMsgBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "control/ControlUI.h"
#include "control/OptionUI.h"
#include "control/ProgressUI.h"
#include "layout/ContainerUI.h"
#include "layout/TabLayoutUI.h"

using namespace ZvUI;
using apptest::CTimerScript;

namespace {

// Drives the installer's main frame as a real window. The fixture replaces the downloader factory
// and the setup starter with recording lambdas, so each test can see which URL and target were
// asked for, how often the download was started, released or discarded, and which setup was
// launched. Statuses are fed through the callback the frame hands to the factory, from a separate
// thread, and reach the frame only when the message queue is pumped. Message boxes are answered by
// timer scripts that run inside each box's own modal loop, which is how tests inject events while
// a box is open. Rows that need a fresh frame call TearDown and SetUp themselves.
class FakeDownloader : public CDownloader {
public:
    // Counts each call and returns startResult, so a test can make the frame see a download that
    // fails to begin without any network work.
    bool Start() override
    {
        ++starts;
        return startResult;
    }
    // Release and discard only count. The tests compare these counts with the moment the setup was
    // started and with the moment the window closed.
    void ReleaseDownload() override { ++releases; }
    // Ignores the path and answers heldAt. This lets a test make the frame believe that the target
    // name no longer reaches the downloaded file.
    bool IsDownloadAt(const std::wstring&) override { return heldAt; }
    void DiscardDownload() override { ++discards; }
    int starts = 0;
    int releases = 0;
    int discards = 0;
    bool startResult = true;
    bool heldAt = true; // the target's name still reaches the held file
};

// Each test gets a shown frame whose downloader factory and setup starter record their arguments
// in the members below. TearDown puts back the process-wide install options that tests change.
class MainFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dataFolder = PrepareDataFolder();
        // Right after this check the APP.ini left by an earlier test is deleted, so every test
        // starts without a handshake file from another run.
        ASSERT_FALSE(m_dataFolder.empty());
        ::DeleteFileW((m_dataFolder + L"\\APP.ini").c_str());
        // The install folder is a process-wide option, so it is saved here and restored in
        // TearDown after tests that pick other folders.
        m_savedFolder = CInstallOptions::Instance().GetInstallFolder();

        m_frame = ShowZVWindow<ZVMainFrame>(nullptr, nullptr, false, kZvWindowCaption, nullptr, nullptr,
                                            kZvWindowStyle, kZvWindowExStyle, 1, 0);
        ASSERT_NE(m_frame, nullptr);
        m_window = m_frame->GetHandle();
        // The factory keeps the status callback so ReportFromWorker can later call it as the real
        // worker would. It hands back the fixture's FakeDownloader and counts in m_made how often
        // the frame asked for a downloader.
        m_frame->SetDownloaderFactory([this](DownloadStatusCallback report, const std::wstring& url,
                                             const std::wstring& target) {
            m_report = std::move(report);
            m_url = url;
            m_target = target;
            ++m_made;
            return &m_downloader;
        });
        // Notes each target together with how many releases the downloader had seen at that
        // moment, so a test can tell whether the file was let go before the setup launched. The
        // frame gets m_setupStarts as the result.
        m_frame->SetSetupStarter([this](const std::wstring& target) {
            m_started.push_back(target);
            m_releasesAtStart.push_back(m_downloader.releases);
            return m_setupStarts;
        });
        // The paint manager is used by every helper below to find controls by name.
        m_pm = &m_frame->GetPaintManager();
        // Waits until the first page has laid out its install button. Clicks posted before that
        // could land on an empty rectangle.
        ASSERT_TRUE(apptest::PumpUntil([this] { return Laid(L"installBtn"); }, 2000));
    }

    void TearDown() override
    {
        // A test may already have closed the window, so it is destroyed only while it still
        // exists. The short pump lets messages posted to it drain before the options are reset.
        if (::IsWindow(m_window))
            ::DestroyWindow(m_window);
        apptest::Pump(10);
        // Restores the folder and puts both flags back to true, because several tests toggle the
        // shortcut and taskbar options.
        CInstallOptions::Instance().SetInstallFolder(m_savedFolder);
        CInstallOptions::Instance().SetDesktopShortcut(true);
        CInstallOptions::Instance().SetTaskbar(true);
    }

    // A control counts as laid out only when it exists, is visible and has a non-empty position. A
    // name missing from the skin gives null from FindControl and so false.
    bool Laid(LPCWSTR name) const
    {
        CControlUI* control = m_pm->FindControl(name);
        return control != nullptr && control->IsVisible() && !::IsRectEmpty(&control->GetPos());
    }

    // A real click on a control of the current page, once the page is laid out.
    void Click(LPCWSTR name)
    {
        // The wait makes clicks on a page that was only just selected reliable. If it fails, the
        // control's name appears in the failure message.
        ASSERT_TRUE(apptest::PumpUntil([&] { return Laid(name); }, 2000)) << "not on screen: " << name;
        ASSERT_TRUE(apptest::PostClick(*m_pm, name));
        apptest::Pump(30);
    }

    // Statuses come from another thread, as the real downloader's do.
    void ReportFromWorker(int code, double value, int times = 1)
    {
        // The callback exists only after the frame asked the factory for a downloader, so this
        // needs a started download.
        ASSERT_TRUE(m_report);
        // Capturing by reference is sound here because the thread is joined before return. The
        // frame sees the statuses only once the UI thread's queue is pumped, which is why the
        // callers pump next.
        std::thread worker([&] {
            for (int i = 0; i < times; ++i)
                m_report(code, value);
        });
        worker.join();
    }

    void StartDownload()
    {
        // Clicking install must land on page 2 and start the downloader exactly once more than
        // before. Tests that expect a failure box click install directly instead.
        const int before = m_downloader.starts;
        Click(L"installBtn");
        ASSERT_EQ(m_frame->GetCurrentPage(), 2);
        ASSERT_EQ(m_downloader.starts, before + 1);
    }

    // The label and the bar below are read straight from the frame's controls, not from the
    // frame's own progress value.
    CUIString ProgressText() const { return m_pm->FindControl(L"installproglab")->GetText(); }
    int BarValue() const { return static_cast<CProgressUI*>(m_pm->FindControl(L"installPrg"))->GetValue(); }
    // Checks that the install button exists before asking the named control whether it is enabled.
    bool IsEnabled(LPCWSTR name) const { return m_pm->FindControl(L"installBtn") && m_pm->FindControl(name)->IsEnabled(); }
    // Shows a page without the install request that page 2 would start.
    void SelectPageQuietly(int page)
    {
        // Selecting the tab directly bypasses OnEvent, which would start a download when page 2 is
        // chosen.
        static_cast<CTabLayoutUI*>(m_pm->FindControl(L"tabInstall"))->SelectItem(page);
    }
    // SendMessageW runs the frame's timer handler synchronously. A test can therefore step a timer
    // any number of times without waiting for its interval, even after the real timer was killed.
    void Tick(UINT_PTR timer, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            ::SendMessageW(m_window, WM_TIMER, timer, 0);
    }

    // What the frame had done while the close question was up.
    struct UnderTheQuestion {
        bool asked = false;
        bool started = false;
        // The page and the progress stay at -1 when the script never reached its fourth call, so a
        // test can tell a question that was never answered.
        int page = -1;
        double progress = -1;
    };

    // Opens the close question on the progress page, lets arrive run under it (its posts are
    // handled by the question's own loop), notes the frame, then answers with button.
    UnderTheQuestion AskToCloseWhile(const std::function<void()>& arrive, LPCWSTR button)
    {
        UnderTheQuestion seen;
        int ticks = 0;
        // The step does nothing until the box exists. Its first call runs arrive inside the box's
        // modal loop. Calls two and three only give that loop turns to handle what arrive posted.
        // The fourth call notes the frame and answers.
        CTimerScript script([&] {
            const HWND box = apptest::FindMsgBox();
            if (box == nullptr)
                return false;
            if (++ticks == 1) {
                seen.asked = true;
                arrive();
                return false;
            }
            if (ticks < 4)
                return false;
            seen.started = !m_started.empty();
            seen.page = m_frame->GetCurrentPage();
            seen.progress = m_frame->GetProgress();
            return apptest::PostClick(*apptest::ManagerOf(box), button);
        });
        // closebtn2 is the progress page's close button. Its click opens the question whose modal
        // loop then runs the script.
        Click(L"closebtn2");
        // Done means both that the script answered and that the box has gone, so the pump after it
        // sees the frame after the answer.
        EXPECT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
        apptest::Pump(30);
        return seen;
    }

    // Goes after each row, once the frame is gone.
    const CInstallLeftovers m_leftovers;
    std::wstring m_dataFolder;
    std::wstring m_savedFolder;
    ZVMainFrame* m_frame = nullptr;
    HWND m_window = nullptr;
    CPaintManagerUI* m_pm = nullptr;
    FakeDownloader m_downloader;
    DownloadStatusCallback m_report;
    std::wstring m_url;
    std::wstring m_target;
    int m_made = 0;
    std::vector<std::wstring> m_started;
    std::vector<int> m_releasesAtStart; // the downloader's hold on the file, as each start saw it
    bool m_setupStarts = true;
};

// A step that notes the open box's title and message, calls also, then answers with okBtn.
CTimerScript::Step NoteBoxAndAnswerOk(CUIString& title, CUIString& message, std::function<void()> also = {})
{
    // The step captures title and message by reference, so the caller's strings must outlive the
    // script. It returns false while no box is open, which leaves the script waiting for the box.
    return [&title, &message, also] {
        CPaintManagerUI* box = apptest::ManagerOf(apptest::FindMsgBox());
        if (box == nullptr)
            return false;
        // Both texts are read before answering, because the box's controls are gone once okBtn is
        // handled.
        title = box->FindControl(L"zv_txt_title")->GetText();
        message = box->FindControl(L"zv_txt_msg")->GetText();
        if (also)
            also();
        return apptest::PostClick(*box, L"okBtn");
    };
}

// Builds the label the progress page shows. For example, Percent(42) is the prefix, a space and
// "42%".
std::wstring Percent(int value)
{
    return std::wstring(kZvProgressPrefix) + L" " + std::to_wstring(value) + L"%";
}

} // namespace

// --- pages ---

TEST_F(MainFrame, StartsOnTheFirstPageWithItsButtonsEnabled)
{
    // A fresh frame shows page 0, both install buttons enabled and a progress label at 0 %.
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    EXPECT_TRUE(IsEnabled(L"installBtn"));
    EXPECT_TRUE(IsEnabled(L"customBtn"));
    EXPECT_STREQ(ProgressText(), Percent(0).c_str());
}

TEST_F(MainFrame, PageEventsSelectTabsAndOnlyTheProgressPageDownloads)
{
    // Event code 64 selects the tab given by its first argument. Only selecting tab 2 asks the
    // factory for a downloader and starts it, so m_made stays 0 until then.
    m_frame->OnEvent(64, 1, 0);
    EXPECT_EQ(m_frame->GetCurrentPage(), 1);
    m_frame->OnEvent(64, 0, 0);
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    EXPECT_EQ(m_made, 0);
    m_frame->OnEvent(64, 2, 0);
    EXPECT_EQ(m_frame->GetCurrentPage(), 2);
    EXPECT_EQ(m_made, 1);
    EXPECT_EQ(m_downloader.starts, 1);
}

TEST_F(MainFrame, BelowAnotherSinkTheProgressPageStillStartsItsOwnDownload)
{
    // The listener records any event forwarded down the sink chain. Because it stays empty, the
    // frame handles the page event itself rather than passing it on.
    struct Listener : ZvBase {
        std::vector<int> codes;
        void OnEvent(int code, int, int) override { codes.push_back(code); }
    } above;
    // The sink is removed again before the checks, so the listener never outlives its place in the
    // chain.
    m_frame->SetNextSink(&above);
    m_frame->OnEvent(64, 2, 0);
    m_frame->SetNextSink(nullptr);
    EXPECT_EQ(m_frame->GetCurrentPage(), 2);
    EXPECT_EQ(m_downloader.starts, 1);
    EXPECT_TRUE(above.codes.empty());
}

TEST_F(MainFrame, CodeOneComesBackAsAnEventOnTheWindowsQueue)
{
    m_frame->OnEvent(64, 1, 0);
    m_frame->OnEvent(1, 64, 0); // re-raised as code 64, argument 0, once the queue runs
    EXPECT_EQ(m_frame->GetCurrentPage(), 1);
    // The page is still 1 before this pump, which shows that the re-raised event was posted rather
    // than handled inline.
    apptest::Pump(30);
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
}

TEST_F(MainFrame, TheAgreementBoxEnablesInstallAndCustomInstall)
{
    // The agreement option starts selected, so the first click clears it and disables both install
    // buttons.
    Click(L"protocalOpt");
    EXPECT_FALSE(static_cast<COptionUI*>(m_pm->FindControl(L"protocalOpt"))->IsSelected());
    EXPECT_FALSE(IsEnabled(L"installBtn"));
    EXPECT_FALSE(IsEnabled(L"customBtn"));
    Click(L"installBtn"); // disabled: nothing happens
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    EXPECT_EQ(m_made, 0);

    // Selecting it again enables both buttons, so the agreement alone decides their state.
    Click(L"protocalOpt");
    EXPECT_TRUE(IsEnabled(L"installBtn"));
    EXPECT_TRUE(IsEnabled(L"customBtn"));
}

TEST_F(MainFrame, CustomPageChangesTheFolderAndGoesBack)
{
    const std::wstring apps = m_dataFolder + L"\\Apps";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    // The picker answers in order: the Apps folder, an empty string as a cancelled dialog, then a
    // drive root. Each call removes the front answer.
    std::vector<std::wstring> answers = {apps, L"", L"C:\\"};
    std::vector<std::wstring> starts;
    HWND owner = nullptr;
    m_frame->GetCustomPage().SetFolderPicker([&](HWND parent, const std::wstring& start) {
        owner = parent;
        starts.push_back(start);
        const std::wstring answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    Click(L"customBtn");
    ASSERT_EQ(m_frame->GetCurrentPage(), 1);
    EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), m_savedFolder.c_str());

    Click(L"modifyBtn");
    // The picker is owned by the frame's window.
    EXPECT_EQ(owner, m_window);
    EXPECT_EQ(starts.back(), m_savedFolder.substr(0, m_savedFolder.rfind(L'\\'))); // the folder holding it
    // The product folder name is appended to the chosen folder, and both the option and the label
    // follow.
    EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), (apps + L"\\Velmora").c_str());
    EXPECT_EQ(CInstallOptions::Instance().GetInstallFolder(), apps + L"\\Velmora");

    Click(L"modifyBtn"); // cancelled: nothing changes
    // The second picker opens on the parent of the new install folder, which is now apps.
    EXPECT_EQ(starts.back(), apps);
    EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), (apps + L"\\Velmora").c_str());

    Click(L"modifyBtn"); // a drive root gets one separator only
    EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), L"C:\\Velmora");
    ::RemoveDirectoryW(apps.c_str());

    Click(L"gobackbtn");
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
}

// The picker opens on the folder that holds the product folder: OK without a change keeps the
// install folder, and a folder chosen that ends in the product's name still gets its own.
TEST_F(MainFrame, ThePickersOkWithoutAChangeKeepsTheInstallFolder)
{
    const std::wstring apps = m_dataFolder + L"\\Apps";
    const std::wstring nested = apps + L"\\Velmora";
    ::CreateDirectoryW(apps.c_str(), nullptr);
    ::CreateDirectoryW(nested.c_str(), nullptr);
    // Each row sets an install folder, the folder the picker should open on, what the picker
    // returns and the folder that must result.
    const struct {
        const char* what;
        std::wstring install;
        std::wstring start;  // where the picker opens
        std::wstring chosen; // empty: OK on the folder it opened on
        std::wstring result;
    } cases[] = {
        {"the default folder", m_savedFolder, m_savedFolder.substr(0, m_savedFolder.rfind(L'\\')), L"", m_savedFolder},
        {"a folder chosen before", nested, apps, L"", nested},
        {"on a drive's root", L"C:\\Velmora", L"C:\\", L"", L"C:\\Velmora"},
        {"a chosen folder named as the product", nested, apps, nested, nested + L"\\Velmora"},
    };
    std::wstring start, answer;
    m_frame->GetCustomPage().SetFolderPicker([&](HWND, const std::wstring& from) {
        start = from;
        // An empty answer returns the folder the picker opened on, as pressing OK without moving
        // would.
        return answer.empty() ? from : answer;
    });
    Click(L"customBtn");
    // Each row sets the install folder first, so the picker's start comes from that row alone. For
    // the nested row the install folder is apps plus the product name, and the picker opens on
    // apps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CInstallOptions::Instance().SetInstallFolder(c.install);
        answer = c.chosen;
        Click(L"modifyBtn");
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(CInstallOptions::Instance().GetInstallFolder(), c.result);
        EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), c.result.c_str());
    }
    ::RemoveDirectoryW(nested.c_str());
    ::RemoveDirectoryW(apps.c_str());
}

TEST_F(MainFrame, AFileChosenInThePickerIsNoInstallFolder)
{
    // A real file, so the picker hands back a path that exists but is not a folder.
    const std::wstring file = m_dataFolder + L"\\readme.txt";
    std::ofstream(file.c_str()) << "not a folder";
    m_frame->GetCustomPage().SetFolderPicker([&](HWND, const std::wstring&) { return file; });
    Click(L"customBtn");
    // The refusal box is answered OK. Afterwards both the label and the option must still show the
    // saved folder.
    CTimerScript script(apptest::ClickInMsgBox(L"okBtn"));
    Click(L"modifyBtn");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), m_savedFolder.c_str());
    EXPECT_EQ(CInstallOptions::Instance().GetInstallFolder(), m_savedFolder);
    ::DeleteFileW(file.c_str());
}

// Folders of 200, 259, 260 and 300 characters and a file, as the picker hands them over: only
// what the full setup can take whole is taken; the rest is refused in the program's own box.
TEST_F(MainFrame, AChosenFolderIsTakenWholeOrRefusedWithAMessage)
{
    // The process id in the base keeps parallel runs from sharing folders on C:.
    const std::wstring base = L"C:\\zv-long-" + std::to_wstring(::GetCurrentProcessId());
    std::vector<std::wstring> made;
    // A folder of exactly length characters below base, made level by level.
    const auto makeFolder = [&](size_t length) {
        std::wstring path = base + L"-" + std::to_wstring(length);
        ::CreateDirectoryW(path.c_str(), nullptr);
        made.push_back(path);
        // Each level adds a separator and at most 100 characters, and room keeps one character for
        // that separator, so the loop stops exactly at length. If the first folder were 20
        // characters long, length 200 adds 101 to reach 121, then 79 to reach 200.
        while (path.size() < length) {
            const size_t room = length - path.size() - 1;
            path += L"\\" + std::wstring(std::min<size_t>(room, 100), L'd');
            ::CreateDirectoryW(path.c_str(), nullptr);
            made.push_back(path);
        }
        return path;
    };
    // The file row shows that a path which exists but is not a folder is refused as well.
    const std::wstring file = m_dataFolder + L"\\chosen.txt";
    std::ofstream(file.c_str()) << "not a folder";
    const struct {
        std::wstring chosen;
        const wchar_t* refusal; // the box's title, or null when the folder is taken
    } cases[] = {
        {makeFolder(200), nullptr},
        {makeFolder(259), L"路径过长！"},
        {makeFolder(260), L"路径过长！"},
        {makeFolder(300), L"路径过长！"},
        {file, L"路径无效！"},
        {base + L"-missing", L"路径无效！"},
        {CdromTestFolder(), L"无法写入！"},
    };
    // The picker returns whatever chosen holds, so each row sets it just before its click.
    std::wstring chosen;
    m_frame->GetCustomPage().SetFolderPicker([&](HWND, const std::wstring&) { return chosen; });
    Click(L"customBtn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        // Guards the table itself: every chosen path exists except the one built with -missing.
        ASSERT_EQ(::GetFileAttributesW(c.chosen.c_str()) != INVALID_FILE_ATTRIBUTES, c.chosen != base + L"-missing");
        const std::wstring before = CInstallOptions::Instance().GetInstallFolder();
        chosen = c.chosen;
        CUIString title, message;
        bool oneButton = false;
        // Besides the title and message, the step notes whether the box hides its cancel button,
        // which is what the one-button check below requires.
        CTimerScript script(NoteBoxAndAnswerOk(title, message, [&] {
            CControlUI* cancel = apptest::ManagerOf(apptest::FindMsgBox())->FindControl(L"cancelBtn");
            oneButton = cancel != nullptr && !cancel->IsVisible();
        }));
        Click(L"modifyBtn");
        // The pause gives a box time to appear. For a taken folder, the script must still be
        // undone because no box opened.
        apptest::Pump(100);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(script.IsDone()) << "a box over a usable folder";
            // A taken folder has the product folder name appended, exactly as in the picker tests
            // above.
            EXPECT_EQ(CInstallOptions::Instance().GetInstallFolder(), c.chosen + L"\\Velmora");
            EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), (c.chosen + L"\\Velmora").c_str());
            continue;
        }
        ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000))
            << "refused without a word";
        EXPECT_STREQ(title, c.refusal);
        EXPECT_FALSE(message.IsEmpty());
        EXPECT_TRUE(oneButton);
        EXPECT_EQ(CInstallOptions::Instance().GetInstallFolder(), before) << "the previous folder was not kept";
        EXPECT_STREQ(m_pm->FindControl(L"pathLab")->GetText(), before.c_str());
    }
    ::DeleteFileW(file.c_str());
    // Folders are removed in reverse order of creation, innermost first, because RemoveDirectoryW
    // removes only empty folders.
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ::RemoveDirectoryW(it->c_str());
}

TEST_F(MainFrame, TheDesktopShortcutBoxDecidesTheHandOffFlag)
{
    Click(L"customBtn");
    // Clearing the desktop option changes the process-wide flag at once. MakeHandOffParameters
    // turns that flag into -dsc=false, as the next check shows.
    Click(L"desktopShortCutOpt");
    EXPECT_FALSE(CInstallOptions::Instance().IsDesktopShortcut());
    EXPECT_EQ(MakeHandOffParameters(L"C:\\V", CInstallOptions::Instance().IsDesktopShortcut()),
              L"-instdir=C:\\V -dsc=false");
    Click(L"desktopShortCutOpt");
    EXPECT_TRUE(CInstallOptions::Instance().IsDesktopShortcut());

    // installBtn1 installs from the custom page and, like the first page's button, leads to page 2
    // and one download start.
    Click(L"installBtn1");
    EXPECT_EQ(m_frame->GetCurrentPage(), 2);
    EXPECT_EQ(m_downloader.starts, 1);
}

TEST_F(MainFrame, TheTaskbarBoxLeavesItsFlagAlone)
{
    Click(L"customBtn");
    // Read as an option control, since the test drives it in code rather than by a click.
    auto* taskbar = static_cast<COptionUI*>(m_pm->FindControl(L"addtaskbarOpt"));
    ASSERT_NE(taskbar, nullptr);
    taskbar->Selected(false, true); // hidden in the skin, so not clickable
    apptest::Pump(30);
    // Neither flag moves after the deselection, so this option does not write the taskbar flag.
    EXPECT_TRUE(CInstallOptions::Instance().IsTaskbar());
    EXPECT_TRUE(CInstallOptions::Instance().IsDesktopShortcut());
}

TEST_F(MainFrame, ProgressShowsWholePercentages)
{
    CZVInstallPage2 page(*m_pm); // works on the frame's own controls
    page.Init();
    // Whole percentages truncate: 99.7 shows and sets 99, not 100.
    page.SetProgress(99.7);
    EXPECT_STREQ(ProgressText(), Percent(99).c_str());
    EXPECT_EQ(BarValue(), 99);
    page.SetProgress(42.0);
    EXPECT_STREQ(ProgressText(), Percent(42).c_str());
    EXPECT_EQ(BarValue(), 42);
}

// --- install request ---

TEST_F(MainFrame, TheInstallRequestPreparesAppIniAndOneTargetFile)
{
    StartDownload();
    // The URL handed to the factory is exactly GetDownloadUrl's.
    EXPECT_EQ(m_url, GetDownloadUrl());
    // Downloaded where only administrators write, not in the user's data folder: a folder of
    // this run's own, directly in the common application-data folder.
    const std::wstring common = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    // The folder is the target with its last component removed.
    const std::wstring folder = m_target.substr(0, m_target.find_last_of(L'\\'));
    ASSERT_GT(folder.size(), common.size() + 1);
    EXPECT_EQ(folder.substr(0, common.size() + 1), common + L"\\");
    EXPECT_TRUE(IsDownloadFolderName(folder.substr(common.size() + 1))) << folder.c_str();
    EXPECT_TRUE(IsAdminOnlyFolder(folder));
    // The file name is 32 characters plus .exe, so the target is the folder, one separator, 32
    // characters and 4 more.
    ASSERT_EQ(m_target.size(), folder.size() + 1 + 32 + 4);
    EXPECT_EQ(m_target.substr(m_target.size() - 4), L".exe");
    EXPECT_EQ(m_frame->GetTargetPath(), m_target);

    // The request writes the install section of APP.ini in the data folder: the channel, and
    // active set to 0.
    const CAppIni ini(m_dataFolder);
    EXPECT_EQ(ini.ReadInstallValue(L"channel"), L"darozeved");
    EXPECT_EQ(ini.ReadInstallValue(L"active"), L"0");

    // A second request keeps downloader and file, leaves the channel and resets "active".
    ASSERT_TRUE(ini.WriteInstallValue(L"channel", L"store"));
    ASSERT_TRUE(ini.WriteInstallValue(L"active", L"1"));
    // Raising the page event again makes the second request. m_made staying at 1 shows that the
    // frame reuses the downloader it already has.
    m_frame->OnEvent(64, 2, 0);
    EXPECT_EQ(m_made, 1);
    EXPECT_EQ(m_downloader.starts, 2);
    EXPECT_EQ(m_frame->GetTargetPath(), m_target);
    EXPECT_EQ(ini.ReadInstallValue(L"channel"), L"store");
    EXPECT_EQ(ini.ReadInstallValue(L"active"), L"0");
}

TEST_F(MainFrame, AnAppIniThatCannotBeResetIsAPathFailureAndNoDownload)
{
    // An earlier run's "active" that cannot be reset would pass for the full setup's answer.
    const CAppIni ini(m_dataFolder);
    ASSERT_TRUE(ini.WriteInstallValue(L"active", L"1"));
    // Held open without sharing, as another program may hold it.
    struct HeldFile {
        // Opened with share mode 0, so every write to APP.ini fails until Release closes the
        // handle. The destructor closes it if a failed assertion ends the test first.
        HANDLE h;
        ~HeldFile() { Release(); }
        void Release()
        {
            if (h != INVALID_HANDLE_VALUE)
                ::CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
        }
    } held{::CreateFileW(ini.GetPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)};
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);
    CUIString title, message;
    CTimerScript script(NoteBoxAndAnswerOk(title, message));
    Click(L"installBtn");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    // Released before the next request so APP.ini is writable again.
    held.Release();
    EXPECT_EQ(m_downloader.starts, 0) << "downloaded with a stale handshake";
    EXPECT_STREQ(title, L"安装失败！");
    EXPECT_NE(std::wstring(message.GetData()).find(L"路径"), std::wstring::npos) << "not told it is the path";
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    // KillTimer returning FALSE shows that no poll timer was running. It would also have stopped
    // one that was.
    EXPECT_FALSE(::KillTimer(m_window, kZvPollTimer));

    StartDownload(); // writable again: the next request goes ahead
    EXPECT_EQ(ini.ReadInstallValue(L"active"), L"0");
}

TEST_F(MainFrame, ProgressReportsMoveTheBarOneStepEachUpToSeventy)
{
    StartDownload();
    // After 1001, each 1002 moves the bar one step whatever its value: ten give 10, and a hundred
    // more stop at 70.
    ReportFromWorker(1001, 1);
    ReportFromWorker(1002, 0.5, 10);
    apptest::Pump(50);
    EXPECT_STREQ(ProgressText(), Percent(10).c_str());
    EXPECT_EQ(BarValue(), 10);
    ReportFromWorker(1002, 0.9, 100);
    apptest::Pump(50);
    EXPECT_EQ(m_frame->GetProgress(), 70);
    EXPECT_STREQ(ProgressText(), Percent(70).c_str());
    EXPECT_EQ(BarValue(), 70);
}

TEST_F(MainFrame, DoneHandsOffAndThePollClimbsToNinetyNine)
{
    StartDownload();
    // Status 1003 leads to the hand-off. The starter runs with the target while the downloader
    // still holds it, and the hold is released only afterwards.
    ReportFromWorker(1003, 0);
    ASSERT_TRUE(apptest::PumpUntil([this] { return !m_started.empty(); }, 1000));
    EXPECT_EQ(m_started, (std::vector<std::wstring>{m_target}));
    EXPECT_EQ(m_releasesAtStart, (std::vector<int>{0})) << "the file was let go before it started";
    EXPECT_EQ(m_downloader.releases, 1);
    // The poll timer runs on the frame's own window.
    EXPECT_TRUE(apptest::PumpUntil([this] { return m_frame->GetProgress() > 71; }, 2000));

    // Forty ticks climb to 99 and five more leave it there, so the poll alone never reaches 100 or
    // leaves page 2.
    Tick(kZvPollTimer, 40);
    EXPECT_STREQ(ProgressText(), Percent(99).c_str());
    EXPECT_EQ(BarValue(), 99);
    Tick(kZvPollTimer, 5);
    EXPECT_STREQ(ProgressText(), Percent(99).c_str());
    EXPECT_EQ(m_frame->GetCurrentPage(), 2);
}

TEST_F(MainFrame, AnActiveSetupShowsTheFinishPageAndClosesTheWindow)
{
    StartDownload();
    ReportFromWorker(1003, 0);
    ASSERT_TRUE(apptest::PumpUntil([this] { return !m_started.empty(); }, 1000));
    // Writing active=1 plays the full setup's side of the handshake, and the next poll tick reads
    // it.
    ASSERT_TRUE(CAppIni(m_dataFolder).WriteInstallValue(L"active", L"1"));

    // A single tick moves to 100 % and the finish page, stops the poll timer and arms the close
    // timer.
    Tick(kZvPollTimer);
    EXPECT_STREQ(ProgressText(), Percent(100).c_str());
    EXPECT_EQ(BarValue(), 100);
    EXPECT_EQ(m_frame->GetCurrentPage(), 3);
    EXPECT_FALSE(::KillTimer(m_window, kZvPollTimer)); // the poll has stopped
    // KillTimer also disarms the close timer, so the tick below is the only one the window gets.
    EXPECT_TRUE(::KillTimer(m_window, kZvCloseTimer)); // and the close is armed

    Tick(kZvCloseTimer); // the close timer's tick, without its three seconds
    EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 1000));
}

TEST_F(MainFrame, OnTheFinishPageBothButtonsCloseWithoutAsking)
{
    for (LPCWSTR button : {L"completeBtn", L"closebtn3"}) {
        // Each button needs a fresh frame, so the fixture's TearDown and SetUp are run by hand.
        TearDown();
        SetUp();
        // Event 64 with argument 3 selects the finish page directly, without any download.
        m_frame->OnEvent(64, 3, 0);
        Click(button);
        EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 1000)) << button;
        EXPECT_EQ(apptest::FindMsgBox(), nullptr);
    }
}

TEST_F(MainFrame, EveryPageMinimisesTheWindow)
{
    // Each page has its own minimise button, indexed by page number. The window is restored first
    // so that IsIconic reflects this click alone.
    const LPCWSTR buttons[] = {L"minbtn", L"minbtn1", L"minbtn2", L"minbtn3"};
    for (int page = 0; page < 4; ++page) {
        ::ShowWindow(m_window, SW_RESTORE);
        SelectPageQuietly(page);
        Click(buttons[page]);
        EXPECT_TRUE(::IsIconic(m_window)) << buttons[page];
    }
}

// --- DPI ---

namespace {

SIZE SizeOf(HWND hwnd)
{
    // Outer window rectangle, non-client area included, as the size checks expect.
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void SendDpiChange(HWND hwnd, int dpi)
{
    // The suggested rectangle is the window's current one, so only the scale changes. Both halves
    // of wParam carry the same DPI, as the message gives for x and y.
    RECT suggested = {};
    ::GetWindowRect(hwnd, &suggested);
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

void ChangeDpi(HWND hwnd, int dpi)
{
    SendDpiChange(hwnd, dpi);
    // The pump lets whatever the frame posted while handling the change run before the caller
    // measures.
    apptest::Pump(50);
}

} // namespace

// 250 % makes the frame wider than the screen, which clamps it; back at 100 % it is the skin's
// size again, with the install button inside it; so after a change while minimised.
TEST_F(MainFrame, ADpiChangeThereAndBackEndsAtTheSkinsSize)
{
    // 240 DPI is 250 % of 96. The second row makes the first change while the window is minimised
    // and restores it before the change back.
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "shown");
        if (minimised)
            ::ShowWindow(m_window, SW_MINIMIZE);
        ChangeDpi(m_window, 240);
        if (minimised)
            ::ShowWindow(m_window, SW_RESTORE);
        apptest::Pump(50);
        ChangeDpi(m_window, 96);
        const SIZE size = SizeOf(m_window);
        // At 96 DPI the frame measures 700 by 420, whichever row ran.
        EXPECT_EQ(size.cx, 700);
        EXPECT_EQ(size.cy, 420);
        ASSERT_TRUE(apptest::PumpUntil([this] { return Laid(L"installBtn"); }, 2000));
        const RECT button = m_pm->FindControl(L"installBtn")->GetPos();
        // The install button must end inside the window once the scale is back at 100 %.
        EXPECT_LE(button.right, size.cx);
        EXPECT_LE(button.bottom, size.cy);
    }
    // The close box: the same there and back while it is open.
    StartDownload();
    // The size of the close question, noted from inside the question's own loop.
    SIZE box = {};
    CTimerScript script([&] {
        HWND hwnd = apptest::FindMsgBox();
        CPaintManagerUI* pm = apptest::ManagerOf(hwnd);
        if (pm == nullptr || pm->FindControl(L"okBtn") == nullptr)
            return false;
        // The box's own modal loop runs this step: no pumping of another here.
        SendDpiChange(hwnd, 240);
        SendDpiChange(hwnd, 96);
        box = SizeOf(hwnd);
        return apptest::PostClick(*pm, L"cancelBtn");
    });
    Click(L"closebtn2");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone(); }, 5000));
    // At 96 DPI the question measures 417 by 212, the same as before the two changes.
    EXPECT_EQ(box.cx, 417);
    EXPECT_EQ(box.cy, 212);
}

// A box opened after a change is built at the window's scale then, not the start-up one: the
// close question over a 250 % window, then over the window back at 100 %.
TEST_F(MainFrame, ABoxOpenedAfterAChangeTakesTheWindowsScale)
{
    StartDownload();
    struct Row {
        int dpi;
        SIZE box;
    };
    // At 240 DPI the box is 2.5 times larger: 417 × 2.5 = 1042.5, which becomes 1043, and 212 ×
    // 2.5 = 530.
    for (const Row& row : {Row{240, {1043, 530}}, Row{96, {417, 212}}}) {
        SCOPED_TRACE(row.dpi);
        ChangeDpi(m_window, row.dpi);
        SIZE box = {};
        CTimerScript script([&] {
            const HWND hwnd = apptest::FindMsgBox();
            CPaintManagerUI* pm = apptest::ManagerOf(hwnd);
            if (pm == nullptr || pm->FindControl(L"okBtn") == nullptr)
                return false;
            box = SizeOf(hwnd);
            return apptest::PostClick(*pm, L"cancelBtn");
        });
        // Waits for closebtn2 after the change has laid the page out again, then posts the click
        // and pumps until the script and the box are both finished.
        ASSERT_TRUE(apptest::PumpUntil([this] { return Laid(L"closebtn2"); }, 2000));
        ASSERT_TRUE(apptest::PostClick(*m_pm, L"closebtn2"));
        ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 5000));
        EXPECT_EQ(box.cx, row.box.cx);
        EXPECT_EQ(box.cy, row.box.cy);
    }
}

// --- failures and closing ---

TEST_F(MainFrame, AFailedDownloadOffersTheWayBackToTheStartPage)
{
    StartDownload();
    // Five progress steps put the bar at 5 before the failure, so its reset to 0 is visible.
    ReportFromWorker(1002, 0.2, 5);
    CUIString title, message;
    int layers = 0;
    // Child count of the content root before the box. While the box is up, the root must hold
    // exactly one more child.
    const int before = static_cast<IContainerUI*>(m_pm->GetContentRoot()->GetInterface(L"IContainer"))->GetCount();
    CTimerScript script(NoteBoxAndAnswerOk(title, message, [&] {
        layers = static_cast<IContainerUI*>(m_pm->GetContentRoot()->GetInterface(L"IContainer"))->GetCount();
    }));
    ReportFromWorker(1004, -2146697208.0); // INET_E_DOWNLOAD_FAILURE
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_STREQ(title, L"下载失败！");
    EXPECT_STREQ(message, L"请检查网络");
    EXPECT_EQ(layers, before + 1);
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    // OK leads back to the start page with the bar at 0.
    EXPECT_EQ(BarValue(), 0);

    // A second StartDownload shows that the failure left the frame ready for a new request.
    StartDownload(); // and a second attempt starts again
}

TEST_F(MainFrame, CancellingTheFailureBoxStaysOnTheProgressPage)
{
    StartDownload();
    ReportFromWorker(1002, 0.2, 5);
    CTimerScript script(apptest::ClickInMsgBox(L"cancelBtn"));
    // Cancel keeps page 2, yet the bar and label still drop to 0.
    ReportFromWorker(1004, 1);
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_EQ(m_frame->GetCurrentPage(), 2);
    EXPECT_EQ(BarValue(), 0);
    EXPECT_STREQ(ProgressText(), Percent(0).c_str());
}

TEST_F(MainFrame, ASetupThatCannotStartIsReportedAsAFailure)
{
    // The starter reports failure, so the hand-off must still release the file, start no poll and
    // return to page 0 after the box.
    m_setupStarts = false;
    StartDownload();
    CTimerScript script(apptest::ClickInMsgBox(L"okBtn"));
    ReportFromWorker(1003, 0);
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_downloader.releases, 1) << "held after a start that failed: a new run could not write it";
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    EXPECT_FALSE(::KillTimer(m_window, kZvPollTimer)); // no poll for a setup that never ran
}

TEST_F(MainFrame, ADownloadThatCannotStartIsReportedAsAFailure)
{
    // Start returns false; once the failure box is answered, the frame stays on the first page.
    m_downloader.startResult = false;
    CTimerScript script(apptest::ClickInMsgBox(L"okBtn"));
    Click(L"installBtn");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_EQ(m_downloader.starts, 1);
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
}

// --- what the install request refuses and clears ---

// The path-failure box, answered: its title and message.
struct AnsweredBox {
    // Filled by NoteBoxAndAnswerOk and read after the box is gone.
    CUIString title;
    CUIString message;
};

TEST_F(MainFrame, AnAppIniHardLinkedToAnotherFileIsAPathFailureAndThatFileUnchanged)
{
    const std::wstring other = m_dataFolder + L"\\other-file.txt";
    // The other file holds an active=1 section, so any write through the link would change its
    // bytes.
    std::ofstream(other.c_str(), std::ios::binary) << "[Install]\r\nactive=1\r\n";
    // APP.ini becomes a hard link to that file. The bytes are read back after the refusal and must
    // be unchanged.
    ASSERT_TRUE(::CreateHardLinkW((m_dataFolder + L"\\APP.ini").c_str(), other.c_str(), nullptr));
    AnsweredBox box;
    CTimerScript script(NoteBoxAndAnswerOk(box.title, box.message));
    Click(L"installBtn");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_EQ(m_downloader.starts, 0) << "downloaded after writing through the link";
    EXPECT_STREQ(box.title, L"安装失败！");
    std::ifstream in(other.c_str(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    EXPECT_EQ(content, "[Install]\r\nactive=1\r\n");
    ::DeleteFileW((m_dataFolder + L"\\APP.ini").c_str());
    ::DeleteFileW(other.c_str());
}

TEST_F(MainFrame, AnInstallRequestRemovesOlderDownloadsNothingUses)
{
    // Two earlier runs' folders: one nothing uses, one a running setup works from.
    const std::wstring common = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    std::wstring unusedFolder;
    std::wstring runningFolder;
    {
        // Each folder is made with its own hold object, and both objects go out of scope at the
        // end of this block, before any file is written.
        CPlainPathHold first;
        CPlainPathHold second;
        unusedFolder = MakeDownloadFolderIn(common, first);
        runningFolder = MakeDownloadFolderIn(common, second);
        // As their runs recorded them: nothing else is looked for.
        EXPECT_TRUE(RecordDownloadFolder(MachineDownloadFolderRecord(), unusedFolder));
        EXPECT_TRUE(RecordDownloadFolder(MachineDownloadFolderRecord(), runningFolder));
    }
    ASSERT_FALSE(unusedFolder.empty());
    ASSERT_FALSE(runningFolder.empty());
    // Two targets in the running folder, one held open and one not, so only the held one can
    // survive the clean-up.
    const std::wstring unused = MakeDownloadTarget(unusedFolder);
    const std::wstring running = MakeDownloadTarget(runningFolder);
    const std::wstring left = MakeDownloadTarget(runningFolder);
    for (const std::wstring& file : {unused, running, left})
        std::ofstream(file.c_str()) << "MZ";
    // Opened with FILE_SHARE_READ only, so deleting this file fails while the handle is open.
    HANDLE held = ::CreateFileW(running.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    StartDownload();
    // The unused folder is gone entirely, while the held target keeps its folder alive.
    EXPECT_EQ(::GetFileAttributesW(unusedFolder.c_str()), INVALID_FILE_ATTRIBUTES) << "an old folder stays";
    EXPECT_NE(::GetFileAttributesW(running.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(::GetFileAttributesW(left.c_str()), INVALID_FILE_ATTRIBUTES) << "an old download stays";
    ::CloseHandle(held);

    // The next request clears what the previous one left, its own target included, in the
    // run's own folder, which stays.
    std::ofstream(m_target.c_str()) << "MZ";
    // A file that is not a download, placed in the run's own folder to show that clearing is
    // limited to downloads.
    const std::wstring other = m_target.substr(0, m_target.find_last_of(L'\\')) + L"\\notes.txt";
    std::ofstream(other.c_str()) << "notes";
    // The second request clears the old target but reuses the downloader, so m_made stays 1.
    m_frame->OnEvent(64, 2, 0);
    EXPECT_EQ(::GetFileAttributesW(m_target.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(::GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES) << "not a download";
    EXPECT_EQ(m_made, 1);
    ::DeleteFileW(other.c_str());
    ::DeleteFileW(running.c_str());
    ::RemoveDirectoryW(runningFolder.c_str());
}

// The common application-data folder named where nothing can be made: the download folder's
// box, not the data folder's, and nothing downloaded.
TEST_F(MainFrame, ADownloadFolderThatCannotBeMadeStopsTheInstallInABoxNamingIt)
{
    const std::wstring unmakeable = m_dataFolder + L"\\APP.ini\\ProgramData"; // below a file
    // APP.ini is created as a file, so no folder can ever be made below it.
    std::ofstream((m_dataFolder + L"\\APP.ini").c_str()) << "";
    // Swaps the Common AppData value under a machine key and restores it on destruction. The old
    // value and type are read first, and RRF_NOEXPAND keeps an expandable string unexpanded so it
    // is written back as it was. A value that did not exist beforehand is deleted again.
    struct ShellValue {
        std::wstring key;
        std::wstring old;
        DWORD type = REG_SZ;
        bool had = false;
        ShellValue(const wchar_t* k, const std::wstring& value) : key(k)
        {
            wchar_t buffer[MAX_PATH] = {};
            // RegGetValueW takes and returns the size in bytes, so the buffer's sizeof is passed
            // rather than its element count.
            DWORD size = sizeof(buffer);
            had = ::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Common AppData", RRF_RT_ANY | RRF_NOEXPAND,
                                 &type, buffer, &size) == ERROR_SUCCESS;
            old = buffer;
            Set(value, REG_SZ);
        }
        ~ShellValue()
        {
            if (had)
                Set(old, type);
            else
                ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Common AppData");
        }
        // The byte count includes the terminating null, as a REG_SZ value needs.
        void Set(const std::wstring& value, DWORD valueType) const
        {
            ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"Common AppData", valueType, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        }
    };
    // Both keys that hold the value are pointed at the unmakeable path. The constructors run in
    // order and the destructors in reverse order.
    const ShellValue user(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", unmakeable);
    const ShellValue shell(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", unmakeable);
    ASSERT_NE(GetSpecialFolder(CSIDL_COMMON_APPDATA), L"C:\\ProgramData") << "the value is not read";

    CUIString title, message;
    CTimerScript script(NoteBoxAndAnswerOk(title, message));
    Click(L"installBtn");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    // m_made at 0 shows the factory was never asked, so the failure comes before any downloader
    // exists.
    EXPECT_EQ(m_made, 0);
    EXPECT_EQ(m_downloader.starts, 0);
    EXPECT_STREQ(title, L"安装失败！");
    // The message must name the download folder and must not name the data folder.
    const std::wstring said = message.GetData();
    EXPECT_NE(said.find(L"下载文件夹"), std::wstring::npos) << "not told it is the download folder";
    EXPECT_EQ(said.find(L"数据文件夹"), std::wstring::npos) << "blames the data folder";
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
}

TEST_F(MainFrame, ADownloadItsNameNoLongerReachesIsNeverStarted)
{
    m_downloader.heldAt = false; // the folder was made a link to another one meanwhile
    StartDownload();
    AnsweredBox box;
    CTimerScript script(NoteBoxAndAnswerOk(box.title, box.message));
    // On the done status, IsDownloadAt answers false. The frame must then not start the setup,
    // must release the file and must report a failure.
    ReportFromWorker(1003, 0);
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_TRUE(m_started.empty()) << "started whatever the name reaches now";
    EXPECT_STREQ(box.title, L"安装失败！");
    EXPECT_EQ(m_downloader.releases, 1);
    EXPECT_EQ(m_frame->GetCurrentPage(), 0);
    EXPECT_FALSE(::KillTimer(m_window, kZvPollTimer));
}

TEST_F(MainFrame, AConfirmedCloseDiscardsTheDownload)
{
    StartDownload();
    // The done status arrives under the question and the close is then confirmed.
    const UnderTheQuestion seen = AskToCloseWhile([this] { ReportFromWorker(1003, 0); }, L"okBtn");
    ASSERT_TRUE(seen.asked);
    EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 3000));
    EXPECT_TRUE(m_started.empty());
    // At least one discard means the close threw away the downloaded file.
    EXPECT_GE(m_downloader.discards, 1) << "the checked file stays behind";
}

TEST_F(MainFrame, CloseAsksFirstAndCancelKeepsTheDownloadRunning)
{
    StartDownload();
    {
        // The braces end this script before the second one is made, so only one answers a box at a
        // time.
        CTimerScript script(apptest::ClickInMsgBox(L"cancelBtn"));
        Click(L"closebtn2");
        ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    }
    apptest::Pump(30);
    EXPECT_TRUE(::IsWindow(m_window));
    ReportFromWorker(1002, 0.5, 3); // the download goes on
    apptest::Pump(30);
    // Three steps after the cancelled question show that the download still moves the bar.
    EXPECT_EQ(BarValue(), 3);

    CTimerScript script(apptest::ClickInMsgBox(L"okBtn"));
    Click(L"closebtn2");
    EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 3000));
    ReportFromWorker(1002, 0.6); // a late status finds no window and goes nowhere
    apptest::Pump(30);
}

TEST_F(MainFrame, TheFinishTimerWaitsForAnOpenBoxToBeAnswered)
{
    // The page event starts a download, so closebtn2 asks before closing.
    m_frame->OnEvent(64, 2, 0);
    int ticks = 0;
    bool openAfterTick = false;
    CTimerScript script([&] {
        const HWND box = apptest::FindMsgBox();
        if (box == nullptr)
            return false;
        if (++ticks == 1) {
            ::SendMessageW(m_window, WM_TIMER, kZvCloseTimer, 0); // the finish timer fires under the box
            return false;
        }
        if (ticks < 4)
            return false;
        // Four calls in, both windows still exist: the close timer's tick did nothing while the
        // box was up.
        openAfterTick = ::IsWindow(m_window) && ::IsWindow(box);
        return apptest::PostClick(*apptest::ManagerOf(box), L"cancelBtn");
    });
    Click(L"closebtn2");
    ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000));
    apptest::Pump(30);
    EXPECT_TRUE(openAfterTick);
    EXPECT_TRUE(::IsWindow(m_window));

    Tick(kZvCloseTimer); // the next tick, with the box answered
    EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 1000));
}

// --- what arrives while a box is open ---

TEST_F(MainFrame, ADownloadEndingUnderTheCloseQuestionIsHandedOverOnlyAfterCancel)
{
    StartDownload();
    ReportFromWorker(1002, 0.2, 5);
    // The done status arrives while the question is up and is held there.
    const UnderTheQuestion seen = AskToCloseWhile([this] { ReportFromWorker(1003, 0); }, L"cancelBtn");
    ASSERT_TRUE(seen.asked);
    EXPECT_FALSE(seen.started) << "the setup was started behind the question";
    EXPECT_EQ(seen.page, 2);
    // A progress of 5 under the question shows that the done status, which would raise it to at
    // least 70, was held.
    EXPECT_EQ(seen.progress, 5);

    // Cancelled: the held hand-off runs at once, as if the download had just ended.
    EXPECT_EQ(m_started, (std::vector<std::wstring>{m_target}));
    EXPECT_GE(m_frame->GetProgress(), 70);
    EXPECT_TRUE(apptest::PumpUntil([this] { return m_frame->GetProgress() > 71; }, 2000)) << "no poll";
    EXPECT_TRUE(::IsWindow(m_window));
}

TEST_F(MainFrame, ADownloadEndingUnderAConfirmedCloseStartsNothing)
{
    StartDownload();
    const UnderTheQuestion seen = AskToCloseWhile([this] { ReportFromWorker(1003, 0); }, L"okBtn");
    ASSERT_TRUE(seen.asked);
    EXPECT_FALSE(seen.started);
    EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 3000));
    EXPECT_TRUE(m_started.empty()) << "the setup was started after the close was confirmed";
}

// A status the worker posted in the instant between the confirmation and the close it posts
// lands in front of that close: it is handled with the close confirmed and the window alive.
class StatusBeforeTheClose {
public:
    // Only one watcher exists at a time, because the static pointer is the hook's only way back to
    // this object.
    StatusBeforeTheClose(HWND frame, int code) : m_frame(frame), m_code(code)
    {
        s_self = this;
        // A WH_GETMESSAGE hook on this thread sees each message as GetMessage or PeekMessage hands
        // it out.
        m_hook = ::SetWindowsHookExW(WH_GETMESSAGE, &StatusBeforeTheClose::Hook, nullptr, ::GetCurrentThreadId());
    }
    ~StatusBeforeTheClose()
    {
        ::UnhookWindowsHookEx(m_hook);
        s_self = nullptr;
    }
    bool Sent() const { return m_sent; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM removal, LPARAM data)
    {
        const MSG* msg = reinterpret_cast<const MSG*>(data);
        StatusBeforeTheClose* self = s_self;
        // Fires once, and only when WM_CLOSE for the frame is being removed from the queue. It
        // sends the status synchronously, so the frame handles it before that close.
        if (code == HC_ACTION && removal == PM_REMOVE && self && !self->m_sent && msg->hwnd == self->m_frame &&
            msg->message == WM_CLOSE) {
            self->m_sent = true;
            ::SendMessageW(self->m_frame, WM_ZVDOWNLOADSTATUS, static_cast<WPARAM>(self->m_code),
                           PackDownloadStatusValue(self->m_code, 0));
        }
        // CallNextHookEx lets the WM_CLOSE through unchanged.
        return ::CallNextHookEx(nullptr, code, removal, data);
    }

    static inline StatusBeforeTheClose* s_self = nullptr;
    HWND m_frame;
    int m_code;
    HHOOK m_hook = nullptr;
    bool m_sent = false;
};

TEST_F(MainFrame, StatusesArrivingRightAfterAConfirmedCloseStartNothing)
{
    // Done and restart must both do nothing after confirmation: no setup start and no second
    // download start.
    for (const int code : {kDownloadDone, kDownloadRestart}) {
        SCOPED_TRACE(code);
        TearDown();
        SetUp();
        // m_started is cleared because the member survives the fixture's TearDown and SetUp. For
        // the same reason the download starts are compared with the count taken after
        // StartDownload.
        m_started.clear();
        StartDownload();
        const int starts = m_downloader.starts;
        StatusBeforeTheClose late(m_window, code);
        // Nothing arrives under the question itself, because the hook supplies the status later.
        const UnderTheQuestion seen = AskToCloseWhile([] {}, L"okBtn");
        ASSERT_TRUE(seen.asked);
        EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 3000));
        ASSERT_TRUE(late.Sent()) << "the close was never posted";
        EXPECT_TRUE(m_started.empty()) << "the setup was started after the close was confirmed";
        EXPECT_EQ(m_downloader.starts, starts) << "the download was started again after the close was confirmed";
    }
}

// The folder refusal is a box like any other: what arrived under it runs once it is answered.
TEST_F(MainFrame, WhatArrivedUnderTheFolderRefusalRunsOnceItIsAnswered)
{
    const std::wstring file = m_dataFolder + L"\\not-a-folder.txt";
    std::ofstream(file.c_str()) << "not a folder";
    for (const int code : {kDownloadDone, kDownloadFailed}) {
        SCOPED_TRACE(code);
        TearDown();
        SetUp();
        // The picker returns a file, so modifyBtn opens the refusal box.
        m_frame->GetCustomPage().SetFolderPicker([&](HWND, const std::wstring&) { return file; });
        m_started.clear();
        StartDownload();
        // Shows the custom page without touching the running download, so modifyBtn can be clicked
        // while the download is still live.
        SelectPageQuietly(1);
        // The script moves from waiting, to a status reported under the refusal, to an answered
        // refusal.
        enum { kWaiting, kArrived, kAnswered } state = kWaiting;
        bool startedUnderTheBox = false;
        CUIString failure;
        CTimerScript script([&] {
            CPaintManagerUI* box = apptest::ManagerOf(apptest::FindMsgBox());
            if (box == nullptr)
                return false;
            const CUIString title = box->FindControl(L"zv_txt_title")->GetText();
            if (title == L"路径无效！" && state == kWaiting) {
                ReportFromWorker(code, code == kDownloadFailed ? 1 : 0); // handled by the box's own loop
                state = kArrived;
            } else if (title == L"路径无效！" && state == kArrived) {
                // Notes whether the setup ran under the refusal before answering it.
                startedUnderTheBox = !m_started.empty();
                state = kAnswered;
                apptest::PostClick(*box, L"okBtn");
                // For done the script ends here. For a failure it keeps going, to answer the
                // failure box that opens after this one.
                return code == kDownloadDone;
            } else if (title != L"路径无效！" && state == kAnswered) {
                // The first box after the refusal must be the held download failure.
                failure = title;
                return apptest::PostClick(*box, L"okBtn");
            }
            return false;
        });
        Click(L"modifyBtn");
        ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && apptest::FindMsgBox() == nullptr; }, 3000))
            << "state " << state;
        apptest::Pump(30);
        EXPECT_FALSE(startedUnderTheBox) << "the setup was started behind the refusal";
        if (code == kDownloadDone)
            EXPECT_EQ(m_started, (std::vector<std::wstring>{m_target})) << "the held hand-off never ran";
        else
            EXPECT_STREQ(failure, L"下载失败！") << "the held failure was never shown";
    }
    ::DeleteFileW(file.c_str());
}

// The other order: the setup was started, and reports itself active while the question is up.
TEST_F(MainFrame, TheFinishPageWaitsForTheCloseQuestionsAnswer)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        TearDown();
        SetUp();
        StartDownload();
        ReportFromWorker(1003, 0);
        ASSERT_TRUE(apptest::PumpUntil([this] { return !m_started.empty(); }, 1000));
        ::KillTimer(m_window, kZvPollTimer); // ticks come from the test only
        ASSERT_TRUE(CAppIni(m_dataFolder).WriteInstallValue(L"active", L"1"));
        const UnderTheQuestion seen =
            AskToCloseWhile([this] { Tick(kZvPollTimer, 3); }, confirm ? L"okBtn" : L"cancelBtn");
        ASSERT_TRUE(seen.asked);
        EXPECT_EQ(seen.page, 2) << "the page moved on under the question";
        EXPECT_LT(seen.progress, 100);
        if (confirm) {
            EXPECT_TRUE(apptest::PumpUntil([this] { return !::IsWindow(m_window); }, 3000));
            continue;
        }
        EXPECT_FALSE(::KillTimer(m_window, kZvCloseTimer)) << "the close was armed under the question";
        // The first tick after the answer moves to the finish page and arms the close timer.
        Tick(kZvPollTimer); // the tick after the answer moves on
        EXPECT_EQ(m_frame->GetCurrentPage(), 3);
        EXPECT_TRUE(::KillTimer(m_window, kZvCloseTimer));
    }
}

TEST_F(MainFrame, AWindowClosedUnderItsBoxOutlivesTheHandlerThatOpenedIt)
{
    // The close comes from outside (the taskbar, another program) while a box is up; the
    // handler that opened the box returns into the frame afterwards. Freed memory is poisoned.
    for (const bool question : {false, true}) {
        TearDown();
        SetUp();
        StartDownload();
        // Counts access violations for as long as it lives, through the close and the pump after
        // it.
        AccessViolationWatch violations;
        CTimerScript script([this] {
            if (apptest::FindMsgBox() == nullptr)
                return false;
            ::SendMessageW(m_window, WM_CLOSE, 0, 0);
            return true;
        });
        // One row opens the close question; the other raises the failure box with a 1004 status.
        if (question)
            Click(L"closebtn2");
        else
            ReportFromWorker(1004, 1);
        ASSERT_TRUE(apptest::PumpUntil([&] { return script.IsDone() && !::IsWindow(m_window); }, 3000));
        apptest::Pump(50);
        EXPECT_EQ(violations.Count(), 0) << (question ? "under the close question" : "under the failure box");
        EXPECT_EQ(apptest::FindMsgBox(), nullptr);
    }
}

TEST_F(MainFrame, TheRealDownloadersWorkerReachesTheFrameThroughItsWindow)
{
    // A whole program signed with the key named here, as the downloader takes nothing else:
    // the stand-in full setup, signed by the build (Wine maps the Unix root to Z:).
    const std::wstring source = m_dataFolder + L"\\package-source.bin";
    // The build supplies a path with forward slashes; the prefix and the replacement turn it into
    // a Windows path.
    std::wstring signedProgram = L"Z:" ZV_TEST_SIGNED_PROGRAM;
    std::replace(signedProgram.begin(), signedProgram.end(), L'/', L'\\');
    ASSERT_TRUE(::CopyFileW(signedProgram.c_str(), source.c_str(), FALSE));
    WIN32_FILE_ATTRIBUTE_DATA sourceData = {};
    ASSERT_TRUE(::GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &sourceData));
    std::unique_ptr<CDownloader> real;
    DWORD reportingThread = 0;
    m_frame->SetDownloaderFactory([&](DownloadStatusCallback report, const std::wstring&, const std::wstring& target) {
        m_target = target;
        // Notes the thread the statuses come from, then hands them on as the frame asked.
        auto spy = [&reportingThread, report](int code, double value) {
            reportingThread = ::GetCurrentThreadId();
            report(code, value);
        };
        std::wstring url = L"file:///" + source;
        for (wchar_t& c : url)
            c = c == L'\\' ? L'/' : c;
        // The real downloader gets the spy as its callback and the signer keys parsed from
        // ZV_TEST_SIGNER. The unique_ptr keeps it alive while the frame uses the raw pointer.
        real = std::make_unique<CWinDownloader>(spy, url, target, ZvTrust::ParseSignerKeys(L"" ZV_TEST_SIGNER));
        return real.get();
    });
    Click(L"installBtn");
    ASSERT_TRUE(apptest::PumpUntil([this] { return !m_started.empty(); }, 5000));
    // The statuses must come from a thread other than this test's UI thread.
    EXPECT_NE(reportingThread, ::GetCurrentThreadId());
    EXPECT_EQ(m_started, (std::vector<std::wstring>{m_target}));
    EXPECT_GE(m_frame->GetProgress(), 70);
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(::GetFileAttributesExW(m_target.c_str(), GetFileExInfoStandard, &data));
    // Only the low part of the size is compared, which is enough for the copied program.
    EXPECT_EQ(data.nFileSizeLow, sourceData.nFileSizeLow);

    ::DestroyWindow(m_window);
    real.reset(); // the run has ended: nothing to wait for
    ::DeleteFileW(m_target.c_str());
    ::DeleteFileW(source.c_str());
}

// Packing turns a code and a value into a message parameter, and unpacking needs the same code.
// Every case, the large negative failure value included, must come back within 1e-6.
TEST(DownloadStatusValue, SurvivesTheTripThroughAMessage)
{
    struct Case {
        int code;
        double value;
    };
    for (const Case& c : {Case{1001, 1}, Case{1002, 0.123456}, Case{1002, 1}, Case{1003, 0},
                          Case{1004, -2146697208.0}, Case{1004, 1}}) {
        EXPECT_NEAR(UnpackDownloadStatusValue(c.code, PackDownloadStatusValue(c.code, c.value)), c.value, 1e-6)
            << c.code;
    }
}

// --- start-up order ---

namespace {

// The frame to match as owner, and the last window found for it.
struct ShadowSearch {
    HWND owner;
    HWND found;
};

// Matches windows of the shadow's class that the frame owns. Returning TRUE keeps the enumeration
// going, so the last match is the one kept.
BOOL CALLBACK FindShadowOf(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<ShadowSearch*>(param);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::GetWindow(window, GW_OWNER) == search->owner && std::wstring(name) == L"HaldenShadowWnd")
        search->found = window;
    return TRUE;
}

// Searches only the windows of the calling thread and returns null when none matches.
HWND ShadowOf(HWND frame)
{
    ShadowSearch search{frame, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShadowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

// The first frame waits for nothing it does not show: the icon, the drop shadow and the custom
// page's background come after it, once, and the shadow is shown beside the visible frame.
TEST(MainFrameStartUp, TheIconAndTheShadowFollowTheFirstFrame)
{
    auto* frame = ShowZVWindow<ZVMainFrame>(nullptr, nullptr, false, kZvWindowCaption, nullptr, nullptr,
                                            kZvWindowStyle, kZvWindowExStyle, 1, 0);
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->GetHandle();
    // Created and shown, not yet painted: the first paint is only posted.
    EXPECT_EQ(ShadowOf(window), nullptr);
    // No big icon yet: WM_GETICON gives 0 until the frame sets one.
    EXPECT_EQ(::SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    // Pumping lets the posted first paint run, and the shadow, icon and background follow it.
    ASSERT_TRUE(apptest::PumpUntil([&] { return ShadowOf(window) != nullptr; }, 5000));
    const HWND shadow = ShadowOf(window);
    EXPECT_TRUE(::IsWindowVisible(shadow));
    EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
    // The custom page's background is decoded by then, before the page is ever shown.
    EXPECT_EQ(frame->GetCurrentPage(), 0);
    // The background image is already in the paint manager while page 0 is still shown.
    EXPECT_NE(frame->GetPaintManager().FindImage(L"page1_bg.png"), nullptr);
    // Later paints make no second shadow.
    ::InvalidateRect(window, nullptr, FALSE);
    apptest::Pump(100);
    EXPECT_EQ(ShadowOf(window), shadow);
    ::DestroyWindow(window);
    // The short pump lets the destroyed frame's posted messages drain before the next test.
    apptest::Pump(10);
}
