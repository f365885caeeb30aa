// The list, its header and its rows in the test skin, driven by real window messages: selection
// by mouse, keyboard and wheel, header resizing and clicks, sorting, rows that move, painting.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ListSkin.h"
#include "list/ListElementUI.h"
#include "list/ListHeaderItemUI.h"
#include "list/ListHeaderUI.h"
#include "control/ScrollBarUI.h"
#include "list/ListContainerElementUI.h"
#include "list/ListTextElementUI.h"

using namespace ZvUI;

namespace {

// Walks the selection by calling GetNextSelItem from -1 until it returns a negative index. The
// order is whatever GetNextSelItem yields, which later tests check: selecting 5 and then 2 gives
// {5, 2}.
std::vector<int> Selection(CListUI* list)
{
    std::vector<int> out;
    for (int i = list->GetNextSelItem(-1); i >= 0; i = list->GetNextSelItem(i))
        out.push_back(i);
    return out;
}

// Gives the centre of the row at index, in client coordinates, for the click and wheel helpers.
// The result of GetItemAt goes straight into CenterOf, so index must name an existing row.
POINT RowPoint(CListUI* list, int index)
{
    return CenterOf(list->GetItemAt(index));
}

// Each test builds a fresh skin window at the parameter's DPI (96 or 192, from the instantiation
// at the end). That is why sizes are compared through w->Scale rather than as fixed pixel numbers.
class ListTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { w = std::make_unique<ListSkinWindow>(GetParam()); }
    std::unique_ptr<ListSkinWindow> w;
};

using Ints = std::vector<int>;

} // namespace

// --- selection by mouse ---

TEST_P(ListTest, ClickSelectsOneRowAndReportsItOnce)
{
    // Two clicks on the same row give one itemselect, since the second click changes nothing, but
    // two itemclick notifications.
    w->Click(RowPoint(w->boxList, 1));
    w->Click(RowPoint(w->boxList, 1));
    ASSERT_EQ(w->log.Count(L"itemselect"), 1);
    // The itemselect wParam carries the index of the newly selected row.
    EXPECT_EQ(w->log.Of(L"itemselect")[0].wParam, 1u);
    EXPECT_EQ(w->log.Count(L"itemclick"), 2);
    w->Click(RowPoint(w->boxList, 2));
    EXPECT_EQ(Selection(w->boxList), Ints{2});
    // GetInterface(L"ListItem") reaches the row's own list-item interface. This checks the row's
    // flag as well as the list's set.
    EXPECT_FALSE(static_cast<IListItemUI*>(w->boxList->GetItemAt(1)->GetInterface(L"ListItem"))->IsSelected());
}

TEST_P(ListTest, CtrlAndShiftClicksExtendAMultipleSelection)
{
    // textList takes Ctrl and Shift extensions. boxList does not, as the next test shows.
    CListUI* list = w->textList;
    w->Click(RowPoint(list, 1));
    w->Click(RowPoint(list, 3), MK_CONTROL);
    EXPECT_EQ(Selection(list), (Ints{1, 3}));
    // A Ctrl-click on a selected row takes it out of the set, leaving {3}. Row 1, the last plain
    // click, stays the anchor for Shift.
    w->Click(RowPoint(list, 1), MK_CONTROL);
    EXPECT_EQ(Selection(list), Ints{3});
    // The log is cleared so the counts below see only the Shift-click.
    w->log.entries.clear();
    w->Click(RowPoint(list, 5), MK_SHIFT);
    EXPECT_EQ(Selection(list), (Ints{1, 2, 3, 4, 5})) << "the range runs from the anchor, row 1";
    ASSERT_EQ(w->log.Count(L"itemselect"), 1);
    // A range selection reports the clicked row in wParam and the anchor in lParam: 5 and 1 here.
    EXPECT_EQ(w->log.Of(L"itemselect")[0].wParam, 5u);
    EXPECT_EQ(w->log.Of(L"itemselect")[0].lParam, 1);
}

TEST_P(ListTest, ModifierClicksInASingleSelectionListSelectOneRow)
{
    w->Click(RowPoint(w->boxList, 0));
    w->Click(RowPoint(w->boxList, 2), MK_CONTROL);
    EXPECT_EQ(Selection(w->boxList), Ints{2});
    // The attribute name is matched case by case, so "MultiSelect" is not taken and the list stays
    // single-select.
    w->boxList->SetAttribute(L"MultiSelect", L"true");
    EXPECT_FALSE(w->boxList->IsMultiSelect()) << "the attribute's name is matched exactly";
}

// --- keyboard and wheel ---

TEST_P(ListTest, ArrowsHomeAndEndMoveTheSelection)
{
    CListUI* list = w->boxList;
    w->Key(VK_DOWN);
    // This Down comes before any click has put a row in the selection.
    EXPECT_EQ(Selection(list), Ints{}) << "nothing selected: Down does nothing";
    w->Click(RowPoint(list, 1));
    w->Key(VK_DOWN);
    EXPECT_EQ(Selection(list), Ints{2});
    w->Key(VK_DOWN);
    w->Key(VK_DOWN);
    // boxList has rows 0 to 3, so after the first Down to 2, two more Downs stop at 3.
    EXPECT_EQ(Selection(list), Ints{3}) << "Down stops at the last row";
    w->Key(VK_UP);
    EXPECT_EQ(Selection(list), Ints{2});
    w->Key(VK_HOME);
    EXPECT_EQ(Selection(list), Ints{0});
    w->Key(VK_END);
    EXPECT_EQ(Selection(list), Ints{3});

    // With row 0 disabled, Home does not skip to row 1. The selection ends empty instead of
    // staying on row 3.
    list->GetItemAt(0)->SetEnabled(false);
    w->Key(VK_HOME);
    EXPECT_EQ(Selection(list), Ints{}) << "Home selects only the first row itself";
}

