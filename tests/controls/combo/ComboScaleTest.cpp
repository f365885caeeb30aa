// The drop-downs of the combo and the combo box on screens of 100, 225, 250 and 300 %, each run in
// a process started at that DPI and driven with real input: the rows draw in the field's default
// font scaled once, before and after a live change, and the drop-down's keys work by keys alone.
#include <gtest/gtest.h>

#include "../../support/RealInput.h"
#include "../../support/ScaledChild.h"
#include "PopupHost.h"
#include "combo/ComboBoxUI.h"
#include "combo/ComboWnd.h"

using namespace ZvUI;

namespace {

// The combo as the issue met it (no "itemfont"), in a window with no font of its own or with a
// default font of its own.
std::wstring Skin(bool ownFont)
{
    std::wstring skin = L"<Window size=\"300,200\">";
    if (ownFont)
        skin += L"<Font id=\"3\" name=\"Courier New\" size=\"15\" default=\"true\"/>";
    return skin + L"<VerticalLayout bkcolor=\"#FFF0F0F0\">"
                  L"<Combo name=\"combo\" float=\"true\" pos=\"10,10,210,40\" dropboxsize=\"0,150\" "
                  L"textpadding=\"4,0,4,0\" itemtextpadding=\"4,0,4,0\">"
                  L"<ListLabelElement text=\"Item 0 wide text\" height=\"26\"/>"
                  L"<ListLabelElement text=\"Item 1 wide text\" height=\"26\"/>"
                  L"<ListLabelElement text=\"Item 2 wide text\" height=\"26\"/>"
                  L"<ListLabelElement text=\"Item 3 wide text\" height=\"26\"/>"
                  L"</Combo>"
                  L"<ComboBox name=\"box\" float=\"true\" pos=\"10,60,210,90\" dropboxsize=\"0,150\">"
                  L"<ListLabelElement text=\"One\" height=\"26\"/>"
                  L"<ListLabelElement text=\"Two\" height=\"26\"/>"
                  L"<ListLabelElement text=\"Three\" height=\"26\"/>"
                  L"</ComboBox>"
                  L"</VerticalLayout></Window>";
}

LOGFONTW Font(CPaintManagerUI& pm)
{
    LOGFONTW lf = {};
    ::GetObjectW(pm.GetDefaultFontInfo()->handle, sizeof(lf), &lf);
    return lf;
}

POINT CentreOnScreen(CControlUI* control)
{
    POINT pt = CenterOf(control);
    ::ClientToScreen(control->GetManager()->GetWindowHandle(), &pt);
    return pt;
}

class ComboAtScale : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = scaled_child::Dpi();
        if (screen == 0)
            GTEST_SKIP() << "runs in the child processes only";
        const RECT work = WorkArea();
        real_input::MoveTo(POINT{work.right - 1, work.bottom - 1});
    }
    void TearDown() override
    {
        host.reset();
        real_input::Settle();
    }
    void Open(bool ownFont)
    {
        host = std::make_unique<PopupHost>(Skin(ownFont).c_str(), RECT{0, 0, 300, 200}, screen);
    }
    CComboUI* Field(LPCWSTR name) { return static_cast<CComboUI*>(host->Find(name)); }

    // The drop-down opened by a click on the field draws its rows as the field draws its text.
    void ExpectRowsInTheFieldsFont(CComboUI* combo)
    {
        real_input::Click(CentreOnScreen(combo));
        ASSERT_TRUE(real_input::PumpUntil([combo] { return combo->GetDropWindow() != nullptr; }));
        CPaintManagerUI& popup = combo->GetDropWindow()->GetManager();
        const LOGFONTW field = Font(host->Manager());
        const LOGFONTW rows = Font(popup);
        EXPECT_STREQ(rows.lfFaceName, field.lfFaceName);
        EXPECT_EQ(rows.lfHeight, field.lfHeight);
        const RECT row = combo->GetItemAt(0)->GetPos();
        EXPECT_LE(popup.GetDefaultFontInfo()->metrics.tmHeight, row.bottom - row.top) << "the text fits its row";
        real_input::Key(VK_ESCAPE);
        EXPECT_TRUE(real_input::PumpUntil([combo] { return combo->GetDropWindow() == nullptr; }));
    }

    int screen = 0;
    std::unique_ptr<PopupHost> host;
};

} // namespace

TEST(CombosAtEveryScreenDpi, RunInAProcessStartedAtEach)
{
    scaled_child::ExpectPassAtEveryDpi(L"ComboAtScale.*");
}

TEST_F(ComboAtScale, DropDownRowsDrawInTheFieldsDefaultFontScaledOnce)
{
    LOGFONTW stock = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
    for (const bool ownFont : {false, true}) {
        SCOPED_TRACE(ownFont ? "a default font of its own" : "no font of its own");
        Open(ownFont);
        const int scale = ::MulDiv(screen, 100, 96);
        EXPECT_NEAR(Font(host->Manager()).lfHeight, ownFont ? -::MulDiv(15, scale, 100) : stock.lfHeight, 1)
            << "the field's text, scaled once";
        ExpectRowsInTheFieldsFont(Field(L"combo"));
        if (HasFatalFailure())
            return;
        // After a live change the field's font is rebuilt, and a drop-down opened then follows.
        const int other = screen == 96 ? 288 : 96;
        ::SendMessageW(host->Handle(), WM_DPICHANGED, MAKEWPARAM(other, other), 0);
        host->Update();
        ExpectRowsInTheFieldsFont(Field(L"combo"));
        if (HasFatalFailure())
            return;
        host.reset();
    }
}

TEST_F(ComboAtScale, DropDownsAreDrivenByKeysAlone)
{
    Open(false);
    for (LPCWSTR name : {L"combo", L"box"}) {
        SCOPED_TRACE(name);
        CComboUI* combo = Field(name);
        combo->SelectItem(0);
        combo->SetFocus();
        host->Update();
        // F4 opens; Down moves; Escape gives back the choice at opening and closes.
        real_input::Key(VK_F4);
        ASSERT_TRUE(real_input::PumpUntil([combo] { return combo->GetDropWindow() != nullptr; }));
        real_input::Keys(VK_DOWN, 2);
        EXPECT_EQ(combo->GetCurSel(), 2);
        real_input::Key(VK_ESCAPE);
        EXPECT_TRUE(real_input::PumpUntil([combo] { return combo->GetDropWindow() == nullptr; }));
        EXPECT_EQ(combo->GetCurSel(), 0);
        // The field has the keys again: F4, End and Return keep the last row.
        real_input::Key(VK_F4);
        ASSERT_TRUE(real_input::PumpUntil([combo] { return combo->GetDropWindow() != nullptr; }));
        real_input::Key(VK_END);
        real_input::Key(VK_RETURN);
        EXPECT_TRUE(real_input::PumpUntil([combo] { return combo->GetDropWindow() == nullptr; }));
        EXPECT_EQ(combo->GetCurSel(), combo->GetCount() - 1);
        // Closed, Up and Down still step through the rows.
        real_input::Key(VK_UP);
        EXPECT_EQ(combo->GetCurSel(), combo->GetCount() - 2);
    }
}
