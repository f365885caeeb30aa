// A row's due place in its body: its last place plus whatever the body scrolled since.
#include "list/ListRowPlacement.h"

#include "list/ListBodyUI.h"

namespace ZvUI {

void CListRowPlacement::NotePlaced(const CControlUI& row, const RECT& rc)
{
    m_pBody = dynamic_cast<const CListBodyUI*>(row.GetParent());
    m_target = rc;
    m_bPending = false;
    if (m_pBody != nullptr) {
        m_shiftX = m_pBody->GetCarriedShiftX();
        m_shiftY = m_pBody->GetCarriedShiftY();
    }
}

void CListRowPlacement::NotePending(const CListBodyUI& body, const RECT& target)
{
    m_pBody = &body;
    m_target = target;
    m_shiftX = body.GetCarriedShiftX();
    m_shiftY = body.GetCarriedShiftY();
    m_bPending = true;
}

bool CListRowPlacement::IsBehind(const CControlUI& row, RECT& due) const
{
    // A row that left the body (or never was in one) is where its last SetPos put it.
    if (m_pBody == nullptr || row.GetParent() != m_pBody)
        return false;
    const LONGLONG dx = m_pBody->GetCarriedShiftX() - m_shiftX;
    const LONGLONG dy = m_pBody->GetCarriedShiftY() - m_shiftY;
    if (!m_bPending && dx == 0 && dy == 0)
        return false;
    due = m_target;
    ::OffsetRect(&due, static_cast<int>(dx), static_cast<int>(dy));
    return true;
}

} // namespace ZvUI