TEST_P(ListTest, PageDownAndWheelScrollTheBody)
{
    CListUI* list = w->textList;
    // This is a precondition: without overflow, every scroll-position check below would pass or
    // fail for nothing.
    ASSERT_GT(list->GetScrollRange().cy, 0) << "twelve rows overflow the list";
    // The click comes first so the list receives the Page Down and Page Up keys.
    w->Click(RowPoint(list, 0));
    w->Key(VK_NEXT);
    const int afterPage = list->GetScrollPos().cy;
    EXPECT_GT(afterPage, 0);
    w->Key(VK_PRIOR);
    EXPECT_EQ(list->GetScrollPos().cy, 0);
    // Negative notches scroll toward the end, so the position must move past 0.
    w->Wheel(RowPoint(list, 1), -2);
    EXPECT_GT(list->GetScrollPos().cy, 0);
    // The header keeps its place while the rows scroll under it.
    EXPECT_LT(list->GetItemAt(0)->GetPos().top, list->GetHeader()->GetPos().bottom);
}

TEST_P(ListTest, ADisabledListNeitherScrollsNorSelects)
{
    CListUI* list = w->textList;
    ASSERT_GT(list->GetScrollRange().cy, 0);
    // Once the list is disabled, neither the wheel nor presses on its scroll bar may move the
    // body.
    list->SetEnabled(false);
    w->Wheel(RowPoint(list, 1), -2);
    EXPECT_EQ(list->GetScrollPos().cy, 0) << "the wheel scrolled it";
    // The bar's arrow and rail, pressed.
    CScrollBarUI* bar = list->GetVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    const RECT rail = bar->GetPos();
    // Both points use the bar's horizontal centre. The first lies 2 pixels above the bar's bottom;
    // the second lies 10 pixels below its vertical middle.
    w->Click(POINT{(rail.left + rail.right) / 2, rail.bottom - 2});
    w->Click(POINT{(rail.left + rail.right) / 2, (rail.top + rail.bottom) / 2 + 10});
    EXPECT_EQ(list->GetScrollPos().cy, 0) << "the bar scrolled it";
    // ScrollSelect would normally let the wheel change the selection, as the next test shows. Here
    // the disabled boxList must keep its selection and log no itemselect.
    w->boxList->SetScrollSelect(true);
    w->boxList->SetEnabled(false);
    const Ints before = Selection(w->boxList);
    w->log.entries.clear();
    w->Wheel(RowPoint(w->boxList, 1), -1);
    EXPECT_EQ(Selection(w->boxList), before);
    EXPECT_EQ(w->log.Count(L"itemselect"), 0);
}

TEST_P(ListTest, WheelMovesTheSelectionWithScrollSelect)
{
    // With ScrollSelect, each notch moves the selection one row. From row 1, -1 notch gives 2, and
    // then +2 notches go back to 0.
    w->boxList->SetScrollSelect(true);
    w->Click(RowPoint(w->boxList, 1));
    w->log.entries.clear();
    w->Wheel(RowPoint(w->boxList, 1), -1);
    EXPECT_EQ(Selection(w->boxList), Ints{2});
    EXPECT_EQ(w->log.Count(L"itemselect"), 1);
    w->Wheel(RowPoint(w->boxList, 1), 2);
    EXPECT_EQ(Selection(w->boxList), Ints{0});
}

TEST_P(ListTest, CtrlASelectsEveryRow)
{
    w->Click(RowPoint(w->textList, 0));
    // Ctrl+A is sent as the virtual key 'A' with MK_CONTROL. The selected count must then equal
    // the row count.
    w->Key('A', MK_CONTROL);
    EXPECT_EQ(w->textList->GetSelectItemCount(), w->textList->GetCount());
}

// --- header ---

TEST_P(ListTest, DraggingTheSeparatorResizesTheColumnAndItsCells)
{
    // colname is the first header column; its right edge is the separator that gets dragged.
    auto* name = static_cast<CListHeaderItemUI*>(w->Find(L"colname"));
    const RECT before = name->GetPos();
    const int mid = (before.top + before.bottom) / 2;
    // Scale turns logical pixels into window pixels: 30 at 96 dpi, 60 at 192.
    const int delta = w->Scale(30);
    // The drag starts one pixel inside the column's right edge, on the separator, and moves only
    // horizontally.
    w->Drag(POINT{before.right - 1, mid}, POINT{before.right - 1 + delta, mid});
    const RECT after = name->GetPos();
    EXPECT_EQ(after.right - after.left, before.right - before.left + delta);
    // The list's column table must follow the header: column 0 ends at the new edge and column 1
    // starts where colsize now begins.
    const UIListInfo* info = w->textList->GetListInfo();
    EXPECT_EQ(info->columns[0].right, after.right) << "the list's columns follow";
    EXPECT_EQ(info->columns[1].left, w->Find(L"colsize")->GetPos().left);
    EXPECT_EQ(w->log.Count(L"headerclick"), 0) << "a press on the separator is no click";
}

