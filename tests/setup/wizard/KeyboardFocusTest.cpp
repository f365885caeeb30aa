// The setup program's windows by keyboard alone, at 100 % and at the large scales: where the
// focus starts on each page, and that each tab stop of the pages and boxes looks different while
// it holds the focus and as before once it lost it.
#include "AppTestSupport.h"
#include "TestFolder.h"
#include "download/Downloader.h"
#include "util/FontMonitor.h"
#include "wizard/SkinPackage.h"
#include "wizard/ZVMainFrame.h"
#include "wizard/ZVMsgBox.h"
#include "wizard/ZVWhiteMsgBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/ControlUI.h"
#include "layout/TabLayoutUI.h"
#include "manager/DpiHelper.h"
#include "render/UIRender.h"

using namespace ZvUI;
using apptest::CTimerScript;

namespace {

constexpr int kDpis[] = {96, 216, 240, 288};

// The pages' tab stops; the first is where the focus starts on the page.
const std::vector<std::vector<std::wstring>> kPageStops = {
    {L"installBtn", L"minbtn", L"closebtn", L"protocalOpt", L"zv_btn_protocal", L"customBtn"},
    {L"installBtn1", L"gobackbtn", L"minbtn1", L"closebtn1", L"modifyBtn", L"desktopShortCutOpt"},
    {L"minbtn2", L"closebtn2"},
    {L"completeBtn", L"minbtn3", L"closebtn3"},
};
const std::vector<std::wstring> kBoxStops = {L"closebtn", L"okBtn", L"cancelBtn"};

// A look a user can find: this many pixels, each changed by at least kClearChange in one of its
// colours.
constexpr int kMinChangedPixels = 30;
constexpr int kClearChange = 96;

class CDpiScope {
public:
    explicit CDpiScope(int dpi) { CPaintManagerUI::SetGlobalDpi(dpi); }
    ~CDpiScope() { CPaintManagerUI::SetGlobalDpi(96); }
    CDpiScope(const CDpiScope&) = delete;
    CDpiScope& operator=(const CDpiScope&) = delete;
};

// Other tests move the real pointer over the screen: its moves would make a control hot, and a
// hot look hides the focused one. Only the move to (-1, -1) that clears the hover gets through,
// and it is handled before the constructor returns: posted, it could come after the first look.
class CPointerAway : public IMessageFilterUI {
public:
    explicit CPointerAway(CPaintManagerUI& pm) : m_pm(pm)
    {
        m_pm.AddMessageFilter(this);
        ::SendMessageW(m_pm.GetWindowHandle(), WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
    }
    ~CPointerAway() { m_pm.RemoveMessageFilter(this); }
    CPointerAway(const CPointerAway&) = delete;
    CPointerAway& operator=(const CPointerAway&) = delete;

    LRESULT MessageHandler(UINT msg, WPARAM, LPARAM lParam, bool& handled) override
    {
        if ((msg == WM_MOUSEMOVE && lParam != static_cast<LPARAM>(-1)) || msg == WM_MOUSEHOVER)
            handled = true;
        return 0;
    }

private:
    CPaintManagerUI& m_pm;
};

// A key pressed and released, as the keyboard sends it.
void PostKey(HWND window, WPARAM key)
{
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(window, WM_KEYDOWN, key, scan | 1);
    ::PostMessageW(window, WM_KEYUP, key, scan | 0xC0000001);
}

// What the window draws over the control's place, pixel by pixel.
std::vector<DWORD> Look(CPaintManagerUI& pm, CControlUI& control)
{
    std::vector<DWORD> pixels;
    HBITMAP bitmap = CUIRender::GenerateBitmap(&pm, pm.GetRoot(), control.GetPos());
    DIBSECTION dib = {};
    if (bitmap != nullptr && ::GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits != nullptr) {
        const auto* bits = static_cast<const DWORD*>(dib.dsBm.bmBits);
        pixels.assign(bits, bits + static_cast<size_t>(dib.dsBm.bmWidth) * std::abs(dib.dsBm.bmHeight));
    }
    if (bitmap != nullptr)
        ::DeleteObject(bitmap);
    return pixels;
}

// Pixels that differ by at least least in one colour (1: any change); -1 for other sizes.
int Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int least = 1)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int change = 0;
        for (int shift = 0; shift < 24; shift += 8)
            change = std::max(change, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                               static_cast<int>((b[i] >> shift) & 0xFF)));
        count += change >= least ? 1 : 0;
    }
    return count;
}

