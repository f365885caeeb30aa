// Notification routing through message tables and virtual windows.
#include "window/NotifyPump.h"

#include <vector>

#include "control/ControlUI.h"

namespace ZvUI {

// The only entry is the end marker, so a plain pump's own table matches nothing.
const UIMessageTableEntry CNotifyPump::s_messageEntries[] = {
    {L"", L"", UISigEnd, nullptr},
};

// The null base ends the chain that DispatchByMessageTable walks up from a derived table.
const UIMessageTable CNotifyPump::s_messageTable = {nullptr, &CNotifyPump::s_messageEntries[0]};

const UIMessageTable* CNotifyPump::GetMessageTable() const
{
    return &s_messageTable;
}

bool CNotifyPump::RegisterVirtualWindow(CUIString name, CNotifyPump* pump)
{
    // Checked with moveToFront off, so registering leaves bucket order as it was.
    if (m_virtualWnds.Find(name, false) != nullptr)
        return false;
    return m_virtualWnds.Insert(name, pump);
}

bool CNotifyPump::UnregisterVirtualWindow(CUIString name)
{
    if (m_virtualWnds.Find(name, false) == nullptr)
        return false;
    return m_virtualWnds.Remove(name);
}

bool CNotifyPump::RouteNotify(UINotifyMessage& msg)
{
    // Notifications with no virtual-window name go straight to this pump's table.
    if (!msg.virtualWnd.IsEmpty()) {
        // Collected first: a handler may add or remove virtual windows.
        std::vector<CUIString> names;
        m_virtualWnds.ForEach([&](LPCWSTR key, LPVOID) {
            // The map compares keys exactly, so names differing only in case are separate entries;
            // every one matching ignoring case is collected.
            if (_wcsicmp(key, msg.virtualWnd) == 0)
                names.emplace_back(key);
        });
        for (const CUIString& name : names) {
            // Looked up again by name because an earlier pump's handler may have unregistered this
            // one; a name no longer present gives null and is skipped.
            auto* pump = static_cast<CNotifyPump*>(m_virtualWnds.Find(name, false));
            // The first virtual window whose table handles the notification ends routing;
            // otherwise this pump's own table gets it.
            if (pump != nullptr && pump->DispatchByMessageTable(msg))
                return true;
        }
    }
    return DispatchByMessageTable(msg);
}

bool CNotifyPump::DispatchByMessageTable(UINotifyMessage& msg)
{
    // Walks from the most derived table through each base link; the first table holding a matching
    // entry decides, even when its signature is neither kind.
    for (const UIMessageTable* table = GetMessageTable(); table != nullptr; table = table->base) {
        const UIMessageTableEntry* entry = FindMessageEntry(table->entries, msg);
        if (entry == nullptr)
            continue;
        // The generic pointer is cast back to the exact type UIPumpHandler stored for this
        // signature.
        switch (entry->signature) {
        case UISigParams: {
            auto fn = reinterpret_cast<void (CNotifyPump::*)(WPARAM, LPARAM)>(entry->handler);
            (this->*fn)(msg.wParam, msg.lParam);
            return true;
        }
        case UISigNotify: {
            auto fn = reinterpret_cast<void (CNotifyPump::*)(UINotifyMessage&)>(entry->handler);
            (this->*fn)(msg);
            return true;
        }
        default:
            return false;
        }
    }
    return false;
}

const UIMessageTableEntry* CNotifyPump::FindMessageEntry(const UIMessageTableEntry* entries,
                                                         const UINotifyMessage& msg)
{
    if (entries == nullptr)
        return nullptr;
    // A sender may be gone (queued notifications about deleted controls): it has no name then.
    const CUIString senderName = msg.sender != nullptr ? msg.sender->GetName() : CUIString();
    const UIMessageTableEntry* anySender = nullptr;
    for (const UIMessageTableEntry* e = entries; e->signature != UISigEnd; ++e) {
        if (e->type != msg.type.GetData())
            continue;
        // An entry for the named sender wins wherever it lies; an any-sender entry is kept as the
        // fallback, the last one if several match.
        if (e->controlName.IsEmpty())
            anySender = e;
        else if (e->controlName == senderName.GetData())
            return e;
    }
    return anySender;
}

} // namespace ZvUI