TEST_P(ListTest, AColumnWithRightPaddingGrowsOnlyByTheDrag)
{
    auto* name = static_cast<CListHeaderItemUI*>(w->Find(L"colname"));
    // The right padding of 10 sits beside the item. The width must still grow by exactly delta,
    // not by delta plus the padding.
    name->SetPadding(RECT{0, 0, 10, 0});
    // The padding is laid out first, so the before-width already includes its effect.
    w->Update();
    const RECT before = name->GetPos();
    const int mid = (before.top + before.bottom) / 2;
    const int delta = w->Scale(20);
    w->Drag(POINT{before.right - 1, mid}, POINT{before.right - 1 + delta, mid});
    const RECT after = name->GetPos();
    EXPECT_EQ(after.right - after.left, before.right - before.left + delta);
    // A press and release without a move changes nothing.
    w->Drag(POINT{after.right - 1, mid}, POINT{after.right - 1, mid});
    // The width is compared with the one after the first drag, not the original.
    EXPECT_EQ(name->GetPos().right - name->GetPos().left, after.right - after.left);
}

TEST_P(ListTest, SeparatorIsHitWhereItIsDrawn)
{
    auto* name = static_cast<CListHeaderItemUI*>(w->Find(L"colname"));
    const RECT rc = name->GetPos();
    const int mid = (rc.top + rc.bottom) / 2;
    // 3 pixels of separator and 4 of slack at 96 dpi, both at the window's scale.
    const RECT thumb = name->GetThumbRect(true);
    EXPECT_EQ(thumb.right - thumb.left, w->Scale(7));
    // At 96 dpi this point is right-6, inside the 7-pixel thumb, so no headerclick. The next
    // point, right-9, lies just left of the thumb and counts as a header click.
    w->Click(POINT{rc.right - w->Scale(7) + 1, mid});
    EXPECT_EQ(w->log.Count(L"headerclick"), 0);
    w->Click(POINT{rc.right - w->Scale(7) - 2, mid});
    EXPECT_EQ(w->log.Count(L"headerclick"), 1);
}

TEST_P(ListTest, TheSeparatorShowsTheSizingCursor)
{
    const RECT rc = w->Find(L"colname")->GetPos();
    // Moves the real cursor to the point and clears the current cursor. It then sends WM_SETCURSOR
    // so the window sets a cursor for that spot, which GetCursor reads back.
    const auto cursorAt = [this](POINT pt) {
        POINT screen = pt;
        ::ClientToScreen(w->Handle(), &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SetCursor(nullptr);
        ::SendMessageW(w->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(w->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return ::GetCursor();
    };
    const HCURSOR sizing = ::LoadCursorW(nullptr, IDC_SIZEWE);
    // A point Scale(2) inside the right edge is on the separator; the middle of the column is not.
    EXPECT_EQ(cursorAt(POINT{rc.right - w->Scale(2), (rc.top + rc.bottom) / 2}), sizing);
    EXPECT_NE(cursorAt(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}), sizing);
}

TEST_P(ListTest, HeaderClickSortsTheRows)
{
    CListUI* list = w->textList;
    w->Click(RowPoint(list, 2));
    // Orders rows by their column-0 text using wcscmp. The UINT_PTR argument is ignored; the test
    // passes 0.
    const auto byName = [](CControlUI* a, CControlUI* b, UINT_PTR) {
        return wcscmp(static_cast<CListTextElementUI*>(a)->GetText(0), static_cast<CListTextElementUI*>(b)->GetText(0));
    };
    // A header click only raises headerclick. The sort is done afterwards by SortItems with the
    // comparator.
    w->Click(CenterOf(w->Find(L"colname")));
    ASSERT_EQ(w->log.Count(L"headerclick"), 1);
    ASSERT_TRUE(list->SortItems(byName, 0));
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(i));
        // After sorting, each row's stored index matches its new place. The earlier selection of
        // row 2 is gone, so GetCurSel is -1.
        EXPECT_EQ(row->GetIndex(), i);
        EXPECT_FALSE(row->IsSelected());
        if (i > 0)
            EXPECT_LE(wcscmp(static_cast<CListTextElementUI*>(list->GetItemAt(i - 1))->GetText(0), row->GetText(0)), 0);
    }
    EXPECT_EQ(list->GetCurSel(), -1);
    // A null comparator makes SortItems return false.
    EXPECT_FALSE(list->SortItems(nullptr, 0));
}

// --- rows that come, go and move ---

