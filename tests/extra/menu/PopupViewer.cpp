// Not a test: shows an open combo, a three-level menu and an extended list for screenshots
// (PopupViewer.exe DPI SECONDS [combo]).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "../../support/BmpFile.h"

#include "PopupHost.h"
#include "combo/ComboUI.h"
#include "list/ListElementUI.h"
#include "listex/ListExUI.h"
#include "listex/ListTextExtElementUI.h"
#include "menu/MenuElementUI.h"
#include "menu/MenuWnd.h"

using namespace ZvUI;

namespace {

// The skin has three ListTextExtElement rows, matching the three entries of each array main writes
// into them, and four combo items, of which main selects the third.
constexpr wchar_t kSkin[] =
    L"<Window size=\"460,300\"><VerticalLayout bkcolor=\"#FFF4F4F4\" inset=\"10,10,10,10\" childpadding=\"10\">"
    L"<Combo name=\"combo\" height=\"28\" width=\"200\" bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FF999999\" "
    L"textpadding=\"6,0,6,0\" itemtextpadding=\"6,0,6,0\" dropboxsize=\"0,140\">"
    L"<ListLabelElement text=\"Alpha\" height=\"24\"/><ListLabelElement text=\"Beta\" height=\"24\"/>"
    L"<ListLabelElement text=\"Gamma\" height=\"24\"/><ListLabelElement text=\"Delta\" height=\"24\"/>"
    L"</Combo>"
    L"<ListEx name=\"list\" itemtextpadding=\"4,0,4,0\" bkcolor=\"#FFFFFFFF\" itemlinecolor=\"#FFDDDDDD\">"
    L"<ListHeader height=\"24\" bkcolor=\"#FFE0E0E0\">"
    L"<ListContainerHeaderItem text=\"Name\" width=\"160\" checkable=\"true\" editable=\"true\" checkboxwidth=\"14\" "
    L"checkboxheight=\"14\" checkboxnormalimage=\"file='none.png'\"/>"
    L"<ListContainerHeaderItem text=\"Type\" width=\"100\" comboable=\"true\"/>"
    L"<ListContainerHeaderItem text=\"Size\" width=\"100\"/>"
    L"</ListHeader>"
    L"<ListTextExtElement height=\"24\"/><ListTextExtElement height=\"24\"/><ListTextExtElement height=\"24\"/>"
    L"</ListEx></VerticalLayout></Window>";

// The look of the sub-menus and the expand arrow are the menu layout's own class defaults, as a
// skin writes them; the arrow image is written at start.
std::wstring MenuLayout()
{
    // Draws a 6 by 9 arrow: row y fills columns 0..y while y is below 4, and 0..8-y from there on.
    // Rows 0 and 8 fill one pixel each and row 4 fills five, so the tip sits at column 4 of the
    // middle row; every other pixel is white.
    const std::wstring arrow = WriteBmp(L"zv_viewer_arrow.bmp", 6, 9, [](int x, int y) {
        return (y < 4 ? x <= y : x <= 8 - y) ? 0x404040 : 0xFFFFFF;
    });
    // The Default values are themselves attribute lists, so their inner quotes are written as
    // &quot; to stay inside one XML attribute; the name WriteBmp returned becomes the ExplandIcon
    // file.
    return L"<Window><Default name=\"SubMenu\" value=\"bkcolor=&quot;#FFFFFFFF&quot; bordersize=&quot;1&quot; "
           L"bordercolor=&quot;#FF888888&quot; itemtextpadding=&quot;30,0,0,0&quot; "
           L"itemhotbkcolor=&quot;#FFE9F5FF&quot; itemselectedbkcolor=&quot;#FFC1E3FF&quot;\"/>"
           L"<Default name=\"ExplandIcon\" value=\"file='" + arrow + L"'\"/>"
           L"<Menu bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FF888888\" itemtextpadding=\"30,0,0,0\" "
           L"itemhotbkcolor=\"#FFE9F5FF\" itemselectedbkcolor=\"#FFC1E3FF\">"
           L"<MenuElement name=\"open\" text=\"Open a document\"/>"
           L"<MenuElement name=\"recent\" text=\"Recent\" expland=\"true\">"
           L"<MenuElement name=\"files\" text=\"Files\" expland=\"true\"><MenuElement name=\"a\" text=\"a.pdf\"/>"
           L"<MenuElement name=\"b\" text=\"b.pdf\"/></MenuElement><MenuElement name=\"clear\" text=\"Clear the list\"/>"
           L"</MenuElement><MenuElement linetype=\"true\"/>"
           L"<MenuElement name=\"wrap\" text=\"Wrap lines\" checkitem=\"true\"/>"
           L"<MenuElement name=\"off\" text=\"Disabled\" enabled=\"false\"/>"
           L"<MenuElement name=\"quit\" text=\"Quit\"/>"
           L"</Menu></Window>";
}

// Sends a synchronous mouse move to the item's centre, as client coordinates of the given window,
// then pumps messages so that whatever the move triggers, such as a sub-menu opening, has run
// before the caller looks for it.
void Hover(HWND window, const CControlUI* item)
{
    const POINT pt = CenterOf(item);
    ::SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    PumpMessages();
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number; a missing argument takes the default.
    const int dpi = argc > 1 ? std::atoi(argv[1]) : 96;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    // Scale as a percent of 96 DPI: 144 DPI gives MulDiv(144, 100, 96) = 150, which places the
    // menu at 250 * 150 / 100 = 375 pixels.
    const int scale = ::MulDiv(dpi, 100, 96);
    PopupHost host(kSkin, RECT{0, 0, 460, 300}, dpi);
    auto* list = static_cast<CListExUI*>(host.Find(L"list"));
    const wchar_t* const names[] = {L"report.pdf", L"scan.png", L"notes.txt"};
    const wchar_t* const types[] = {L"PDF", L"Image", L"Text"};
    // Fills each row's three cells and checks rows 0 and 2 only; each array holds three entries,
    // so the list must have no more rows than kSkin gives it.
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* row = static_cast<CListTextExtElementUI*>(list->GetItemAt(i));
        row->SetText(0, names[i]);
        row->SetText(1, types[i]);
        row->SetText(2, L"12 KB");
        row->SetCheck(i != 1);
    }
    list->SetCellBkColor(1, 2, 0xFFFFF0C0);
    auto* combo = static_cast<CComboUI*>(host.Find(L"combo"));
    // Index 2 is Gamma, the third of the four items.
    combo->SelectItem(2);
    host.Update();
    // Declared outside the branch, so the map handed to the menu lives on through the display loop
    // below.
    CUIStringMap checks;
    // Any fourth argument, whatever its text, shows the open combo instead of the menu.
    if (argc > 3) {
        combo->Activate();
        PumpMessages();
    } else {
    // Puts the menu at logical x 250, to the right of the combo, converted to pixels with the
    // scale.
    const int menuX = ::MulDiv(250, scale, 100);
    const std::wstring layout = MenuLayout();
    CMenuWnd* menu = CMenuWnd::CreateMenu(nullptr, layout.c_str(), POINT{menuX, 10}, &host.Manager(), &checks);
    PumpMessages();
    // Hovering the expandable item opens the second level; the lookup below runs only after Hover
    // has pumped the messages that open it.
    Hover(menu->GetHandle(), menu->GetManager().FindControl(L"recent"));
    auto* recent = static_cast<CMenuElementUI*>(menu->GetManager().FindControl(L"recent"));
    // If hovering opened no sub-menu window, the third level is simply not shown.
    if (CMenuWnd* second = recent->GetSubMenuWindow())
        Hover(second->GetHandle(), second->GetManager().FindControl(L"files"));
    }

    const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    // Keeps the windows alive and painted for the given number of seconds, pumping every 50 ms
    // rather than spinning.
    while (::GetTickCount() < end) {
        PumpMessages();
        ::Sleep(50);
    }
    return 0;
}
