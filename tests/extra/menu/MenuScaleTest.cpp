// Menus on screens of 100, 225, 250 and 300 %, each run in a process started at that DPI and
// driven with real input: text scaled once, the skin's look at every level, menus longer than
// the screen, three levels by keys alone, and a live DPI change with three levels open.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "../../support/BmpFile.h"
#include "../../support/RealInput.h"
#include "../../support/ScaledChild.h"
#include "MenuCommandLog.h"
#include "PopupHost.h"
#include "control/ScrollBarUI.h"
#include "manager/DpiHelper.h"
#include "menu/MenuElementUI.h"
#include "menu/MenuUI.h"
#include "menu/MenuWnd.h"

using namespace ZvUI;

namespace {

// Skin of the owner window that every menu here is opened for: a 300 by 200 window holding one
// white layout.
constexpr wchar_t kHostSkin[] = L"<Window size=\"300,200\"><VerticalLayout bkcolor=\"#FFFFFFFF\"/></Window>";

// Colours are written as 0xRRGGBB, the order BoxOf compares in. The arrow colour appears nowhere
// else in the skin, so every pixel of it found in a row belongs to the expand arrow.
constexpr DWORD kArrowRgb = 0x0000FF;
// The same colour as the "SubMenu" class default's bkcolor in ThreeLevels, so BoxOf can find that
// background in a level's window.
constexpr DWORD kSubMenuRgb = 0x20A040;
constexpr int kArrowSide = 8;

// Three levels as a skin writes them: icons, check items, a separator, a disabled row, and the
// look of every sub-menu and the expand arrow as class defaults of the menu's own layout.
std::wstring ThreeLevels()
{
    // Each lambda returns one colour for every pixel, so the arrow and the icon are solid squares.
    // The arrow's side, kArrowSide, is the size the arrow checks scale from.
    const std::wstring arrow = WriteBmp(L"zv_menu_arrow.bmp", kArrowSide, kArrowSide, [](int, int) { return kArrowRgb; });
    const std::wstring icon = WriteBmp(L"zv_menu_icon.bmp", 16, 16, [](int, int) { return 0x30C030; });
    return L"<Window>"
           L"<Default name=\"SubMenu\" value=\"bkcolor=&quot;#FF20A040&quot; bordersize=&quot;1&quot; "
           L"bordercolor=&quot;#FF404040&quot; itemtextpadding=&quot;30,0,0,0&quot; "
           L"itemselectedbkcolor=&quot;#FFC1E3FF&quot;\"/>"
           L"<Default name=\"ExplandIcon\" value=\"file='" + arrow + L"'\"/>"
           L"<Menu bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FF404040\" itemtextpadding=\"30,0,0,0\" "
           L"itemselectedbkcolor=\"#FFC1E3FF\">"
           L"<MenuElement name=\"open\" text=\"Open a document\" icon=\"file='" + icon + L"'\"/>"
           L"<MenuElement name=\"recent\" text=\"Recent\" expland=\"true\">"
           L"  <MenuElement name=\"files\" text=\"Files\" expland=\"true\">"
           L"    <MenuElement name=\"a.pdf\" text=\"a.pdf\" userdata=\"path-a\"/>"
           L"    <MenuElement name=\"b.pdf\" text=\"b.pdf\"/>"
           L"  </MenuElement>"
           L"  <MenuElement name=\"clear\" text=\"Clear the list\"/>"
           L"</MenuElement>"
           L"<MenuElement linetype=\"true\"/>"
           L"<MenuElement name=\"wrap\" text=\"Wrap lines\" checkitem=\"true\" ischeck=\"true\" icon=\"file='" + icon + L"'\"/>"
           L"<MenuElement name=\"off\" text=\"Disabled\" enabled=\"false\"/>"
           L"<MenuElement name=\"quit\" text=\"Quit\"/>"
           L"</Menu></Window>";
}

// With nested set, the rows sit under one "long" row, so they show in a sub-menu opened from it;
// otherwise they are the root's own rows. Each row is named "r" plus its index, so the last is "r"
// + (rows - 1).
std::wstring LongMenu(bool nested, int rows)
{
    std::wstring layout = L"<Window><Menu bkcolor=\"#FFFFFFFF\" itemselectedbkcolor=\"#FFC1E3FF\">";
    if (nested)
        layout += L"<MenuElement name=\"long\" text=\"Long\">";
    for (int i = 0; i < rows; ++i)
        layout += L"<MenuElement name=\"r" + std::to_wstring(i) + L"\" text=\"Row " + std::to_wstring(i) + L"\"/>";
    if (nested)
        layout += L"</MenuElement>";
    return layout + L"</Menu></Window>";
}

// Counts the observer's receivers that are menu windows with a live window handle. A menu still
// registered after its window went away is not counted.
int OpenMenus()
{
    int count = 0;
    MenuObserverImpl& observer = GetMenuObserver();
    for (int i = 0; i < observer.GetReceiverCount(); ++i) {
        auto* menu = dynamic_cast<CMenuWnd*>(observer.GetReceiver(i));
        count += menu != nullptr && ::IsWindow(menu->GetHandle()) ? 1 : 0;
    }
    return count;
}

// Reads the LOGFONT behind the manager's default font. A negative lfHeight is a character height,
// so results compare with the stock font's lfHeight as they are, sign included.
LONG FontHeight(CPaintManagerUI& pm)
{
    LOGFONTW lf = {};
    ::GetObjectW(pm.GetDefaultFontInfo()->handle, sizeof(lf), &lf);
    return lf.lfHeight;
}

RECT WindowRect(CMenuWnd* menu)
{
    RECT rc = {};
    ::GetWindowRect(menu->GetHandle(), &rc);
    return rc;
}

// The control's position in its own window's client coordinates, mapped to the screen; both
// corners are mapped as two points.
RECT OnScreen(const CControlUI* control)
{
    RECT rc = control->GetPos();
    ::MapWindowPoints(control->GetManager()->GetWindowHandle(), HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

POINT CentreOnScreen(const CControlUI* control)
{
    const RECT rc = OnScreen(control);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The box around the pixels of one colour inside rc (client coordinates of the window).
RECT BoxOf(HWND window, const RECT& rc, DWORD rgb)
{
    // Starts inverted, so the first matching pixel sets all four edges; right and bottom are
    // exclusive (x + 1, y + 1).
    RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    PrintClient(window, [&](HDC dc, int, int) {
        for (int y = rc.top; y < rc.bottom; ++y) {
            for (int x = rc.left; x < rc.right; ++x) {
                const COLORREF c = ::GetPixel(dc, x, y);
                // GetPixel answers 0x00BBGGRR; swapping red and blue puts it in the 0xRRGGBB order
                // of the constants.
                if (RGB(GetBValue(c), GetGValue(c), GetRValue(c)) != rgb)
                    continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    });
    // With no pixel of the colour, the box is empty, so widths computed from it are 0 and the size
    // checks fail rather than read LONG_MAX.
    return box.left == LONG_MAX ? RECT{0, 0, 0, 0} : box;
}

// One process per screen DPI; the cases below run in each.
class MenuAtScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dpi() answers 0 outside the child processes that RunInAProcessStartedAtEach starts, and
        // each case is then skipped.
        screen = scaled_child::Dpi();
        if (screen == 0)
            GTEST_SKIP() << "runs in the child processes only";
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
        // The host is created at the screen's DPI, and its window proc is hooked so that commands
        // posted to it are logged. The log is cleared because it is shared by every case.
        host = std::make_unique<PopupHost>(kHostSkin, RECT{0, 0, 300, 200}, screen);
        LogMenuCommands(host->Handle());
        ReceivedCommands().clear();
        ParkPointer();
    }
    // Away from every window, so that no row is hot unless a case points at it.
    static void ParkPointer()
    {
        const RECT work = WorkArea();
        real_input::MoveTo(POINT{work.right - 1, work.bottom - 1});
    }
    // When SetUp skipped, there is no host and nothing to close.
    void TearDown() override
    {
        if (host == nullptr)
            return;
        // Every menu is closed and its messages run before the check states are cleared. The
        // observer's pointer to the check table is then dropped, since that table is a fixture
        // member that goes with the fixture.
        GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseAll, nullptr});
        PumpMessages();
        ClearMenuCheckStates();
        GetMenuObserver().SetCheckStateMap(nullptr);
        host.reset();
    }
    // The percentage is rounded first and the value second, both by MulDiv. At 240 DPI:
    // MulDiv(240, 100, 96) = 250, so Scale(30) = 75. At 216 DPI: 225 %, so Scale(30) = MulDiv(30,
    // 225, 100) = 68 (67.5 rounded up).
    int Scale(int value, int dpi = 0) const { return ::MulDiv(value, ::MulDiv(dpi != 0 ? dpi : screen, 100, 96), 100); }
    // The system's GUI text size at dpi: the stock font's, brought from the screen's DPI.
    LONG TextHeightAt(int dpi) const { return -Scale(::MulDiv(-stock.lfHeight, 96, screen), dpi); }
    CMenuWnd* OpenRoot(const std::wstring& layout, POINT at = POINT{60, 60})
    {
        // Each root gets the fixture's check table. Settle lets the new window show and take its
        // first messages before a case reads its layout.
        CMenuWnd* menu = CMenuWnd::CreateMenu(nullptr, layout.c_str(), at, &host->Manager(), &checks);
        real_input::Settle();
        return menu;
    }
    static CMenuElementUI* Row(CMenuWnd* menu, LPCWSTR name)
    {
        return static_cast<CMenuElementUI*>(menu->GetManager().FindControl(name));
    }
    static CMenuUI* List(CMenuWnd* menu) { return static_cast<CMenuUI*>(menu->GetManager().GetRoot()); }
    // Down until the named row is chosen.
    static bool KeyTo(CMenuWnd* menu, LPCWSTR name)
    {
        // The loop is bounded by the row count, so a row that Down never selects (disabled or a
        // separator) ends in false instead of looping forever.
        const int target = List(menu)->GetItemIndex(Row(menu, name));
        for (int i = 0; i < List(menu)->GetCount() && List(menu)->GetCurSel() != target; ++i)
            real_input::Key(VK_DOWN);
        return List(menu)->GetCurSel() == target;
    }
    struct Levels {
        CMenuWnd* root = nullptr;
        CMenuWnd* second = nullptr;
        CMenuWnd* third = nullptr;
    };
    // Root, "recent" and "files" open, by keys; false (with the failure noted) when they did not.
    bool OpenThreeLevels(Levels& levels)
    {
        // Expectations are recorded as failures but do not stop the case. The early returns let
        // callers skip the rest when a level did not open.
        Levels& l = levels;
        l.root = OpenRoot(ThreeLevels());
        EXPECT_TRUE(KeyTo(l.root, L"recent"));
        real_input::Key(VK_RIGHT);
        // Null here means Right did not open the sub-menu of the selected row.
        l.second = Row(l.root, L"recent")->GetSubMenuWindow();
        EXPECT_NE(l.second, nullptr);
        if (l.second == nullptr)
            return false;
        EXPECT_TRUE(KeyTo(l.second, L"files"));
        real_input::Key(VK_RIGHT);
        l.third = Row(l.second, L"files")->GetSubMenuWindow();
        EXPECT_NE(l.third, nullptr);
        return l.third != nullptr;
    }
    // Each open level beside its row, inside the work area, at dpi.
    void ExpectBesideTheirRows(const Levels& levels, int dpi)
    {
        CMenuWnd* root = levels.root;
        CMenuWnd* second = levels.second;
        CMenuWnd* third = levels.third;
        const RECT work = WorkArea();
        const RECT one = WindowRect(root);
        const RECT two = WindowRect(second);
        const RECT three = WindowRect(third);
        // The root sits at OpenRoot's default point, (60, 60), at every DPI.
        EXPECT_EQ(one.left, 60);
        EXPECT_EQ(one.top, 60);
        EXPECT_EQ(one.right - one.left, Scale(150, dpi)) << "the root at its point, at the new scale";
        // Each level starts at the previous one's right edge, level with the top of the row that
        // opened it.
        EXPECT_EQ(two.left, one.right);
        EXPECT_EQ(two.top, OnScreen(Row(root, L"recent")).top);
        EXPECT_EQ(three.left, two.right);
        EXPECT_EQ(three.top, OnScreen(Row(second, L"files")).top);
        for (const RECT& rc : {one, two, three})
            EXPECT_TRUE(Inside(rc, work));
        for (CMenuWnd* menu : {root, second, third}) {
            EXPECT_NEAR(FontHeight(menu->GetManager()), TextHeightAt(dpi), 1);
            // The first row of each level must be 30 scaled pixels high, e.g. 75 at 250 %.
            EXPECT_EQ(List(menu)->GetItemAt(0)->GetPos().bottom - List(menu)->GetItemAt(0)->GetPos().top,
                      Scale(30, dpi));
        }
    }

    // The arrow of each row that opens a level, "ExplandIcon" of the skin, as big as the rows.
    void ExpectArrowsAt(const Levels& l, int dpi)
    {
        for (CControlUI* row : {static_cast<CControlUI*>(Row(l.root, L"recent")),
                                static_cast<CControlUI*>(Row(l.second, L"files"))}) {
            // The search is limited to the row's rectangle in its own menu window, so only that
            // row's arrow is measured. The tolerance of 1 covers rounding: 8 becomes 20 at 250 %.
            const RECT box = BoxOf(row->GetManager()->GetWindowHandle(), row->GetPos(), kArrowRgb);
            EXPECT_NEAR(box.right - box.left, Scale(kArrowSide, dpi), 1) << row->GetName().GetData();
            EXPECT_NEAR(box.bottom - box.top, Scale(kArrowSide, dpi), 1) << row->GetName().GetData();
        }
    }

    // 0 until SetUp; Scale() uses it when no DPI is given.
    int screen = 0;
    LOGFONTW stock = {};
    std::unique_ptr<PopupHost> host;
    // The check table that every menu opened by OpenRoot reads and writes.
    CUIStringMap checks;
};

} // namespace

// Runs every MenuAtScale case in a child process for each screen DPI and expects all of them to
// pass.
TEST(MenusAtEveryScreenDpi, RunInAProcessStartedAtEach)
{
    scaled_child::ExpectPassAtEveryDpi(L"MenuAtScale.*");
}

TEST_F(MenuAtScale, TextIsScaledOnceAtEveryLevel)
{
    Levels l;
    if (!OpenThreeLevels(l))
        return;
    for (CMenuWnd* menu : {l.root, l.second, l.third}) {
        // The process already runs at the screen's DPI, so the stock font is already at the
        // screen's size. A menu font near it shows the text was not scaled a second time.
        EXPECT_NEAR(FontHeight(menu->GetManager()), stock.lfHeight, 1) << "the system's own GUI text size";
        EXPECT_LE(menu->GetManager().GetDefaultFontInfo()->metrics.tmHeight, Scale(30)) << "the text fits its row";
    }
    // The root has the same border size as the second level, so the two extra scaled pixels below
    // belong to the sub-menu alone.
    EXPECT_EQ(WindowRect(l.root).right - WindowRect(l.root).left, Scale(150)) << "as wide as its rows, not its text";
    EXPECT_EQ(WindowRect(l.second).right - WindowRect(l.second).left, Scale(150) + Scale(2));

    // Opened anew after a live change, at the new size.
    GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseAll, nullptr});
    real_input::Settle();
    // Any other DPI than the screen's will do: 240 unless the screen is at 96.
    const int other = screen == 96 ? 240 : 96;
    ::SendMessageW(host->Handle(), WM_DPICHANGED, MAKEWPARAM(other, other), 0);
    real_input::Settle();
    if (!OpenThreeLevels(l))
        return;
    for (CMenuWnd* menu : {l.root, l.second, l.third})
        EXPECT_NEAR(FontHeight(menu->GetManager()), TextHeightAt(other), 1);
}