TEST_P(ListTest, SelectionFollowsRowsThatMove)
{
    CListUI* list = w->textList;
    w->Click(RowPoint(list, 3));
    w->Click(RowPoint(list, 5), MK_CONTROL);
    // Keeps pointers to the two selected rows so the test can follow them as indices shift.
    CControlUI* third = list->GetItemAt(3);
    CControlUI* fifth = list->GetItemAt(5);

    // Removing row 1 moves later rows down by one, so {3, 5} becomes {2, 4}.
    ASSERT_TRUE(list->RemoveAt(1));
    EXPECT_EQ(Selection(list), (Ints{2, 4}));
    auto* fresh = new CListTextElementUI;
    // Inserting at 0 moves them back up, giving {3, 5}.
    ASSERT_TRUE(list->AddAt(fresh, 0));
    EXPECT_EQ(Selection(list), (Ints{3, 5}));
    // Moving fifth from 5 to 0 pushes rows 0 to 4 up one place. third goes from 3 to 4, and the
    // set keeps its order: {4, 0}.
    ASSERT_TRUE(list->SetItemIndex(fifth, 0));
    EXPECT_EQ(Selection(list), (Ints{4, 0}));
    EXPECT_EQ(list->GetItemAt(4), third);
    // The named rows are the selected ones, so deselecting by index reaches them.
    EXPECT_TRUE(list->UnSelectItem(4));
    EXPECT_FALSE(static_cast<CListTextElementUI*>(third)->IsSelected());
}

TEST_P(ListTest, RemovingTheSelectedRowSelectsTheRowAtItsPlace)
{
    CListUI* list = w->boxList;
    w->Click(RowPoint(list, 1));
    CControlUI* next = list->GetItemAt(2);
    // The row that slides into index 1 becomes the selected row.
    ASSERT_TRUE(list->RemoveAt(1));
    EXPECT_EQ(Selection(list), Ints{1});
    EXPECT_EQ(list->GetItemAt(1), next);
    // boxList now has three rows, so row 2 is the last. Removing it leaves no row at index 2, and
    // the selection falls to the new last row, 1.
    w->Click(RowPoint(list, 2));
    ASSERT_TRUE(list->RemoveAt(2));
    EXPECT_EQ(Selection(list), Ints{1}) << "past the end: the last row";
}

// Rows drawn over each other (a negative child padding): a click where two overlap goes to the
// one drawn last, on top, as in any other container.
TEST_P(ListTest, AClickWhereRowsOverlapGoesToTheRowOnTop)
{
    // A child padding of minus Scale(6) pulls each row up over the one before it.
    for (CListUI* list : {w->textList, w->boxList}) {
        list->SetChildPadding(-w->Scale(6));
        w->Update();
        const RECT lower = list->GetItemAt(2)->GetPos();
        ASSERT_LT(lower.top, list->GetItemAt(1)->GetPos().bottom) << "rows 1 and 2 overlap";
        // One pixel below row 2's top is also inside row 1. The click must still select row 2.
        w->Click(POINT{(lower.left + lower.right) / 2, lower.top + 1});
        EXPECT_EQ(Selection(list), Ints{2});
    }
}

TEST_P(ListTest, HiddenOrDisabledRowsKeepOutOfTheSelection)
{
    CListUI* list = w->boxList;
    w->Click(RowPoint(list, 1));
    // Hiding the selected row drops it from the selection.
    list->GetItemAt(1)->SetVisible(false);
    EXPECT_EQ(list->GetCurSel(), -1);
    list->GetItemAt(2)->SetEnabled(false);
    // SelectItem refuses a disabled row, and a click on that row selects nothing either.
    EXPECT_FALSE(list->SelectItem(2));
    w->Click(RowPoint(list, 2));
    EXPECT_EQ(list->GetCurSel(), -1);
}

TEST_P(ListTest, ContainerRowDoubleClickActivatesIt)
{
    // A double click raises itemdbclick and itemactivate once each. Return on the same row then
    // activates it a second time.
    w->DoubleClick(RowPoint(w->boxList, 0));
    EXPECT_EQ(w->log.Count(L"itemactivate"), 1);
    EXPECT_EQ(w->log.Count(L"itemdbclick"), 1);
    w->Key(VK_RETURN);
    EXPECT_EQ(w->log.Count(L"itemactivate"), 2);
}

// --- looks ---

TEST_P(ListTest, RowsPaintTheirStateAtTheWindowScale)
{
    CListUI* list = w->boxList;
    const RECT row = list->GetItemAt(1)->GetPos();
    // boxList rows are 24 logical pixels high: 24 pixels at 96 dpi and 48 at 192.
    EXPECT_EQ(row.bottom - row.top, w->Scale(24));
    w->Click(RowPoint(list, 1));
    // The mouse is moved away to the window corner before painting.
    w->Move(POINT{1, 1});
    w->Update();
    // Low in the row, so a row drawn at the 100 % height would miss the point at 200 %.
    const int y = row.bottom - w->Scale(3);
    EXPECT_EQ(PixelAt(w->Handle(), row.right - w->Scale(4), y), 0xF2D49Cu) << "selected colour";
    // The same x is sampled in rows 0, 1 and 3, each 3 scaled pixels above the row's bottom. Only
    // each row's state or parity should differ between the samples.
    EXPECT_EQ(PixelAt(w->Handle(), row.right - w->Scale(4), list->GetItemAt(0)->GetPos().bottom - w->Scale(3)),
              0xF6F6F6u)
        << "even rows keep the background colour";
    EXPECT_EQ(PixelAt(w->Handle(), row.right - w->Scale(4), list->GetItemAt(3)->GetPos().bottom - w->Scale(3)),
              0xFFFFFFu)
        << "odd rows under itemaltbk have none";
}

