// The check box drawn inside an extended-list header item or row: its images, state and input.
#include "listex/ListExCheckBox.h"

#include <cwchar>

#include "control/ButtonUI.h"
#include "control/ControlUI.h"
#include "list/ListSupport.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "control/StateImages.h"
#include "utils/UIAttributeValues.h"

namespace ZvUI {

namespace {

int Unscale(const CControlUI& control, int value)
{
    CPaintManagerUI* manager = control.GetManager();
    const int scale = manager != nullptr ? manager->GetDpiHelper()->GetScale() : 100;
    return scale > 0 ? ::MulDiv(value, 100, scale) : value;
}

} // namespace

bool CListExCheckBox::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    using list_support::Is;
    // Returns true only for the checkbox-prefixed names it takes, so a caller can pass every other
    // attribute on to its own base, as the row's SetAttribute does. Width and height are stored
    // unscaled; images are stored as the given strings.
    if (Is(name, L"checkboxwidth"))
        m_nWidth = attr::ParseInt(value);
    else if (Is(name, L"checkboxheight"))
        m_nHeight = attr::ParseInt(value);
    else if (Is(name, L"checkboxnormalimage"))
        m_sNormal = value;
    else if (Is(name, L"checkboxhotimage"))
        m_sHot = value;
    else if (Is(name, L"checkboxpushedimage"))
        m_sPushed = value;
    else if (Is(name, L"checkboxfocusedimage"))
        m_sFocused = value;
    else if (Is(name, L"checkboxdisabledimage"))
        m_sDisabled = value;
    else if (Is(name, L"checkboxselectedimage"))
        m_sSelected = value;
    else if (Is(name, L"checkboxforeimage"))
        m_sFore = value;
    else
        return false;
    return true;
}

int CListExCheckBox::GetScaledWidth(const CControlUI& control) const
{
    // Uses the same scaling as GetRect, so the indent a row gives its text for the box matches the
    // box's own width.
    return list_support::Scale(control, m_nWidth);
}

RECT CListExCheckBox::GetRect(const CControlUI& control, const RECT& rcItem) const
{
    // Header and rows share one offset and one size, so the boxes line up at every DPI.
    const int width = list_support::Scale(control, m_nWidth);
    const int height = list_support::Scale(control, m_nHeight);
    const int left = rcItem.left + list_support::Scale(control, 6);
    // Centres the box vertically: an item 30 px tall with a 16 px box gives top = rcItem.top + 7.
    // A box taller than the item gets a negative offset and overhangs equally above and below.
    const int top = rcItem.top + (rcItem.bottom - rcItem.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

bool CListExCheckBox::SetChecked(bool checked)
{
    // Returns whether anything changed, so callers invalidate only on a real change. The Selected
    // bit of m_uState mirrors m_bChecked, so Paint can choose the selected image from the state
    // alone.
    if (m_bChecked == checked)
        return false;
    m_bChecked = checked;
    if (checked)
        m_uState |= ButtonStateSelected;
    else
        m_uState &= ~ButtonStateSelected;
    return true;
}

bool CListExCheckBox::HandleEvent(CControlUI& control, const UIControlEvent& event, const RECT& box)
{
    // The manager hands presses to disabled controls too. A disabled item keeps no press either,
    // so a release after it is enabled again ticks nothing.
    if (!control.IsEnabled()) {
        const UINT before = m_uState;
        m_uState &= ~(ButtonStatePushed | ButtonStateCaptured | ButtonStateHot);
        if (before != m_uState)
            control.Invalidate();
        return false;
    }
    // Only presses that start inside the box capture it. A release then toggles the check only if
    // it is also inside. Example: down inside sets pushed and captured; moving out clears pushed
    // but keeps captured; moving back sets pushed; up inside toggles and clears both bits.
    const bool inside = ::PtInRect(&box, event.mousePoint) != FALSE;
    const UINT before = m_uState;
    bool toggled = false;
    switch (event.type) {
    case EventButtonDown:
    // A double click replaces the second button-down of a quick pair, so it is taken as a press
    // too.
    case EventDoubleClick:
        if (inside)
            m_uState |= ButtonStatePushed | ButtonStateCaptured;
        break;
    case EventMouseMove:
        // While a press is captured, the pointer position drives the pushed bit instead of the hot
        // bit, and the hot bit is left as it was.
        if ((m_uState & ButtonStateCaptured) != 0)
            m_uState = inside ? (m_uState | ButtonStatePushed) : (m_uState & ~ButtonStatePushed);
        else
            m_uState = inside ? (m_uState | ButtonStateHot) : (m_uState & ~ButtonStateHot);
        break;
    case EventButtonUp:
        // A release with no captured press, such as one whose press began elsewhere, changes
        // nothing.
        if ((m_uState & ButtonStateCaptured) != 0) {
            if (inside) {
                SetChecked(!m_bChecked);
                toggled = true;
            }
            m_uState &= ~(ButtonStatePushed | ButtonStateCaptured);
        }
        break;
    case EventMouseEnter:
        if (inside)
            m_uState |= ButtonStateHot;
        break;
    case EventMouseLeave:
        m_uState &= ~ButtonStateHot;
        break;
    default:
        break;
    }
    // A toggle also flips the Selected bit, so either change needs a repaint.
    if (before != m_uState || toggled)
        control.Invalidate();
    return toggled;
}

// Returns false for an empty image, so Paint can fall through to its next candidate. Otherwise the
// box becomes offsets from the control's top-left, unscaled: box left 110, item left 100 and scale
// 200 give dest x = 5.
bool CListExCheckBox::DrawInto(HDC hDC, CControlUI& control, const CUIString& image, const RECT& box)
{
    if (image.IsEmpty())
        return false;
    // The modify string is read in 96-dpi units, relative to the control.
    const RECT& item = control.GetPos();
    wchar_t modify[96] = {};
    swprintf(modify, 96, L"dest='%d,%d,%d,%d'", Unscale(control, box.left - item.left),
             Unscale(control, box.top - item.top), Unscale(control, box.right - item.left),
             Unscale(control, box.bottom - item.top));
    return control.DrawImage(hDC, image.GetData(), modify);
}

void CListExCheckBox::Paint(HDC hDC, CControlUI& control, const RECT& box)
{
    m_uState &= ~ButtonStatePushed;
    // When checked, the selected image comes first. If it draws, the state images and the normal
    // image are skipped, and only the fore image is drawn over it.
    bool drawn = (m_uState & ButtonStateSelected) != 0 && DrawInto(hDC, control, m_sSelected, box);
    if (!drawn) {
        UpdateFocusAndEnabledBits(control, m_uState);
        // The first of disabled, pushed, hot and focused that the state holds is tried; if it is
        // missing or fails, the normal image is tried. If either draws, the fore image is skipped;
        // if neither does, the fore image is drawn alone.
        const CUIString* pick = PickStateImage(m_uState, {{ButtonStateDisabled, m_sDisabled},
                                                          {ButtonStatePushed, m_sPushed},
                                                          {ButtonStateHot, m_sHot},
                                                          {ButtonStateFocused, m_sFocused}});
        if ((pick != nullptr && DrawInto(hDC, control, *pick, box)) || DrawInto(hDC, control, m_sNormal, box))
            return;
    }
    DrawInto(hDC, control, m_sFore, box);
}

} // namespace ZvUI
