// Lists and trees of thousands of rows, driven by real window messages at 100 % and 300 %: the
// work each step costs is counted, not timed. Steps are the framework's per-item searches and
// moves (work_meter); rows count their own layouts and hit tests. A walk over every row for each
// row shows as some millions of steps where a few tens of thousands are allowed.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "HostWindowSupport.h"
#include "control/ScrollBarUI.h"
#include "list/ListHeaderItemUI.h"
#include "list/ListTextElementUI.h"
#include "list/ListUI.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "tree/TreeNodeUI.h"
#include "tree/TreeViewUI.h"
#include "utils/UIWorkMeter.h"

#include "../../support/WatchedNew.h"

using namespace ZvUI;

// --- what the rows allocate: this binary counts every operator new ---

namespace {
size_t g_newBytes = 0;
} // namespace

void WatchNew(std::size_t size)
{
    g_newBytes += size;
}

namespace {

// Every InvalidateRect of this process, counted: the test binary's import of it is replaced by a
// wrapper (each one a call to the window server under Wine).
int g_invalidations = 0;
decltype(&::InvalidateRect) g_realInvalidateRect = nullptr;

BOOL WINAPI CountingInvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    ++g_invalidations;
    return g_realInvalidateRect(hwnd, rc, erase);
}

void CountInvalidations()
{
    if (g_realInvalidateRect != nullptr)
        return;
    auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* real = reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "InvalidateRect"));
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name != 0; ++imp) {
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk); thunk->u1.Function != 0;
             ++thunk) {
            if (reinterpret_cast<void*>(thunk->u1.Function) != real)
                continue;
            DWORD old = 0;
            ::VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old);
            g_realInvalidateRect = reinterpret_cast<decltype(&::InvalidateRect)>(real);
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(&CountingInvalidateRect);
            ::VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
        }
    }
}

constexpr int kRows = 3000;
constexpr int kNodesPerFolder = 100;
// Steps a row may cost in any one operation: a few for its own bookkeeping, never a walk.
constexpr unsigned long long kStepsPerRow = 8;
// Steps of a halving search for a row by its place: eleven at least among 3,000 rows (2^11 = 2,048).
constexpr unsigned long long kHalvings = 11;

// Rows and nodes that count the layouts and hit tests they get.
struct Counts {
    int placed = 0;
    int hitTests = 0;
};
Counts g_counts;

template <class Row>
class Counting : public Row {
public:
    void SetPos(RECT rc, bool invalidate) override
    {
        ++g_counts.placed;
        Row::SetPos(rc, invalidate);
    }
    CControlUI* FindControl(FindControlProc proc, LPVOID data, UINT flags) override
    {
        if ((flags & FindHitTest) != 0)
            ++g_counts.hitTests;
        return Row::FindControl(proc, data, flags);
    }
};
using CountingRow = Counting<CListTextElementUI>;
using CountingNode = Counting<CTreeNodeUI>;

// A view that counts how often its rows are looked up by index.
class CountingTree : public CTreeViewUI {
public:
    CControlUI* GetItemAt(int index) const override
    {
        ++lookups;
        return CTreeViewUI::GetItemAt(index);
    }
    mutable long long lookups = 0;
};

// A shown window whose whole client area is one list or tree, at a chosen DPI.
class Host {
public:
    Host(int dpi, CListUI* list) : m_list(list)
    {
        m_hwnd = ::CreateWindowExW(0, host_support::ManagedWindowClass(), L"growth", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                                   300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_pm));
        m_pm.AttachWindow(m_hwnd);
        list->SetAttribute(L"vscrollbar", L"true");
        list->SetAttribute(L"multiselect", L"true");
        m_pm.SetRootControl(list);
        m_pm.ApplyDpi(dpi);
        Update();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host()
    {
        ::SetKeyboardState(std::vector<BYTE>(256, 0).data());
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }

