// Shows the list test skin at a given DPI for a while, for screenshots: ListSkinViewer DPI SECONDS
// [TABS]. With TABS, the tree grows to 200 nodes whose parts show the focus, and Tab is pressed
// that many times from the tree.
#include <windows.h>

#include <cstdlib>

#include "ListSkin.h"
#include "control/CheckBoxUI.h"
#include "tree/TreeNodeUI.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char* rest = nullptr;
    const int dpi = static_cast<int>(std::strtol(commandLine, &rest, 10));
    const int seconds = static_cast<int>(std::strtol(rest, &rest, 10));
    const int tabs = static_cast<int>(std::strtol(rest, nullptr, 10));
    ListSkinWindow window(dpi > 0 ? dpi : 96, true);
    // Selected rows, a collapsed branch and a checked subtree show every look of the skin.
    window.textList->SelectItem(1);
    window.boxList->SelectItem(2);
    auto* letters = static_cast<ZvUI::CTreeNodeUI*>(window.Find(L"letters"));
    auto* reports = static_cast<ZvUI::CTreeNodeUI*>(window.Find(L"reports"));
    if (letters != nullptr && reports != nullptr) {
        letters->GetFolderButton()->Selected(true, true);
        reports->SetCheckBoxSelected(true);
        window.tree->SelectItem(reports->GetTreeIndex());
    }
    if (tabs > 0) {
        const wchar_t* const look = L"bkcolor=\"#FF6A9BD8\" selectedbkcolor=\"#FFE39A3B\" bordersize=\"1\" "
                                    L"bordercolor=\"#FF30507A\" focusbordercolor=\"#FFE02020\"";
        const auto node = [look](LPCWSTR text) {
            auto* made = new ZvUI::CTreeNodeUI;
            made->SetItemText(text);
            made->SetAttribute(L"folderattr", look);
            made->SetAttribute(L"checkboxattr", look);
            made->SetAttribute(L"itemattr", L"bordersize=\"1\" focusbordercolor=\"#FFE02020\"");
            return made;
        };
        for (int folder = 0; folder < 19; ++folder) {
            ZvUI::CTreeNodeUI* top = node(L"Folder");
            window.tree->AddNode(top);
            for (int i = 1; i < 10; ++i)
                top->AddChildNode(node(L"Document.pdf"));
        }
        window.tree->AddNode(node(L"Last"));
        window.Update();
        window.tree->SetFocus();
        for (int i = 0; i < tabs; ++i)
            window.Tab();
    }
    const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds > 0 ? seconds : 5) * 1000;
    MSG msg;
    while (::GetTickCount() < end) {
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(20);
    }
    return 0;
}
