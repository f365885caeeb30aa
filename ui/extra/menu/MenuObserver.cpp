// The process-wide observer of open menu windows and the table of check states.
#include "menu/MenuObserver.h"

#include <cwchar>

#include "manager/PaintManagerUI.h"

namespace ZvUI {

void MenuObserverImpl::AttachReceiver(MenuMenuReceiverImplBase* receiver)
{
    if (receiver == nullptr)
        return;
    // The link is recorded on both sides, so DetachFromObservers can undo it.
    m_receivers.Add(receiver);
    receiver->AttachObserver(this);
}

void MenuObserverImpl::DetachReceiver(MenuMenuReceiverImplBase* receiver)
{
    // Only the first entry for the receiver is removed. An unknown receiver is ignored.
    const int index = m_receivers.Find(receiver);
    if (index >= 0)
        m_receivers.Remove(index);
}

void MenuObserverImpl::Broadcast(MenuBroadcastParam param)
{
    // Walking back to front means a receiver that detaches itself does not cause the next one to
    // be skipped.
    for (int i = m_receivers.GetSize() - 1; i >= 0; --i) {
        // A receiver may detach others while it handles the broadcast.
        if (i >= m_receivers.GetSize())
            continue;
        if (auto* receiver = static_cast<MenuMenuReceiverImplBase*>(m_receivers[i]))
            receiver->OnBroadcast(param);
    }
}

void MenuObserverImpl::ForgetGoneOwner() const
{
    if (m_hwndOwner == nullptr)
        return;
    // Only a manager still listed is read; its serial tells it from a new one at the same address.
    const bool alive = ::IsWindow(m_hwndOwner) && CPaintManagerUI::GetAllManagers()->Find(m_pOwnerManager) >= 0 &&
                       m_pOwnerManager->GetWindowSerial() == m_ownerSerial &&
                       m_pOwnerManager->GetWindowHandle() == m_hwndOwner;
    if (alive)
        return;
    // Owner, handle, serial and check table are dropped together, so a table tied to a gone owner
    // is never returned.
    m_pOwnerManager = nullptr;
    m_hwndOwner = nullptr;
    m_ownerSerial = 0;
    m_pCheckStates = nullptr;
}

void MenuObserverImpl::SetOwnerManager(CPaintManagerUI* manager)
{
    // A stale owner is cleared first, dropping its check table along with it. A live owner's table
    // is kept for the new owner.
    ForgetGoneOwner();
    m_pOwnerManager = manager;
    m_hwndOwner = manager != nullptr ? manager->GetWindowHandle() : nullptr;
    m_ownerSerial = manager != nullptr ? manager->GetWindowSerial() : 0;
}

CPaintManagerUI* MenuObserverImpl::GetOwnerManager() const
{
    ForgetGoneOwner();
    return m_pOwnerManager;
}

void MenuObserverImpl::SetCheckStateMap(CUIStringMap* map)
{
    // Clearing a gone owner first keeps this call from dropping the map just set. A later read
    // still drops it if the owner recorded then has gone.
    ForgetGoneOwner();
    m_pCheckStates = map;
}

CUIStringMap* MenuObserverImpl::GetCheckStateMap() const
{
    ForgetGoneOwner();
    return m_pCheckStates;
}

MenuMenuReceiverImplBase* MenuObserverImpl::GetReceiver(int index) const
{
    return static_cast<MenuMenuReceiverImplBase*>(m_receivers.GetAt(index));
}

void MenuReceiverImpl::AttachObserver(MenuMenuObserverImplBase* observer)
{
    m_observers.Add(observer);
}

void MenuReceiverImpl::DetachFromObservers()
{
    // Each observer drops this receiver, then the list is emptied so none is detached twice.
    for (int i = 0; i < m_observers.GetSize(); ++i) {
        if (auto* observer = static_cast<MenuMenuObserverImplBase*>(m_observers[i]))
            observer->DetachReceiver(this);
    }
    m_observers.Empty();
}

MenuObserverImpl& GetMenuObserver()
{
    // A function-local static, created on first use and shared by the whole process.
    static MenuObserverImpl observer;
    return observer;
}

// --- check states ---

MenuCheckInfo* SetMenuCheckState(LPCWSTR name, bool checked)
{
    CUIStringMap* map = GetMenuObserver().GetCheckStateMap();
    // Returns null for a null or empty name or when no table is set.
    if (name == nullptr || name[0] == L'\0' || map == nullptr)
        return nullptr;
    auto* info = static_cast<MenuCheckInfo*>(map->Find(name));
    // A first call for a name allocates a zero-initialised record, copies at most 255 characters
    // into it, and adds it to the table.
    if (info == nullptr) {
        info = new MenuCheckInfo{};
        wcsncpy(info->name, name, 255);
        map->Insert(name, info);
    }
    info->checked = checked;
    return info;
}

MenuCheckInfo* GetMenuCheckInfo(LPCWSTR name)
{
    CUIStringMap* map = GetMenuObserver().GetCheckStateMap();
    // Unlike SetMenuCheckState, an empty name is still looked up here.
    if (name == nullptr || map == nullptr)
        return nullptr;
    return static_cast<MenuCheckInfo*>(map->Find(name));
}

void ClearMenuCheckStates()
{
    CUIStringMap* map = GetMenuObserver().GetCheckStateMap();
    if (map == nullptr)
        return;
    // The records are deleted before the map is emptied. The map itself stays installed.
    map->ForEach([](LPCWSTR, LPVOID data) { delete static_cast<MenuCheckInfo*>(data); });
    map->RemoveAll();
}

} // namespace ZvUI