    void Update()
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::UpdateWindow(m_hwnd);
    }
    void Key(UINT vk, bool ctrl = false)
    {
        BYTE state[256] = {};
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        ::SetKeyboardState(state);
        ::SendMessageW(m_hwnd, WM_KEYDOWN, vk, 1);
        ::SendMessageW(m_hwnd, WM_KEYUP, vk, 0xC0000001);
        state[VK_CONTROL] = 0;
        ::SetKeyboardState(state);
        Update();
    }
    void Wheel(int notches)
    {
        const RECT rc = m_list->GetPos();
        POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(m_hwnd, &pt);
        for (int i = 0; i < notches; ++i)
            ::SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(pt.x, pt.y));
        Update();
    }
    void Click(POINT pt)
    {
        ::SendMessageW(m_hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(m_hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        ::SendMessageW(m_hwnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
        Update();
    }
    // The rectangle where the body shows its rows.
    RECT View() const
    {
        RECT view = m_list->GetList()->GetPos();
        view.right -= m_list->GetVerticalScrollBar()->GetFixedWidth();
        return view;
    }
    CPaintManagerUI& Manager() { return m_pm; }

private:
    CListUI* m_list;
    CPaintManagerUI m_pm;
    HWND m_hwnd = nullptr;
};

CListUI* MakeList()
{
    auto* list = new CListUI;
    for (const wchar_t* caption : {L"Name", L"Size", L"Type"}) {
        auto* item = new CListHeaderItemUI;
        item->SetText(caption);
        item->SetFixedWidth(100);
        list->Add(item);
    }
    return list;
}

void FillList(CListUI* list, int rows)
{
    for (int i = 0; i < rows; ++i) {
        auto* row = new CountingRow;
        list->Add(row);
        row->SetText(0, L"file.pdf");
        row->SetText(1, L"12 KB");
        row->SetText(2, L"PDF");
    }
}

// Folders of a hundred nodes; each node joins its folder once the folder is in the view.
void FillTree(CTreeViewUI* tree, int nodes)
{
    for (int folder = 0; folder < nodes / kNodesPerFolder; ++folder) {
        auto* top = new CountingNode;
        top->SetItemText(L"folder");
        ASSERT_TRUE(tree->AddNode(top));
        for (int i = 1; i < kNodesPerFolder; ++i) {
            auto* node = new CountingNode;
            node->SetItemText(L"document.pdf");
            ASSERT_TRUE(top->AddChildNode(node));
        }
    }
}

// Steps counted while fn runs.
template <class Fn>
unsigned long long StepsOf(Fn fn)
{
    const unsigned long long before = work_meter::Read();
    fn();
    return work_meter::Read() - before;
}

class Growth : public ::testing::TestWithParam<int> {};

} // namespace

// Rows added one by one, and nodes added under their folders, each cost a few steps and no
// repaint of their own: no search of the rows already there (the tree looked each new node's
// place up by walking the folder's children and then every row of the view).
TEST_P(Growth, BuildingTheRowsAndTheNodesCostsAFewStepsEach)
{
    auto* list = MakeList();
    Host listHost(GetParam(), list);
    CountInvalidations();
    ASSERT_NE(g_realInvalidateRect, nullptr);
    g_invalidations = 0;
    const unsigned long long buildSteps = StepsOf([&] { FillList(list, kRows); });
    EXPECT_LE(buildSteps, kStepsPerRow * kRows);
    EXPECT_EQ(list->GetCount(), kRows);
    // The list asks for its layout again and again before the next paint: one repaint is due.
    EXPECT_LE(g_invalidations, 20);

    auto* tree = new CountingTree;
    Host treeHost(GetParam(), tree);
    const unsigned long long treeSteps = StepsOf([&] { FillTree(tree, kRows); });
    EXPECT_LE(treeSteps, kStepsPerRow * kRows);
    // Each node that joins a folder holding a node already steps to the folder's last one.
    EXPECT_GE(treeSteps, static_cast<unsigned long long>(kRows / kNodesPerFolder * (kNodesPerFolder - 2)));
    EXPECT_LE(tree->lookups, 4LL * kRows) << "every node's row looked for among the view's rows";
    ASSERT_EQ(tree->GetCount(), kRows);
    // In depth-first order, each node knowing its row.
    auto* last = static_cast<CTreeNodeUI*>(tree->GetItemAt(2 * kNodesPerFolder - 1));
    EXPECT_EQ(last->GetParentNode(), tree->GetItemAt(kNodesPerFolder));
    EXPECT_EQ(static_cast<CTreeNodeUI*>(tree->GetItemAt(kNodesPerFolder))->GetLastNode(), last);
    EXPECT_EQ(last->GetTreeIndex(), 2 * kNodesPerFolder - 1);
}

// Ctrl+A selects every row with a step or so a row, and the selection is walked the same way, or
// unselected; the rows it leaves are removed with their deletion (the manager's queue) at a few
// steps each too.
TEST_P(Growth, SelectingEveryRowAndRemovingThemAllCostAFewStepsARow)
{
    auto* list = MakeList();
    Host host(GetParam(), list);
    FillList(list, kRows);
    host.Update();
    list->SelectItem(0, true);
    host.Update();
    g_counts = Counts();
    const unsigned long long selectSteps = StepsOf([&] { host.Key('A', true); });
    EXPECT_LE(selectSteps, kStepsPerRow * kRows);
    // The repaint finds the rows in view by halving the rows' places, a step a halving.
    EXPECT_GE(selectSteps, kHalvings);
    ASSERT_EQ(list->GetSelectItemCount(), kRows);
    // Each row repaints where it lies; none out of view is placed for it.
    EXPECT_LE(g_counts.placed, 60);
    int walked = 0;
    const unsigned long long walkSteps = StepsOf([&] {
        for (int i = list->GetNextSelItem(-1); i >= 0; i = list->GetNextSelItem(i))
            ++walked;
    });
    EXPECT_LE(walkSteps, kStepsPerRow * kRows);
    EXPECT_EQ(walked, kRows);
    // Asked out of the walk's order, the next one is looked for from the first selected: a step
    // for each row selected before it.
    int next = -1;
    const unsigned long long askedSteps = StepsOf([&] { next = list->GetNextSelItem(kRows / 2); });
    EXPECT_EQ(next, kRows / 2 + 1);
    EXPECT_GE(askedSteps, static_cast<unsigned long long>(kRows / 2 + 1));
    EXPECT_LE(askedSteps, kStepsPerRow * kRows);
    // The first selected row unselected shifts every later one; the others unselected at once
    // go from the back, a step each.
    const unsigned long long firstSteps = StepsOf([&] { EXPECT_TRUE(list->UnSelectItem(0)); });
    EXPECT_GE(firstSteps, static_cast<unsigned long long>(kRows));
    EXPECT_LE(firstSteps, kStepsPerRow * kRows);
    const unsigned long long othersSteps = StepsOf([&] { EXPECT_TRUE(list->UnSelectItem(1, true)); });
    EXPECT_GE(othersSteps, static_cast<unsigned long long>(kRows - 2));
    EXPECT_LE(othersSteps, kStepsPerRow * kRows);
    EXPECT_EQ(list->GetSelectItemCount(), 1);

    const int bound = host.Manager().GetBoundControlCount();
    const unsigned long long removeSteps = StepsOf([&] {
        list->RemoveAll();
        host.Update();
    });
    EXPECT_LE(removeSteps, kStepsPerRow * kRows);
    EXPECT_EQ(host.Manager().GetDelayedCleanupCount(), 0);
    EXPECT_EQ(host.Manager().GetBoundControlCount(), bound - kRows) << "every row deleted";

    auto* tree = new CTreeViewUI;
    Host treeHost(GetParam(), tree);
    FillTree(tree, kRows);
    treeHost.Update();
    tree->SelectItem(0, true);
    g_counts = Counts();
    const unsigned long long treeSelectSteps = StepsOf([&] { treeHost.Key('A', true); });
    EXPECT_LE(treeSelectSteps, kStepsPerRow * kRows);
    EXPECT_GE(treeSelectSteps, kHalvings);
    EXPECT_EQ(tree->GetSelectItemCount(), kRows);
    EXPECT_LE(g_counts.placed, 60);
    // A node is six controls, all forgotten and deleted.
    const unsigned long long treeRemoveSteps = StepsOf([&] {
        tree->RemoveAll();
        treeHost.Update();
    });
    EXPECT_LE(treeRemoveSteps, 6 * kStepsPerRow * kRows);
    EXPECT_EQ(treeHost.Manager().GetDelayedCleanupCount(), 0);
}

// Rows taken from the end one by one, and folders of a hundred nodes with them, cost a few steps a
// row: the row is found by its index, a node among its siblings from the back.
TEST_P(Growth, RemovingFromTheEndCostsAFewStepsARow)
{
    auto* list = MakeList();
    Host host(GetParam(), list);
    FillList(list, kRows);
    host.Update();
    constexpr int kTaken = 1000;
    bool removed = true;
    const unsigned long long rowSteps = StepsOf([&] {
        for (int i = 0; i < kTaken; ++i)
            removed = list->RemoveAt(list->GetCount() - 1) && removed;
        host.Update();
    });
    EXPECT_TRUE(removed);
    EXPECT_LE(rowSteps, kStepsPerRow * kTaken);
    EXPECT_EQ(list->GetCount(), kRows - kTaken);

    auto* tree = new CTreeViewUI;
    Host treeHost(GetParam(), tree);
    FillTree(tree, kRows);
    treeHost.Update();
    constexpr int kFolders = 5;
    // A node is six controls, each looked for in the manager's few lists when it goes.
    const unsigned long long nodeSteps = StepsOf([&] {
        for (int i = 0; i < kFolders; ++i)
            removed = tree->RemoveAt(tree->GetCount() - kNodesPerFolder) && removed;
        treeHost.Update();
    });
    EXPECT_TRUE(removed);
    EXPECT_LE(nodeSteps, 2 * kStepsPerRow * kFolders * kNodesPerFolder);
    EXPECT_EQ(tree->GetCount(), kRows - kFolders * kNodesPerFolder);
}

// End, a wheel notch, Down and a click lay out only the rows seen before or after them, and hit
// test only the row under the mouse; every other row is where it belongs whenever it is asked.
TEST_P(Growth, ScrollingPlacesAndHitTestsOnlyTheRowsInView)
{
    for (const bool isTree : {false, true}) {
        CListUI* list = isTree ? new CTreeViewUI : MakeList();
        Host host(GetParam(), list);
        if (isTree)
            FillTree(static_cast<CTreeViewUI*>(list), kRows);
        else
            FillList(list, kRows);
        host.Update();
        list->SelectItem(0, true);
        host.Update();
        const RECT view = host.View();
        const int rowHeight = list->GetItemAt(0)->GetPos().bottom - list->GetItemAt(0)->GetPos().top;
        ASSERT_GT(rowHeight, 0);
        // Rows seen before and after, one either side, and a few the selection touches.
        const int inView = (view.bottom - view.top) / rowHeight + 2;
        const int placedAtMost = 2 * inView + 4;

        g_counts = Counts();
        host.Key(VK_END);
        EXPECT_EQ(list->GetCurSel(), kRows - 1) << isTree;
        EXPECT_LE(g_counts.placed, placedAtMost) << "End, tree " << isTree;
        EXPECT_LE(g_counts.hitTests, 4) << "End, tree " << isTree;

        list->SelectItem(0, true);
        host.Update();
        g_counts = Counts();
        host.Wheel(1);
        EXPECT_GT(list->GetScrollPos().cy, 0);
        EXPECT_LE(g_counts.placed, placedAtMost) << "wheel, tree " << isTree;
        EXPECT_LE(g_counts.hitTests, 4) << "wheel, tree " << isTree;

        // Down from the last row wholly in view scrolls by one row.
        int last = 0;
        while (list->GetItemAt(last + 1)->GetPos().bottom <= view.bottom)
            ++last;
        list->SelectItem(last, true);
        host.Update();
        const int before = list->GetScrollPos().cy;
        g_counts = Counts();
        host.Key(VK_DOWN);
        EXPECT_EQ(list->GetCurSel(), last + 1);
        EXPECT_GT(list->GetScrollPos().cy, before);
        EXPECT_LE(g_counts.placed, placedAtMost) << "Down, tree " << isTree;

        // Any row, seen or not, tells where it is: the rows follow each other from the first.
        const int top = list->GetItemAt(0)->GetPos().top;
        for (const int i : {1, last, kRows / 2, kRows - 1})
            EXPECT_EQ(list->GetItemAt(i)->GetPos().top, top + i * rowHeight) << i << ", tree " << isTree;
        // A click lands on the row drawn under it.
        const RECT shown = list->GetItemAt(last)->GetPos();
        g_counts = Counts();
        host.Click(POINT{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2});
        EXPECT_EQ(list->GetCurSel(), last) << isTree;
        EXPECT_LE(g_counts.hitTests, 8) << "a click, tree " << isTree;

        // A row hidden lays the rows out again: those in view are placed, the rest told where.
        g_counts = Counts();
        list->GetItemAt(last)->SetVisible(false);
        host.Update();
        EXPECT_LE(g_counts.placed, placedAtMost) << "layout, tree " << isTree;
        EXPECT_EQ(list->GetItemAt(kRows - 1)->GetPos().top, top + (kRows - 2) * rowHeight) << isTree;
    }
}

// A row and a node take what their controls are made of: no map is made for attributes a row
// never gets, no link slots for a row that shows no html, no room for texts its controls are never
// given (tooltip, user data, virtual window, gradient).
TEST_P(Growth, ARowAndANodeTakeNoMemoryTheyDoNotUse)
{
    auto* list = MakeList();
    Host host(GetParam(), list);
    size_t before = g_newBytes;
    FillList(list, 100);
    const size_t row = (g_newBytes - before) / 100;
    ASSERT_GT(row, 0u) << "the count of operator new sees the rows";
    EXPECT_LE(row, 2000u) << "bytes allocated for a text row of three cells";

    auto* tree = new CTreeViewUI;
    Host treeHost(GetParam(), tree);
    before = g_newBytes;
    FillTree(tree, 100);
    const size_t node = (g_newBytes - before) / 100;
    EXPECT_LE(node, 15000u) << "bytes allocated for a tree node";
}

INSTANTIATE_TEST_SUITE_P(Scale, Growth, ::testing::Values(96, 288),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 96 ? "At100" : "At300"; });