TEST_F(MenuAtScale, EveryLevelHasTheSkinsSubMenuLookAndAScaledExpandArrow)
{
    Levels l;
    if (!OpenThreeLevels(l))
        return;
    // The third level's background, left of a row's text, as the second level's.
    for (CMenuWnd* menu : {l.second, l.third}) {
        // The last row of each level has no icon, and the spot lies inside its 30-pixel left text
        // padding. So only the level's background colour should be there: a 4 by 4 square at 100
        // %, 10 by 10 at 250 %.
        CControlUI* last = List(menu)->GetItemAt(List(menu)->GetCount() - 1);
        const RECT rc = last->GetPos();
        const RECT spot = {rc.left + Scale(4), rc.top + Scale(4), rc.left + Scale(8), rc.top + Scale(8)};
        const RECT box = BoxOf(menu->GetHandle(), spot, kSubMenuRgb);
        EXPECT_EQ(box.right - box.left, spot.right - spot.left) << "the skin's \"SubMenu\" background";
    }
    // The arrow of a row that opens a level, at the first and the second level, as big as the rows.
    ExpectArrowsAt(l, screen);
}

struct LongMenuRow {
    const char* what;
    bool nested;
};

TEST_F(MenuAtScale, AMenuLongerThanTheScreenStaysInsideAndEveryRowIsReached)
{
    const RECT work = WorkArea();
    // One row more than the work area can hold, plus five, so the menu must scroll. Example: a
    // work area 1040 high at 100 % gives 1040 / 30 + 6 = 40 rows, 1200 pixels.
    const int rows = (work.bottom - work.top) / Scale(30) + 6;
    const std::wstring last = L"r" + std::to_wstring(rows - 1);
    for (const LongMenuRow& row : {LongMenuRow{"root", false}, LongMenuRow{"sub-menu", true}}) {
        SCOPED_TRACE(row.what);
        ReceivedCommands().clear();
        // Opens it and answers the menu that holds the rows.
        auto open = [&]() -> CMenuWnd* {
            ParkPointer();
            CMenuWnd* root = OpenRoot(LongMenu(row.nested, rows));
            if (!row.nested)
                return root;
            real_input::Key(VK_DOWN);
            real_input::Key(VK_RIGHT);
            return Row(root, L"long")->GetSubMenuWindow();
        };
        CMenuWnd* menu = open();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(Inside(WindowRect(menu), work));
        CControlUI* end = menu->GetManager().FindControl(last.c_str());
        ASSERT_NE(end, nullptr);

        // By the wheel, then by pointing.
        const POINT middle = {(WindowRect(menu).left + WindowRect(menu).right) / 2,
                              (WindowRect(menu).top + WindowRect(menu).bottom) / 2};
        // At most four notches per row, so a wheel that never scrolls ends the loop and fails the
        // next check instead of hanging.
        for (int notch = 0; notch < 4 * rows && !Inside(OnScreen(end), WindowRect(menu)); ++notch)
            real_input::Wheel(middle, -1);
        EXPECT_TRUE(Inside(OnScreen(end), WindowRect(menu))) << "the wheel brings the last row into view";
        EXPECT_TRUE(Inside(OnScreen(end), work));
        CScrollBarUI* bar = List(menu)->GetVerticalScrollBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_LE(end->GetPos().right, bar->GetPos().left) << "the rows keep their width beside the bar";
        real_input::Click(CentreOnScreen(end));
        // The command is posted, so messages are pumped until the owner has logged it.
        EXPECT_TRUE(real_input::PumpUntil([] { return !ReceivedCommands().empty(); }));
        ASSERT_EQ(ReceivedCommands().size(), 1u);
        EXPECT_EQ(ReceivedCommands()[0].name, last);
        // Every menu must have closed before the same menu is opened again for the key pass.
        real_input::PumpUntil([] { return OpenMenus() == 0; });

        // By keys.
        menu = open();
        ASSERT_NE(menu, nullptr);
        // From no selection, rows presses of Down are expected to land on the last index, rows -
        // 1.
        real_input::KeysQueued(VK_DOWN, rows);
        end = menu->GetManager().FindControl(last.c_str());
        EXPECT_EQ(List(menu)->GetCurSel(), rows - 1);
        EXPECT_TRUE(Inside(OnScreen(end), WindowRect(menu))) << "Down scrolls the chosen row into view";
        EXPECT_TRUE(Inside(OnScreen(end), work));
        real_input::Key(VK_RETURN);
        EXPECT_TRUE(real_input::PumpUntil([] { return OpenMenus() == 0; }));
        // The log is cleared only once per pass, so the click's command is still first and the
        // key's is second.
        ASSERT_EQ(ReceivedCommands().size(), 2u);
        EXPECT_EQ(ReceivedCommands()[1].name, last);
    }
}