std::string Narrow(LPCWSTR text)
{
    std::string out;
    for (const wchar_t* p = text; *p != 0; ++p)
        out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

CUIString FocusName(CPaintManagerUI& pm)
{
    return pm.GetFocus() != nullptr ? pm.GetFocus()->GetName() : CUIString(L"(none)");
}

// Presses Tab once per stop and notes, for each control that took the focus, how many of its
// pixels changed, and for each that lost it, whether it looks as before. Step() does one stage
// and returns false until the walk is over, so that a modal loop can run in between.
class CTabWalk {
public:
    struct Seen {
        CUIString name;
        int changed = 0;
    };

    CTabWalk(CPaintManagerUI& pm, std::vector<std::wstring> stops) : m_pm(pm), m_stops(std::move(stops)) {}

    bool Step()
    {
        if (m_pm.IsUpdateNeeded() || m_pm.GetFocus() == nullptr || m_failed)
            return m_failed;
        if (m_presses == 0 && m_awaiting == nullptr)
            m_first = FocusName(m_pm);
        if (m_awaiting != nullptr) {
            if (m_pm.GetFocus() == m_awaiting && ++m_waits < 50)
                return false;
            Note(m_awaiting);
            m_awaiting = nullptr;
        }
        if (m_presses == static_cast<int>(m_stops.size()))
            return true;
        // Every stop that does not hold the focus, as it looks without it.
        for (const std::wstring& name : m_stops) {
            CControlUI* control = m_pm.FindControl(name.c_str());
            if (control == nullptr) {
                m_failed = true;
                ADD_FAILURE() << "no control " << Narrow(name.c_str());
                return true;
            }
            if (control != m_pm.GetFocus())
                m_plain[name] = Look(m_pm, *control);
        }
        m_awaiting = m_pm.GetFocus();
        m_waits = 0;
        ++m_presses;
        PostKey(m_pm.GetWindowHandle(), VK_TAB);
        return false;
    }

    [[nodiscard]] const CUIString& First() const { return m_first; }
    [[nodiscard]] const std::vector<Seen>& Taken() const { return m_taken; }
    // Names of stops that kept a changed look after the focus left them.
    [[nodiscard]] const std::vector<std::string>& Stuck() const { return m_stuck; }

private:
    void Note(CControlUI* left)
    {
        CControlUI* now = m_pm.GetFocus();
        Seen seen;
        seen.name = FocusName(m_pm);
        const auto plain = now != nullptr ? m_plain.find(now->GetName().GetData()) : m_plain.end();
        seen.changed = plain != m_plain.end() ? Differing(plain->second, Look(m_pm, *now), kClearChange) : -1;
        m_taken.push_back(seen);
        const auto before = m_plain.find(left->GetName().GetData());
        if (left != now && before != m_plain.end() && Differing(before->second, Look(m_pm, *left)) != 0)
            m_stuck.push_back(Narrow(left->GetName().GetData()));
    }

    CPaintManagerUI& m_pm;
    std::vector<std::wstring> m_stops;
    std::map<std::wstring, std::vector<DWORD>> m_plain;
    CControlUI* m_awaiting = nullptr;
    int m_presses = 0;
    int m_waits = 0;
    bool m_failed = false;
    CUIString m_first;
    std::vector<Seen> m_taken;
    std::vector<std::string> m_stuck;
};

// Every stop of the list took the focus once and showed it.
void ExpectEachStopShown(const CTabWalk& walk, const std::vector<std::wstring>& stops, const std::string& where)
{
    std::vector<std::wstring> missing = stops;
    for (const CTabWalk::Seen& seen : walk.Taken()) {
        EXPECT_GE(seen.changed, kMinChangedPixels)
            << where << ": " << Narrow(seen.name.GetData()) << " took the focus and " << seen.changed
            << " of its pixels changed clearly";
        missing.erase(std::remove(missing.begin(), missing.end(), std::wstring(seen.name.GetData())), missing.end());
    }
    for (const std::wstring& name : missing)
        ADD_FAILURE() << where << ": Tab never reached " << Narrow(name.c_str());
    for (const std::string& name : walk.Stuck())
        ADD_FAILURE() << where << ": " << name << " still looks focused after the focus left it";
}

class NoDownload : public CDownloader {
public:
    bool Start() override
    {
        ++starts;
        return true;
    }
    int starts = 0;
};

// The main frame at one scale, shown and laid out, with the pointer kept away.
class CFrameAt {
public:
    explicit CFrameAt(int dpi) : m_dpi(dpi)
    {
        m_frame = ShowZVWindow<ZVMainFrame>(nullptr, nullptr, false, kZvWindowCaption, nullptr, nullptr,
                                            kZvWindowStyle, kZvWindowExStyle, 1, 0);
        if (m_frame == nullptr)
            return;
        m_window = m_frame->GetHandle();
        m_frame->SetDownloaderFactory(
            [this](DownloadStatusCallback, const std::wstring&, const std::wstring&) { return &m_downloader; });
        m_frame->SetSetupStarter([](const std::wstring&) { return false; });
        m_pointer = std::make_unique<CPointerAway>(Pm());
        // The frame at 300 % (2100 x 1260) is larger than the test screen (1600 x 1200), which
        // would clip it to the work area and cut the bottom-right controls off; the screens it
        // is made for hold it whole.
        const SIZE whole = Pm().GetInitialSize();
        Pm().SetMaxInfo(Pm().GetDpiHelper()->Unscale(whole.cx), Pm().GetDpiHelper()->Unscale(whole.cy));
        ::SetWindowPos(m_window, nullptr, 0, 0, whole.cx, whole.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ~CFrameAt()
    {
        m_pointer.reset();
        if (::IsWindow(m_window))
            ::DestroyWindow(m_window);
        apptest::Pump(10);
    }
    CFrameAt(const CFrameAt&) = delete;
    CFrameAt& operator=(const CFrameAt&) = delete;

    [[nodiscard]] bool Ready() const { return m_frame != nullptr; }
    CPaintManagerUI& Pm() { return m_frame->GetPaintManager(); }
    [[nodiscard]] HWND Window() const { return m_window; }
    [[nodiscard]] ZVMainFrame& Frame() { return *m_frame; }
    [[nodiscard]] int Starts() const { return m_downloader.starts; }
    void LetThePointerIn() { m_pointer.reset(); }

    // Shows the page without the install request that page 2 would start, and waits until it
    // is laid out and its focus is placed.
    bool ShowPage(int page)
    {
        static_cast<CTabLayoutUI*>(Pm().FindControl(L"tabInstall"))->SelectItem(page);
        const auto placed = [&] {
            return !Pm().IsUpdateNeeded() && Pm().GetFocus() != nullptr && Pm().GetFocus()->IsVisible();
        };
        return apptest::PumpUntil(placed, 3000);
    }

private:
    const CInstallLeftovers m_leftovers; // of the install a row starts, once the frame is gone
    CDpiScope m_dpi;
    ZVMainFrame* m_frame = nullptr;
    HWND m_window = nullptr;
    NoDownload m_downloader;
    std::unique_ptr<CPointerAway> m_pointer;
};

// Rests the pointer on the control until the hover message, then takes it straight off the
// window, as a user does with a quick flick. The control's hot look, or nothing when it never
// became the hover control.
std::vector<DWORD> RestAndLeave(CPaintManagerUI& pm, CControlUI& control)
{
    const HWND window = pm.GetWindowHandle();
    const RECT at = control.GetPos();
    const POINT mid = {(at.left + at.right) / 2, (at.top + at.bottom) / 2};
    // The real pointer stays away: the move the system makes of a warp onto the control could
    // come after the leave and make it hot again.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 2, ::GetSystemMetrics(SM_CYSCREEN) - 2);
    apptest::PumpUntil([] { return ::GetQueueStatus(QS_ALLINPUT) == 0; }, 2000);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(mid.x, mid.y));
    if (pm.GetHoverControl() != &control)
        return {};
    std::vector<DWORD> hot = Look(pm, control);
    ::SendMessageW(window, WM_MOUSEHOVER, 0, MAKELPARAM(mid.x, mid.y));
    ::PostMessageW(window, WM_MOUSELEAVE, 0, 0);
    apptest::PumpUntil([&] { return pm.GetHoverControl() == nullptr; }, 2000);
    return hot;
}

// After RestAndLeave: the control looks as it did before the pointer came, and Tab onto it
// shows its focused look, not the hot one.
void ExpectLeftAndFocusShown(CPaintManagerUI& pm, CControlUI& control, const std::vector<DWORD>& plain,
                             const std::vector<DWORD>& hot, const std::string& where)
{
    ASSERT_FALSE(hot.empty()) << where << ": the pointer never made it the hover control";
    ASSERT_GT(Differing(plain, hot), 0) << where << ": no hot look to tell apart";
    EXPECT_EQ(pm.GetHoverControl(), nullptr) << where;
    EXPECT_EQ(Differing(plain, Look(pm, control)), 0) << where << ": the hot look stayed after the pointer left";
    PostKey(pm.GetWindowHandle(), VK_TAB);
    ASSERT_TRUE(apptest::PumpUntil([&] { return pm.GetFocus() == &control && !pm.IsUpdateNeeded(); }, 3000))
        << where << ": Tab did not reach it";
    const std::vector<DWORD> focused = Look(pm, control);
    EXPECT_GE(Differing(plain, focused, kClearChange), kMinChangedPixels) << where << ": no focused look";
    EXPECT_GT(Differing(hot, focused), 0) << where << ": Tab showed the hot look";
}

std::string At(int dpi)
{
    return std::to_string((dpi * 100 + 48) / 96) + " %";
}

// Runs a box modally (show) while a walk goes through its stops, then cancels it; the walk, or
// null when the box never came.
std::unique_ptr<CTabWalk> WalkTheBox(LPCWSTR boxClass, const std::function<int()>& show)
{
    std::unique_ptr<CTabWalk> walk;
    std::unique_ptr<CPointerAway> pointer;
    bool walked = false;
    CTimerScript script([&] {
        const HWND box = apptest::FindBox(boxClass);
        CPaintManagerUI* pm = box != nullptr ? apptest::ManagerOf(box) : nullptr;
        if (pm == nullptr || (!walk && pm->IsUpdateNeeded()))
            return false;
        if (!walk) {
            // The pointer an earlier test left where the box opens: the box saw it come in
            // before anything kept it away.
            if (CControlUI* under = pm->FindControl(L"okBtn")) {
                const RECT at = under->GetPos();
                ::SendMessageW(box, WM_MOUSEMOVE, 0, MAKELPARAM((at.left + at.right) / 2, (at.top + at.bottom) / 2));
            }
            pointer = std::make_unique<CPointerAway>(*pm);
            walk = std::make_unique<CTabWalk>(*pm, kBoxStops);
        }
        if (!walked) {
            walked = walk->Step();
            return false;
        }
        pointer.reset();
        return apptest::PostClick(*pm, L"cancelBtn");
    });
    EXPECT_EQ(show(), 2);
    return walk;
}

} // namespace

// Return on the opened window presses the focused control: today's first tab stop was the
// minimise button, and the window vanished under a user who meant "立即安装".
TEST(KeyboardFocus, ReturnOnTheOpenedWindowStartsTheInstall)
{
    for (const int dpi : {96, 288}) {
        CFrameAt frame(dpi);
        ASSERT_TRUE(frame.Ready());
        ASSERT_TRUE(apptest::PumpUntil([&] { return frame.Pm().GetFocus() != nullptr; }, 3000)) << At(dpi);
        PostKey(frame.Window(), VK_RETURN);
        apptest::PumpUntil([&] { return frame.Frame().GetCurrentPage() == 2 || ::IsIconic(frame.Window()); }, 2000);
        EXPECT_FALSE(::IsIconic(frame.Window())) << At(dpi) << ": Return on " << Narrow(FocusName(frame.Pm()).GetData());
        EXPECT_EQ(frame.Frame().GetCurrentPage(), 2) << At(dpi);
        EXPECT_EQ(frame.Starts(), 1) << At(dpi);
    }
}

TEST(KeyboardFocus, EachPageStartsOnItsMainActionOrItsFirstCaptionButton)
{
    CFrameAt frame(96);
    ASSERT_TRUE(frame.Ready());
    for (int page = 0; page < static_cast<int>(kPageStops.size()); ++page) {
        ASSERT_TRUE(frame.ShowPage(page)) << "page " << page;
        EXPECT_STREQ(FocusName(frame.Pm()), kPageStops[page].front().c_str()) << "page " << page;
    }
}

TEST(KeyboardFocus, TabShowsTheFocusOnEveryStopOfEveryPage)
{
    for (const int dpi : kDpis) {
        CFrameAt frame(dpi);
        ASSERT_TRUE(frame.Ready());
        ASSERT_EQ(frame.Pm().GetDpiHelper()->GetScale(), (dpi * 100 + 48) / 96);
        for (int page = 0; page < static_cast<int>(kPageStops.size()); ++page) {
            const std::string where = At(dpi) + ", page " + std::to_string(page);
            ASSERT_TRUE(frame.ShowPage(page)) << where;
            CTabWalk walk(frame.Pm(), kPageStops[page]);
            ASSERT_TRUE(apptest::PumpUntil([&] { return walk.Step(); }, 20000)) << where;
            ExpectEachStopShown(walk, kPageStops[page], where);
        }
    }
}

TEST(KeyboardFocus, TabShowsTheFocusOnEveryButtonOfTheMessageBox)
{
    for (const int dpi : kDpis) {
        CDpiScope scale(dpi);
        const auto walk = WalkTheBox(L"zvmsgbox", [] {
            return ShowZVMsgBox(nullptr, kZvWindowCaption, L"确定关闭？", L"关闭后将中断安装流程", L"确定", L"取消",
                                nullptr, kZvWindowStyle, kZvWindowExStyle, true);
        });
        ASSERT_NE(walk, nullptr) << At(dpi);
        // Return on the box as it opens answers with its harmless close button.
        EXPECT_STREQ(walk->First(), L"closebtn") << At(dpi);
        ExpectEachStopShown(*walk, kBoxStops, At(dpi) + ", message box");
    }
}

TEST(KeyboardFocus, TabShowsTheFocusOnEveryButtonOfTheWhiteMessageBox)
{
    // The white box's skin is an archive of its own; the program's comes back afterwards.
    CPaintManagerUI::SetResourceArchive(L"", false);
    ASSERT_TRUE(ZVCore::LoadSkinResource());
    for (const int dpi : kDpis) {
        CDpiScope scale(dpi);
        const auto walk = WalkTheBox(L"zvwhitemsgbox", [] {
            return ShowZVWhiteMsgBox(nullptr, kZvWindowCaption, L"提示", L"白色提示框的内容", L"确定", L"取消",
                                     nullptr, kZvWindowStyle, kZvWindowExStyle, true, 0);
        });
        ASSERT_NE(walk, nullptr) << At(dpi);
        EXPECT_STREQ(walk->First(), L"closebtn") << At(dpi);
        ExpectEachStopShown(*walk, kBoxStops, At(dpi) + ", white message box");
    }
    CPaintManagerUI::SetResourceArchive(L"", false);
    ASSERT_TRUE(LoadSkinPackage());
}

// A button rested on and left straight off the window loses its hot look, and Tab onto it then
// shows the focus: the failure box and the start page showed the hot look instead.
TEST(KeyboardFocus, AButtonRestedOnAndLeftShowsTheFocusOnTab)
{
    {
        CFrameAt frame(96);
        ASSERT_TRUE(frame.Ready());
        ASSERT_TRUE(frame.ShowPage(0));
        // The stop after the one the page starts on.
        ASSERT_STREQ(FocusName(frame.Pm()), kPageStops[0][0].c_str());
        CControlUI* next = frame.Pm().FindControl(kPageStops[0][1].c_str());
        ASSERT_NE(next, nullptr);
        const std::vector<DWORD> plain = Look(frame.Pm(), *next);
        frame.LetThePointerIn();
        const std::vector<DWORD> hot = RestAndLeave(frame.Pm(), *next);
        ExpectLeftAndFocusShown(frame.Pm(), *next, plain, hot, "start page");
    }

    // The checks pump messages, and so run this timer again: it waits for them.
    enum class Stage { Waiting, Checking, Checked } stage = Stage::Waiting;
    CTimerScript script([&] {
        const HWND box = apptest::FindBox(L"zvmsgbox");
        CPaintManagerUI* pm = box != nullptr ? apptest::ManagerOf(box) : nullptr;
        if (pm == nullptr || pm->IsUpdateNeeded() || pm->GetFocus() == nullptr || stage == Stage::Checking)
            return false;
        if (stage == Stage::Waiting) {
            stage = Stage::Checking;
            // The box starts on its close button; OK comes next.
            CControlUI* ok = pm->FindControl(kBoxStops[1].c_str());
            if (ok == nullptr || pm->GetFocus()->GetName() != kBoxStops[0].c_str()) {
                ADD_FAILURE() << "failure box: no OK button after the close button";
                stage = Stage::Checked;
                return false;
            }
            // Away from the box first: it opened wherever the pointer was.
            ::SendMessageW(box, WM_MOUSEMOVE, 0, static_cast<LPARAM>(-1));
            const std::vector<DWORD> plain = Look(*pm, *ok);
            const std::vector<DWORD> hot = RestAndLeave(*pm, *ok);
            ExpectLeftAndFocusShown(*pm, *ok, plain, hot, "failure box");
            stage = Stage::Checked;
            return false;
        }
        return apptest::PostClick(*pm, L"cancelBtn");
    });
    EXPECT_EQ(ShowZVMsgBox(nullptr, kZvWindowCaption, L"下载失败", L"请检查网络后重试", L"重试", L"取消", nullptr,
                           kZvWindowStyle, kZvWindowExStyle, true),
              2);
    EXPECT_EQ(stage, Stage::Checked);
}
