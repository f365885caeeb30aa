#pragma once
// Test helper: the owner window's side of menu commands; every record it receives is logged and
// freed, as the receiver must.

#include <windows.h>

#include <string>
#include <vector>

#include "menu/MenuObserver.h"

struct ReceivedCommand {
    std::wstring name;
    std::wstring userData;
    int checked;
};

inline std::vector<ReceivedCommand>& ReceivedCommands()
{
    static std::vector<ReceivedCommand> received;
    return received;
}

namespace menu_command_log {
constexpr wchar_t kProp[] = L"ZvMenuCommandLogProc";

inline LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == ZvUI::WM_MENUCLICK) {
        auto* info = reinterpret_cast<ZvUI::MenuCommandInfo*>(wParam);
        ReceivedCommands().push_back({info->name, info->userData, info->checked});
        delete info;
        return 0;
    }
    auto previous = reinterpret_cast<WNDPROC>(::GetPropW(hwnd, kProp));
    return ::CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}
} // namespace menu_command_log

// The owner window logs the commands posted to it from now on.
inline void LogMenuCommands(HWND owner)
{
    const LONG_PTR previous =
        ::SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(menu_command_log::OwnerProc));
    ::SetPropW(owner, menu_command_log::kProp, reinterpret_cast<HANDLE>(previous));
}