TEST_F(MenuAtScale, KeysAloneWalkThreeLevelsAndReturnChoosesOnce)
{
    // The first key comes before the menu's first paint: keys are taken before paint messages.
    const std::wstring layout = ThreeLevels();
    CMenuWnd* root = CMenuWnd::CreateMenu(nullptr, layout.c_str(), POINT{60, 60}, &host->Manager(), &checks);
    ASSERT_NE(root, nullptr);
    // A non-empty update region means the window has not been painted yet when the first key
    // arrives.
    ASSERT_TRUE(::GetUpdateRect(root->GetHandle(), nullptr, FALSE)) << "not painted yet";
    // Up with nothing chosen takes the last row.
    real_input::Key(VK_UP);
    EXPECT_EQ(List(root)->GetCurSel(), List(root)->GetItemIndex(Row(root, L"quit")));
    real_input::Key(VK_HOME);
    real_input::Key(VK_DOWN);
    EXPECT_EQ(List(root)->GetCurSel(), List(root)->GetItemIndex(Row(root, L"recent")));
    real_input::Key(VK_RIGHT);
    CMenuWnd* second = Row(root, L"recent")->GetSubMenuWindow();
    ASSERT_NE(second, nullptr);
    real_input::Key(VK_DOWN);
    // The first Down in a fresh level selects its first row, "files".
    EXPECT_EQ(List(second)->GetCurSel(), 0);
    // Return on a row with a sub-menu opens it, as a click does.
    real_input::Key(VK_RETURN);
    CMenuWnd* third = Row(second, L"files")->GetSubMenuWindow();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(ReceivedCommands().empty());
    // Two presses: the first selects "a.pdf" at index 0, the second "b.pdf".
    real_input::Keys(VK_DOWN, 2);
    EXPECT_EQ(List(third)->GetCurSel(), 1);
    real_input::Key(VK_LEFT);
    EXPECT_TRUE(real_input::PumpUntil([] { return OpenMenus() == 2; }));
    real_input::Key(VK_ESCAPE);
    EXPECT_TRUE(real_input::PumpUntil([] { return OpenMenus() == 1; }));

    // The keys are the root's again; Down steps over the separator.
    real_input::Key(VK_DOWN);
    EXPECT_EQ(List(root)->GetCurSel(), List(root)->GetItemIndex(Row(root, L"wrap")));
    ASSERT_TRUE(Row(root, L"wrap")->IsChecked());
    real_input::Key(VK_RETURN);
    EXPECT_TRUE(real_input::PumpUntil([] { return OpenMenus() == 0; }));
    real_input::Settle();
    ASSERT_EQ(ReceivedCommands().size(), 1u) << "one command";
    EXPECT_EQ(ReceivedCommands()[0].name, L"wrap");
    // "wrap" starts checked through ischeck, so choosing it sends 0 and stores false in the table.
    EXPECT_EQ(ReceivedCommands()[0].checked, 0) << "the check item toggled";
    ASSERT_NE(GetMenuCheckInfo(L"wrap"), nullptr);
    EXPECT_FALSE(GetMenuCheckInfo(L"wrap")->checked);
}

