// The manager's records listed for tests: what each one points at, by kind.
#include "manager/PaintManagerUI.h"

namespace ZvUI {

// Calls visit once for each non-null pointer the manager holds, tagged with the kind of record it
// sits in; a control held in several records is visited once per record.
void CPaintManagerUI::ForEachRecord(const std::function<void(const char* kind, const void* pointer)>& visit) const
{
    // Null entries stop here, so visit never receives nullptr.
    auto one = [&visit](const char* kind, const void* pointer) {
        if (pointer != nullptr)
            visit(kind, pointer);
    };
    auto each = [&one](const char* kind, const CUIPtrArray& list) {
        for (int i = 0; i < list.GetSize(); ++i)
            one(kind, list[i]);
    };
    one("focus", m_pFocus);
    one("focus after layout", m_pFocusAfterLayout);
    one("hover", m_pEventHover);
    one("click", m_pEventClick);
    one("key", m_pEventKey);
    // A timer record yields the control it fires for, not the record itself.
    for (int i = 0; i < m_aTimers.GetSize(); ++i)
        one("timer", static_cast<const UITimerInfo*>(m_aTimers[i])->control);
    m_mNameHash.ForEach([&one](LPCWSTR, LPVOID data) { one("name", data); });
    // Each option group is itself a list of controls; a name whose data is null is passed over.
    m_mOptionGroup.ForEach([&each](LPCWSTR, LPVOID data) {
        if (const auto* group = static_cast<const CUIPtrArray*>(data))
            each("option group", *group);
    });
    // A notification whose sender was forgotten holds null and is skipped.
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i)
        one("queued notification", static_cast<const UINotifyMessage*>(m_aAsyncNotify[i])->sender);
    each("after-paint control", m_aPostPaintControls);
    each("child window control", m_aChildWndControls);
    each("mouse-leave watcher", m_aNeedMouseLeaveNeeded);
    each("notify listener", m_aNotifiers);
    each("accelerator translator", m_aTranslateAccelerator);
    each("early filter", m_aPreMessageFilters);
    each("message filter", m_aMessageFilters);
}

} // namespace ZvUI
