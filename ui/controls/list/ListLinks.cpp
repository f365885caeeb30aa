// A text row's links: made on the first html paint, found by point, cleared past the last one.
#include "list/ListLinks.h"

#include "render/UIRender.h"

namespace ZvUI {

int CListLinks::At(POINT pt) const
{
    for (int i = 0; i < m_count; ++i) {
        if (::PtInRect(&m_slots->rects[i], pt))
            return i;
    }
    return -1;
}

const CUIString* CListLinks::GetText(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return &m_slots->texts[index];
}

void CListLinks::DrawHtml(HDC hDC, CPaintManagerUI* manager, RECT cell, LPCWSTR text, DWORD color, int font,
                          UINT style)
{
    if (m_slots == nullptr)
        m_slots = std::make_unique<Slots>();
    // Never more links than slots are left.
    int links = kMax - m_count;
    CUIRender::DrawHtmlText(hDC, manager, cell, text, color, &m_slots->rects[m_count], &m_slots->texts[m_count], links,
                            font, style);
    m_count += links;
}

void CListLinks::End()
{
    if (m_slots == nullptr)
        return;
    for (int i = m_count; i < kMax; ++i) {
        ::SetRectEmpty(&m_slots->rects[i]);
        m_slots->texts[i].Empty();
    }
}

} // namespace ZvUI