TEST_P(ListTest, TextRowsFollowTheHeaderColumns)
{
    CListUI* list = w->textList;
    auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(0));
    // Row 0 comes from the skin with "1 KB" in its second column.
    EXPECT_STREQ(row->GetText(1), L"1 KB");
    // The header has three columns, so index 7 is out of range. The text is dropped and GetText
    // returns null.
    row->SetText(7, L"ignored");
    EXPECT_EQ(row->GetText(7), nullptr) << "only columns of the header take text";
    EXPECT_EQ(list->GetListInfo()->columnCount, 3);
    const RECT size = w->Find(L"colsize")->GetPos();
    EXPECT_EQ(list->GetListInfo()->columns[1].left, size.left);
    EXPECT_EQ(list->GetListInfo()->columns[1].right, size.right);
    EXPECT_EQ(size.right - size.left, w->Scale(70));

    // The column table has 32 places; more header items are left out of it.
    for (int i = 0; i < 30; ++i)
        list->Add(new CListHeaderItemUI);
    // The 3 skin columns plus the 30 added give 33 header items, but columnCount stops at 32.
    EXPECT_EQ(list->GetHeader()->GetCount(), 33);
    EXPECT_EQ(list->GetListInfo()->columnCount, 32);
    // A layout and a paint must still run with one header item left out of the column table.
    // PixelAt's result is not used; it is called to force the paint.
    w->Update();
    PixelAt(w->Handle(), 0, 0);
}

// Columns taken away through the header itself, as code does with GetHeader(): the rows stop
// taking text for them at once, before any layout.
TEST_P(ListTest, ColumnsRemovedThroughTheHeaderTakeNoMoreText)
{
    CListUI* list = w->textList;
    CListHeaderUI* header = list->GetHeader();
    // Removing coltype, the third column, through the header drops columnCount to 2 immediately.
    // Column 2 then refuses text while column 1 still takes it.
    ASSERT_TRUE(header->Remove(w->Find(L"coltype")));
    EXPECT_EQ(list->GetListInfo()->columnCount, 2);
    auto* row = new CListTextElementUI;
    ASSERT_TRUE(list->Add(row));
    row->SetText(2, L"gone");
    EXPECT_EQ(row->GetText(2), nullptr) << "a text for the removed column";
    row->SetText(1, L"kept");
    EXPECT_STREQ(row->GetText(1), L"kept");

    // Emptying the header leaves zero columns, so even column 0 refuses text.
    header->RemoveAll();
    EXPECT_EQ(list->GetListInfo()->columnCount, 0);
    row->SetText(0, L"none");
    EXPECT_EQ(row->GetText(0), nullptr);
    w->Update();
}

TEST_P(ListTest, ARemovedHeaderIsForgotten)
{
    CListUI* list = w->boxList;
    // Removing the header from the list makes GetHeader return null and columnCount 0.
    ASSERT_TRUE(list->Remove(list->GetHeader()));
    EXPECT_EQ(list->GetHeader(), nullptr);
    EXPECT_EQ(list->GetListInfo()->columnCount, 0);
    // Setting "header" after the header is gone must not bring it back. The later layout and click
    // still have to work, with rows starting at the body's top.
    list->SetAttribute(L"header", L"hidden");
    list->NeedUpdate();
    w->Update();
    w->Click(RowPoint(list, 1));
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().top, list->GetList()->GetPos().top) << "the rows take the room";
}

TEST_P(ListTest, LinksInTextRowsRaiseLinkInsteadOfItemClick)
{
    CListUI* list = w->textList;
    // itemshowhtml makes text rows read their text as markup, so "<a>open</a>" becomes one link.
    list->SetAttribute(L"itemshowhtml", L"true");
    auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(0));
    row->SetText(0, L"<a>open</a>");
    w->Update();
    PixelAt(w->Handle(), 0, 0);  // a paint collects the link rectangles
    ASSERT_EQ(row->GetLinkCount(), 1);
    // Link indices start at 0. With a single link, index 1 is out of range and gives null.
    EXPECT_EQ(row->GetLinkContent(1), nullptr);
    const RECT cell = list->GetListInfo()->columns[0];
    const RECT rc = row->GetPos();
    // The point lies a few pixels into column 0, where the link's text starts, at the row's
    // vertical middle.
    w->Click(POINT{cell.left + w->Scale(4) + 3, (rc.top + rc.bottom) / 2});
    ASSERT_EQ(w->log.Count(L"link"), 1);
    // The link notification's wParam is the link's index, 0 here.
    EXPECT_EQ(w->log.Of(L"link")[0].wParam, 0u);
    EXPECT_EQ(w->log.Count(L"itemclick"), 0);
    // Scale(20) into column 2 is well away from the link in column 0, so this is a plain row
    // click.
    w->Click(POINT{list->GetListInfo()->columns[2].left + w->Scale(20), (rc.top + rc.bottom) / 2});
    EXPECT_EQ(w->log.Count(L"itemclick"), 1) << "outside the link the row is clicked";
}

