// The attribute-value readers, and the controls of every folder reading one value alike.

#include "utils/UIAttributeValues.h"

#include <gtest/gtest.h>

#include <memory>

#include "combo/ComboUI.h"
#include "control/ButtonUI.h"
#include "control/LabelUI.h"
#include "control/OptionUI.h"
#include "edit/EditUI.h"
#include "list/ListHeaderItemUI.h"
#include "listex/ListContainerHeaderItemUI.h"
#include "simple/HotKeyUI.h"

using namespace ZvUI;

namespace {

// Each row pairs an input with the expected results of ParseColor and ParseColorNoBlanks. 0 is
// what both return for text they reject.
struct ColorCase {
    LPCWSTR value;
    DWORD lenient;
    DWORD noBlanks;
};

// Leading spaces or a tab are skipped only by the lenient reader, and the '#' is optional for
// both. A lone '#', empty text, non-hex text and null all give 0.
const ColorCase kColors[] = {
    {L"#FF102030", 0xFF102030, 0xFF102030},
    {L"FF102030", 0xFF102030, 0xFF102030},
    {L"  #FF102030", 0xFF102030, 0},
    {L"\t#ff102030", 0xFF102030, 0},
    {L"#", 0, 0},
    {L"", 0, 0},
    {L"zz", 0, 0},
    {nullptr, 0, 0},
};

struct RectCase {
    LPCWSTR value;
    RECT expected;
};

// Read together with the ParseInt checks below, the last two rows fix kMaxNumber at 16777216: that
// value passes unchanged, while 16777217 is held to kMaxNumber.
const RectCase kRects[] = {
    {L"1,2,3,4", {1, 2, 3, 4}},
    {L" 1, 2, 3, 4", {1, 2, 3, 4}},
    {L"-5,6,-7,8", {-5, 6, -7, 8}},
    // Exactly one separator is stepped over after each number, whatever it is.
    {L"x,1,2,3", {0, 0, 1, 2}},
    {L"1;2;3;4", {1, 2, 3, 4}},
    // The terminator is never stepped over: what is missing reads as 0.
    {L"1,2", {1, 2, 0, 0}},
    {L"7", {7, 0, 0, 0}},
    {L"", {0, 0, 0, 0}},
    {nullptr, {0, 0, 0, 0}},
    // Each number is held within +-kMaxNumber, however large the text.
    {L"2147483647,-2147483648,99999999999,16777217",
     {attr::kMaxNumber, -attr::kMaxNumber, attr::kMaxNumber, attr::kMaxNumber}},
    {L"16777216,-16777216,16777215,-16777215", {16777216, -16777216, 16777215, -16777215}},
};

} // namespace

TEST(AttributeValues, ColoursSkipBlanksUnlessAskedNotTo)
{
    for (const ColorCase& c : kColors) {
        // The trace cannot print a null input, so a label is given instead.
        SCOPED_TRACE(c.value != nullptr ? c.value : L"(null)");
        EXPECT_EQ(c.lenient, attr::ParseColor(c.value));
        EXPECT_EQ(c.noBlanks, attr::ParseColorNoBlanks(c.value));
    }
}

TEST(AttributeValues, RectsAndSizesStepOneSeparatorAndStopAtTheEnd)
{
    for (const RectCase& c : kRects) {
        SCOPED_TRACE(c.value != nullptr ? c.value : L"(null)");
        const RECT rc = attr::ParseRect(c.value);
        EXPECT_EQ(c.expected.left, rc.left);
        EXPECT_EQ(c.expected.top, rc.top);
        EXPECT_EQ(c.expected.right, rc.right);
        EXPECT_EQ(c.expected.bottom, rc.bottom);
        // ParseSize reads the same text as the first two numbers of a rectangle, so every
        // rectangle row also checks a size; for example, "7" gives cx 7 and cy 0.
        const SIZE size = attr::ParseSize(c.value);
        EXPECT_EQ(c.expected.left, size.cx);
        EXPECT_EQ(c.expected.top, size.cy);
    }
}