TEST_F(MenuAtScale, ALiveDpiChangeKeepsEverySubMenuBesideItsRow)
{
    // To the next scale of the table, with the windows told in the system's order and reversed.
    const std::vector<int> dpis(std::begin(scaled_child::kDpis), std::end(scaled_child::kDpis));
    // The next DPI in the table; the last entry wraps around to the first.
    const size_t at = std::find(dpis.begin(), dpis.end(), screen) - dpis.begin();
    const int next = dpis[(at + 1) % dpis.size()];
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "told from the host up" : "told from the top window down");
        Levels l;
        if (!OpenThreeLevels(l))
            return;
        ExpectBesideTheirRows(l, screen);
        // Collects the visible top-level windows of this thread, the host and the open menus among
        // them, in the order the system enumerates them.
        std::vector<HWND> windows;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND hwnd, LPARAM list) {
                if (::IsWindowVisible(hwnd))
                    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        if (reversed)
            std::reverse(windows.begin(), windows.end());
        // To the next scale and then back to the screen's; both layouts are checked.
        for (const int dpi : {next, screen}) {
            for (HWND hwnd : windows) {
                // Each window's current rectangle is sent as the suggested one, so any move or
                // resize comes from the window's own handling of the change.
                RECT suggested = {};
                ::GetWindowRect(hwnd, &suggested);
                ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            }
            real_input::Settle();
            // Every level must survive the DPI change and still be open.
            ASSERT_EQ(OpenMenus(), 3);
            ExpectBesideTheirRows(l, dpi);
            ExpectArrowsAt(l, dpi);
        }
        // Both passes open the levels anew, so everything is closed between them.
        GetMenuObserver().Broadcast(MenuBroadcastParam{MenuCloseAll, nullptr});
        real_input::Settle();
    }
}