TEST_P(ListTest, LabelRowsMeasureByTheFontAndSelectWithTheRightButtonWhenAsked)
{
    CListUI* list = w->boxList;
    auto* label = new CListLabelElementUI;
    label->SetText(L"label row");
    ASSERT_TRUE(list->AddAt(label, 0));
    w->Update();
    const int fontHeight = w->Manager().GetDefaultFontInfo()->metrics.tmHeight;
    // A label row's height is the default font's tmHeight plus Scale(8): 8 pixels at 96 dpi, 16 at
    // 192.
    EXPECT_EQ(label->GetPos().bottom - label->GetPos().top, fontHeight + w->Scale(8));
    // ExpandItem returns false for a row that cannot expand.
    EXPECT_FALSE(list->ExpandItem(0)) << "plain rows do not expand";

    const POINT pt = CenterOf(label);
    ::SendMessageW(w->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(w->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // A right-button press and release alone selects nothing. After itemrselected is set, the same
    // messages select row 0.
    EXPECT_EQ(list->GetCurSel(), -1);
    list->SetAttribute(L"itemrselected", L"true");
    ::SendMessageW(w->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(w->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    EXPECT_EQ(list->GetCurSel(), 0);
}

TEST_P(ListTest, TheSelectionHandshakeKeepsRowsAndSetInStep)
{
    CListUI* list = w->textList;
    // Gives the list-item interface of row i so the test can call Select and SelectMulti on the
    // row itself.
    const auto row = [list](int i) { return static_cast<IListItemUI*>(list->GetItemAt(i)->GetInterface(L"ListItem")); };
    w->Click(RowPoint(list, 5));
    w->Click(RowPoint(list, 2), MK_CONTROL);
    EXPECT_EQ(Selection(list), (Ints{5, 2})) << "the set keeps the order of selecting";
    // Selecting an already selected row still makes it the only one.
    EXPECT_TRUE(row(2)->Select(true));
    EXPECT_EQ(Selection(list), Ints{2});
    EXPECT_FALSE(row(5)->IsSelected());

    // Row 2 is disabled while it is selected, so it stays selected after both refused calls.
    list->GetItemAt(2)->SetEnabled(false);
    EXPECT_FALSE(row(2)->Select(false)) << "a disabled row can neither be selected nor deselected";
    EXPECT_FALSE(row(2)->SelectMulti(false));
    EXPECT_TRUE(row(2)->IsSelected());
    // A control that is no list row is never counted.
    list->GetList()->Add(new CControlUI);
    list->SelectAllItems();
    EXPECT_EQ(list->GetSelectItemCount(), list->GetCount() - 1);
}

namespace {

// Removes the row that the first "itemselect" of the list names.
struct RemoveOnSelect : INotifyUI {
    // The done flag limits the removal to the first itemselect. The removal can itself select the
    // next row, as the test below shows, and without the flag that row would be removed too.
    explicit RemoveOnSelect(CListUI* l) : list(l) {}
    void Notify(UINotifyMessage& msg) override
    {
        if (!done && msg.type == L"itemselect" && msg.sender == list) {
            done = true;
            // wParam of itemselect is the selected index, so this removes that row.
            list->RemoveAt(static_cast<int>(msg.wParam));
        }
    }
    CListUI* list;
    bool done = false;
};

// Removes the row that reports "buttondown".
struct RemoveOnButtonDown : INotifyUI {
    explicit RemoveOnButtonDown(CListUI* l) : list(l) {}
    void Notify(UINotifyMessage& msg) override
    {
        // The sender is the row that raised buttondown; Remove reports whether the list held it.
        if (msg.type == L"buttondown")
            removed = list->Remove(msg.sender);
    }
    CListUI* list;
    bool removed = false;
};

} // namespace

TEST_P(ListTest, ARowRemovedOnItsButtonDownLeavesTheRowInItsPlaceUnselected)
{
    CListUI* list = w->boxList;
    // Rich events let row 1 raise buttondown when pressed.
    list->GetItemAt(1)->SetRichEvent(true);
    CControlUI* next = list->GetItemAt(2);
    const POINT at = RowPoint(list, 1);
    RemoveOnButtonDown remover(list);
    w->Manager().AddNotifyListener(&remover);
    w->Click(at);
    // The manager keeps the listener's address, so the listener is taken off before the stack
    // object goes away.
    w->Manager().RemoveNotifyListener(&remover);
    ASSERT_TRUE(remover.removed);
    EXPECT_EQ(list->GetItemAt(1), next);
    EXPECT_EQ(Selection(list), Ints{}) << "the press was on the removed row, not on the one now there";
    EXPECT_EQ(w->log.Count(L"itemselect"), 0);
}

TEST_P(ListTest, ARowRemovedByItsOwnItemSelectIsNeitherSelectedNorFocused)
{
    CListUI* list = w->boxList;
    CControlUI* doomed = list->GetItemAt(1);
    CControlUI* next = list->GetItemAt(2);
    RemoveOnSelect remover(list);
    w->Manager().AddNotifyListener(&remover);
    // SelectItem returns false because the row was removed from inside its own itemselect.
    EXPECT_FALSE(list->SelectItem(1, true));
    w->Manager().RemoveNotifyListener(&remover);
    ASSERT_TRUE(remover.done);
    EXPECT_NE(w->Manager().GetFocus(), doomed);
    // The removal itself selected the row that took the place.
    EXPECT_EQ(list->GetItemAt(1), next);
    EXPECT_EQ(Selection(list), Ints{1});
    // A layout runs before the focus is checked again, so the removed row must not regain focus
    // then either.
    w->Update();
    EXPECT_NE(w->Manager().GetFocus(), doomed);
}

TEST_P(ListTest, SetItemIndexOutOfRangeKeepsTheRow)
{
    CListUI* list = w->textList;
    CControlUI* row = list->GetItemAt(3);
    const int count = list->GetCount();
    // count is one past the last index and -5 is negative. Both are refused, and the row stays at
    // 3.
    EXPECT_FALSE(list->SetItemIndex(row, count));
    EXPECT_FALSE(list->SetItemIndex(row, -5));
    ASSERT_EQ(list->GetCount(), count);
    EXPECT_EQ(list->GetItemAt(3), row);
    CControlUI* column = w->Find(L"coltype");
    // A header column is not a row, so SetItemIndex refuses it. The header keeps its three items
    // with coltype last.
    EXPECT_FALSE(list->SetItemIndex(column, 3));
    EXPECT_EQ(list->GetHeader()->GetCount(), 3);
    EXPECT_EQ(list->GetHeader()->GetItemAt(2), column);
}

namespace {

// Texts "r<row>c<column>" and a colour per state; records each cell asked for.
struct RecordingCallback : IListTextCallbackUI {
    // Gives each cell the text "r<index>c<subItem>", for example "r1c0" for row 1, column 0.
    CUIString GetItemText(CControlUI*, int index, int subItem) override
    {
        CUIString text;
        text.Format(L"r%dc%d", index, subItem);
        return text;
    }
    DWORD GetItemTextColor(CControlUI*, int index, int subItem, int state) override
    {
        // Packs each request as index*100 + subItem*10 + state. For example, row 0, column 2 in
        // the normal state is recorded as 20 plus ListItemStateNormal.
        asked.push_back(index * 100 + subItem * 10 + state);
        // The test only records the requests; the returned colour plays no part.
        return 0xFF000000;
    }
    std::vector<int> asked;
};

} // namespace

TEST_P(ListTest, TextCallbackSuppliesEveryCellWithTheRowState)
{
    RecordingCallback callback;
    w->textList->SetTextCallback(&callback);
    w->Click(RowPoint(w->textList, 1));
    // The paint is what makes the rows ask the callback for their colours.
    PixelAt(w->Handle(), 0, 0);
    const auto has = [&callback](int code) {
        return std::find(callback.asked.begin(), callback.asked.end(), code) != callback.asked.end();
    };
    EXPECT_TRUE(has(0 * 100 + 2 * 10 + ListItemStateNormal)) << "row 0, column 2";
    EXPECT_TRUE(has(1 * 100 + 0 * 10 + ListItemStateSelected));
    EXPECT_FALSE(has(0 * 100 + 3 * 10 + ListItemStateNormal)) << "three columns only";
    // The callback is cleared before the stack object it points to goes away.
    w->textList->SetTextCallback(nullptr);
}

TEST_P(ListTest, AnAttachedBarServesTheBodyAndStaysTheCallers)
{
    auto* bar = new CScrollBarUI;
    bar->SetFixedWidth(10);
    w->textList->AttachVerticalScrollBar(bar);
    EXPECT_EQ(w->textList->GetVerticalScrollBar(), bar);
    EXPECT_EQ(w->textList->GetList()->GetVerticalScrollBar(), bar);
    // The body reports the bar as external.
    EXPECT_TRUE(w->textList->GetList()->IsVerticalScrollBarExternal());
    w->textList->NeedUpdate();
    w->Update();
    // After NeedUpdate and a layout, the attached bar shows and has a range, because the twelve
    // rows overflow the body.
    EXPECT_TRUE(bar->IsVisible()) << "twelve rows outgrow the body";
    EXPECT_GT(bar->GetScrollRange(), 0);
    // The list is done with; the bar is still the caller's to delete.
    static_cast<CContainerUI*>(w->textList->GetParent())->Remove(w->textList);
    // The bar is deleted only after the list has been taken out of its parent and a layout has
    // run.
    w->Update();
    delete bar;
}

TEST_P(ListTest, ScaledHeaderItemsTakeTheirShareOfTheWidth)
{
    CListHeaderUI* header = w->boxList->GetHeader();
    // With scaleheader, items take a share of the header width by their scale, using integer
    // division. For a width of 201: 201*25/100 = 50 and 201*75/100 = 150.
    header->SetAttribute(L"scaleheader", L"true");
    static_cast<CListHeaderItemUI*>(header->GetItemAt(0))->SetAttribute(L"scale", L"25");
    static_cast<CListHeaderItemUI*>(header->GetItemAt(1))->SetAttribute(L"scale", L"75");
    w->boxList->NeedUpdate();
    w->Update();
    const int width = header->GetPos().right - header->GetPos().left;
    EXPECT_EQ(header->GetItemAt(0)->GetWidth(), width * 25 / 100);
    EXPECT_EQ(header->GetItemAt(1)->GetWidth(), width * 75 / 100);
    // Container rows put their cells under the columns.
    auto* row = static_cast<CListContainerElementUI*>(w->boxList->GetItemAt(0));
    // The cell at index 1 of container row 0 starts where the second header item starts.
    EXPECT_EQ(row->GetItemAt(1)->GetPos().left, header->GetItemAt(1)->GetPos().left);
}

TEST_P(ListTest, FixedWidthContainerRowsTileAPlainList)
{
    CListUI* list = w->boxList;
    // With the header hidden and every row 100 wide, the list lays rows side by side.
    list->SetAttribute(L"header", L"hidden");
    for (int i = 0; i < list->GetCount(); ++i)
        list->GetItemAt(i)->SetFixedWidth(100);
    list->NeedUpdate();
    w->Update();
    // 216 pixels wide at 96 dpi: two tiles a line.
    const RECT first = list->GetItemAt(0)->GetPos();
    const RECT second = list->GetItemAt(1)->GetPos();
    const RECT third = list->GetItemAt(2)->GetPos();
    EXPECT_EQ(second.top, first.top);
    // The second tile starts Scale(100) to the right on the same line. The third starts a new line
    // under the first; at 192 dpi both the width and the tiles double, so it is still two a line.
    EXPECT_EQ(second.left, first.left + w->Scale(100));
    EXPECT_EQ(third.left, first.left);
    EXPECT_EQ(third.top, first.bottom);
}

// Names the instances At100 and At200 after the two DPI values.
INSTANTIATE_TEST_SUITE_P(Scale, ListTest, ::testing::Values(96, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 96 ? "At100" : "At200"; });

// --- the keys after their row goes, at 100 % and 300 % ---

namespace {

class ListFocusTest : public ::testing::TestWithParam<int> {
protected:
    // Same as ListTest, with the second constructor argument set to true and the instances run at
    // 96 and 288 dpi.
    void SetUp() override { w = std::make_unique<ListSkinWindow>(GetParam(), true); }
    std::unique_ptr<ListSkinWindow> w;
};

} // namespace

// The row Down gave the keys to is removed, hidden, or every row goes: the row selected in its
// place takes them, or the list itself, and the keys go on working.
TEST_P(ListFocusTest, TheKeysStayWithTheListWhenTheirRowGoes)
{
    CListUI* list = w->textList;
    w->Click(RowPoint(list, 3));
    // Down from row 3 selects row 4 and gives it the keys.
    w->Key(VK_DOWN);
    ASSERT_EQ(w->Manager().GetFocus(), list->GetItemAt(4));
    CControlUI* next = list->GetItemAt(5);
    // Removing the focused row hands focus to the row now at index 4, formerly row 5, and selects
    // it.
    ASSERT_TRUE(list->RemoveAt(4));
    EXPECT_EQ(w->Manager().GetFocus(), next) << "the row now at its place";
    EXPECT_EQ(Selection(list), Ints{4});
    w->Key(VK_DOWN);
    EXPECT_EQ(Selection(list), Ints{5}) << "Down still moves the selection";

    // Hidden with the keys: the list takes them, and Home still selects.
    list->GetItemAt(5)->SetVisible(false);
    EXPECT_EQ(w->Manager().GetFocus(), list);
    w->Key(VK_HOME);
    EXPECT_EQ(Selection(list), Ints{0});

    // Down from row 0 focuses row 1. RemoveAll must then give the keys back to the list.
    w->Key(VK_DOWN);
    ASSERT_EQ(w->Manager().GetFocus(), list->GetItemAt(1));
    list->RemoveAll();
    EXPECT_EQ(w->Manager().GetFocus(), list);
}

// A list its program empties and fills again (as from its own "itemactivate" handler) keeps the
// keys with no row selected: Down takes the first row and Up the last, as a list box does,
// passing over rows that cannot be selected, and Return then activates the row reached.
TEST_P(ListFocusTest, ArrowsWithNoRowSelectedTakeTheFirstOrTheLastRow)
{
    CListUI* list = w->textList;
    // Rebuilds four rows, disabling the one at index disabled (-1 disables none). It then checks
    // that the list holds the keys with nothing selected; a fatal assertion in the lambda ends
    // only the lambda.
    auto refill = [&](int disabled) {
        list->RemoveAll();
        for (int i = 0; i < 4; ++i) {
            auto* row = new CListTextElementUI();
            row->SetText(0, L"row");
            row->SetEnabled(i != disabled);
            ASSERT_TRUE(list->Add(row));
        }
        w->Update();
        ASSERT_EQ(w->Manager().GetFocus(), list);
        ASSERT_EQ(list->GetCurSel(), -1);
    };
    // Clicks row 2 and activates it with Return before the first refill.
    w->Click(RowPoint(list, 2));
    w->Key(VK_RETURN);
    refill(-1);
    w->Key(VK_DOWN);
    EXPECT_EQ(Selection(list), Ints{0});
    w->Key(VK_DOWN);
    EXPECT_EQ(Selection(list), Ints{1});
    const int activated = w->log.Count(L"itemactivate");
    w->Key(VK_RETURN);
    EXPECT_EQ(w->log.Count(L"itemactivate"), activated + 1);

    refill(-1);
    w->Key(VK_UP);
    EXPECT_EQ(Selection(list), Ints{3});
    // With row 0 disabled, Down skips to 1. With row 3 disabled, Up stops at 2.
    refill(0);
    w->Key(VK_DOWN);
    EXPECT_EQ(Selection(list), Ints{1}) << "the first row that can be selected";
    refill(3);
    w->Key(VK_UP);
    EXPECT_EQ(Selection(list), Ints{2}) << "the last row that can be selected";
    // On an empty list, Down and Up leave GetCurSel at -1.
    list->RemoveAll();
    w->Key(VK_DOWN);
    w->Key(VK_UP);
    EXPECT_EQ(list->GetCurSel(), -1) << "an empty list selects nothing";
}

// Names the instances At100 and At300 after 96 and 288 dpi.
INSTANTIATE_TEST_SUITE_P(Scale, ListFocusTest, ::testing::Values(96, 288),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 96 ? "At100" : "At300"; });