TEST(AttributeValues, BooleansNumbersAndNames)
{
    // IsTrue matches only the word true, in any case and with no leading blank. "1" and null are
    // both false.
    EXPECT_TRUE(attr::IsTrue(L"true"));
    EXPECT_TRUE(attr::IsTrue(L"TRUE"));
    EXPECT_FALSE(attr::IsTrue(L"1"));
    EXPECT_FALSE(attr::IsTrue(L" true"));
    EXPECT_FALSE(attr::IsTrue(nullptr));
    // ParseInt skips leading blanks, stops at the first non-digit and holds the result to plus or
    // minus kMaxNumber. Text with no number, and null, give 0.
    EXPECT_EQ(12, attr::ParseInt(L"12px"));
    EXPECT_EQ(-3, attr::ParseInt(L" -3"));
    EXPECT_EQ(0, attr::ParseInt(L"abc"));
    EXPECT_EQ(0, attr::ParseInt(nullptr));
    EXPECT_EQ(attr::kMaxNumber, attr::ParseInt(L"2147483647"));
    EXPECT_EQ(-attr::kMaxNumber, attr::ParseInt(L"-99999999999"));
    EXPECT_EQ(attr::kMaxNumber, attr::ParseInt(L"16777216"));
    // Is compares attribute names without regard to case, and a null on either side never matches.
    EXPECT_TRUE(attr::Is(L"TextColor", L"textcolor"));
    EXPECT_FALSE(attr::Is(nullptr, L"textcolor"));
    EXPECT_FALSE(attr::Is(L"textcolor", nullptr));
}

// A text colour and a text padding written the same way read the same in the core's label and
// button, the list's header item, the combo, the edit and the extended list's header item.
TEST(AttributeValues, EveryControlReadsTheSameValueAlike)
{
    // Each control is owned by a unique_ptr and reached through its CControlUI base, so one
    // SetAttribute loop feeds all eight.
    auto label = std::make_unique<CLabelUI>();
    auto button = std::make_unique<CButtonUI>();
    auto option = std::make_unique<COptionUI>();
    auto edit = std::make_unique<CEditUI>();
    auto hotKey = std::make_unique<CHotKeyUI>();
    auto combo = std::make_unique<CComboUI>();
    auto header = std::make_unique<CListHeaderItemUI>();
    auto exHeader = std::make_unique<CListContainerHeaderItemUI>();
    CControlUI* all[] = {label.get(), button.get(), option.get(), edit.get(), hotKey.get(),
                         combo.get(), header.get(), exHeader.get()};
    for (CControlUI* control : all) {
        // Both values take the less obvious path. The leading blank is accepted only by the
        // lenient colour reader. "x,1,2,3" reads as 0,0,1,2: x yields 0 and is itself stepped over
        // as the separator, then the comma yields 0 the same way, leaving 1 and 2 for right and
        // bottom.
        control->SetAttribute(L"textcolor", L" #FF102030");
        control->SetAttribute(L"textpadding", L"x,1,2,3");
    }
    const DWORD colors[] = {label->GetTextColor(), button->GetTextColor(), option->GetTextColor(),
                            edit->GetTextColor(), hotKey->GetTextColor(), combo->GetTextColor(),
                            header->GetTextColor(), exHeader->GetTextColor()};
    for (DWORD color : colors)
        EXPECT_EQ(0xFF102030u, color);
    // Padding is read back only from the six controls listed here.
    const RECT paddings[] = {label->GetTextPadding(), button->GetTextPadding(), edit->GetTextPadding(),
                             combo->GetTextPadding(), header->GetTextPadding(), exHeader->GetTextPadding()};
    for (const RECT& rc : paddings) {
        EXPECT_EQ(0, rc.left);
        EXPECT_EQ(0, rc.top);
        EXPECT_EQ(1, rc.right);
        EXPECT_EQ(2, rc.bottom);
    }
}

// A value the caller could not find (null) is read as empty by every reader, not dereferenced.
TEST(AttributeValues, NullValuesReadAsEmpty)
{
    auto button = std::make_unique<CButtonUI>();
    // Each call passes null where a value would go. Setting must go through, and the getters then
    // read as they would for an empty value.
    button->SetAttribute(L"textcolor", nullptr);
    button->SetAttribute(L"hotbkcolor", nullptr);
    button->SetAttribute(L"textpadding", nullptr);
    button->SetAttribute(L"wordbreak", nullptr);
    button->SetAttribute(L"bkcolor", nullptr);
    button->SetAttribute(L"bordercolor", nullptr);
    button->SetAttribute(L"padding", nullptr);
    // An empty colour reads as 0, so every colour set from null comes back as 0.
    EXPECT_EQ(0u, button->GetTextColor());
    EXPECT_EQ(0u, button->GetHotBkColor());
    EXPECT_EQ(0u, button->GetBkColor());
    EXPECT_EQ(0u, button->GetBorderColor());
    auto option = std::make_unique<COptionUI>();
    option->SetAttribute(L"selectedtextcolor", nullptr);
    // A null selected value is not true, so the option stays unselected.
    option->SetAttribute(L"selected", nullptr);
    EXPECT_FALSE(option->IsSelected());
}
