// Control base: attribute parsing, geometry requests, state, invalidation and the default event path.
#include "control/ControlUI.h"

#include <cstdlib>
#include <cwchar>

#include "control/LayoutCost.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIClipGuard.h"
#include "render/UIRender.h"
#include "resource/UIResourceTable.h"
#include "utils/UIAttributeValues.h"
#include "utils/UIWorkCounts.h"

namespace ZvUI {

using attr::Is;
using attr::IsTrue;
using attr::ParseInt;
using attr::ParseColor;
using attr::ParseColorNoBlanks;
using attr::ParseRect;
using attr::ParseSize;

namespace {

// What the getters of texts a control was never given answer.
const CUIString& NoText()
{
    // A function-local static built on the first call. It is returned by reference, so getters
    // that answer const CUIString& have a lasting object to point to when the rare block was never
    // allocated.
    static const CUIString empty;
    return empty;
}

// Pairs a cursor word used in attributes with the system cursor resource id that DoEvent loads.
// SetAttribute reads it from name to id, and GetCursorName reads it from id back to name.
struct CursorName {
    LPCWSTR name;
    WORD id;
};

// Both directions search linearly and the first match wins. SetAttribute compares names ignoring
// case; GetCursorName compares ids, so an id that is not listed here gets an empty name.
constexpr CursorName kCursors[] = {
    {L"arrow", 32512},    {L"ibeam", 32513},    {L"wait", 32514},     {L"cross", 32515},
    {L"uparrow", 32516},  {L"size", 32640},     {L"icon", 32641},     {L"sizenwse", 32642},
    {L"sizenesw", 32643}, {L"sizewe", 32644},   {L"sizens", 32645},   {L"sizeall", 32646},
    {L"no", 32648},       {L"hand", 32649},
};

// A style whose list names itself (directly or through "style") would recurse forever.
constexpr int kMaxStyleDepth = 16;
// A single counter shared by every control. It holds how many ApplyAttributeListCounted frames are
// open at the moment, and both list functions check it against kMaxStyleDepth before doing any
// work.
int g_styleDepth = 0;

// Each frame raises the counter on entry and lowers it on every way out, including the early
// returns in ApplyAttributeListCounted, so the depth never drifts after a malformed list.
class StyleDepthGuard {
public:
    StyleDepthGuard() { ++g_styleDepth; }
    // Copying is deleted so that no copy can lower the shared counter a second time.
    StyleDepthGuard(const StyleDepthGuard&) = delete;
    StyleDepthGuard& operator=(const StyleDepthGuard&) = delete;
    ~StyleDepthGuard() { --g_styleDepth; }
};

// Steps over exactly one separator, never past the terminator.
LPCWSTR SkipSeparator(LPCWSTR end)
{
    // wcstod leaves end on the first character it did not use. When that character is the
    // terminator, stepping one past it would read beyond the string.
    return *end != L'\0' ? end + 1 : end;
}

// Reads up to four numbers, each separated by any single character. For "0.1,0.2,0.5,0.9" the
// result is {0.1,0.2,0.5,0.9}. Once the terminator is reached, wcstod consumes nothing and returns
// 0, so missing trailing parts become 0: "0.5,0.5" gives {0.5,0.5,0,0}.
void ParseDoubles(LPCWSTR value, double (&out)[4])
{
    LPCWSTR p = value;
    for (double& part : out) {
        LPWSTR end = nullptr;
        part = std::wcstod(p, &end);
        p = SkipSeparator(end);
    }
}

// Each word, split on commas or spaces, edits the incoming bit set in turn. Later words override
// earlier ones on the same axis, and the other axis keeps its bits. From DT_RIGHT|DT_BOTTOM,
// "center,top" clears DT_RIGHT and sets DT_CENTER, then clears DT_VCENTER|DT_BOTTOM, leaving only
// DT_CENTER. "null" resets everything to 0, and unknown words change nothing.
UINT ParseFloatAlign(LPCWSTR value, UINT align)
{
    CUIString word;
    // The loop also visits the terminator, so the last word is applied when ch is '\0'.
    for (LPCWSTR p = value;; p = ::CharNextW(p)) {
        const wchar_t ch = *p;
        if (ch != L'\0' && ch != L',' && ch != L' ') {
            word += ch;
            continue;
        }
        // An empty word, from two separators in a row, matches no branch and is skipped.
        if (word == L"null") {
            align = 0;
        } else if (word == L"left") {
            align &= ~(DT_CENTER | DT_RIGHT);
        } else if (word == L"center") {
            align &= ~DT_RIGHT;
            align |= DT_CENTER;
        } else if (word == L"right") {
            align &= ~DT_CENTER;
            align |= DT_RIGHT;
        } else if (word == L"top") {
            align &= ~(DT_VCENTER | DT_BOTTOM);
        } else if (word == L"vcenter") {
            align &= ~DT_BOTTOM;
            align |= DT_VCENTER;
        } else if (word == L"bottom") {
            align &= ~DT_VCENTER;
            align |= DT_BOTTOM;
        }
        // Cleared after every separator so that words do not run together.
        word.Empty();
        if (ch == L'\0')
            break;
    }
    return align;
}

} // namespace

// --- lifetime ---

CControlUI::CControlUI() = default;

// Destroy handlers run first, while the control is whole and still bound. The owned custom
// attribute strings are freed next. The manager is told last, so it can drop what it holds for
// this control.
CControlUI::~CControlUI()
{
    if (DestroyHandlers.HasDelegates())
        DestroyHandlers.Invoke(this);
    RemoveAllCustomAttributes();
    if (m_pManager != nullptr)
        m_pManager->ControlDestroyed(this);
}

// --- identity ---

CUIString CControlUI::GetName() const
{
    return m_sName;
}

void CControlUI::SetName(LPCWSTR name)
{
    m_sName = name;
}

LPCWSTR CControlUI::GetClass() const
{
    return L"ControlUI";
}

// Only "Control" answers here, compared ignoring case; a null name gets nullptr.
LPVOID CControlUI::GetInterface(LPCWSTR name)
{
    if (name != nullptr && _wcsicmp(name, L"Control") == 0)
        return this;
    return nullptr;
}

UINT CControlUI::GetControlFlags() const
{
    return m_uControlFlags;
}

void CControlUI::SetControlFlags(UINT flags)
{
    m_uControlFlags = flags;
}

UINT CControlUI::GetStoredControlFlags() const
{
    return m_uControlFlags;
}

bool CControlUI::Activate()
{
    // A hidden or disabled control refuses to act.
    return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const
{
    return m_pManager;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // Both ends of the binding change together: the manager left behind must hold nothing
    // that names this control once it lives elsewhere or nowhere.
    if (manager != m_pManager) {
        // The old manager is kept so that it can be told to unbind after m_pManager already names
        // the new one.
        CPaintManagerUI* old = m_pManager;
        m_pManager = manager;
        if (old != nullptr)
            old->ControlUnbound(this);
        if (manager != nullptr) {
            manager->ControlBound(this);
            // What it cost to build is held by the window it lives in; one taken out and kept
            // stays counted where it was until it goes or lives elsewhere.
            m_layoutCharge.MoveTo(manager->GetLayoutBudget());
        }
    }
    // The parent is replaced even when the manager is unchanged, so moving a control within the
    // same window still re-parents it.
    m_pParent = parent;
    // Init runs only when it is asked for and a parent is given; a root bound with a null parent
    // is not initialized here.
    if (init && m_pParent != nullptr)
        Init();
}

CControlUI* CControlUI::GetParent() const
{
    return m_pParent;
}

// --- text ---

CUIString CControlUI::GetText() const
{
    // With resource text on, the stored text is an id; the table answers the id itself when
    // it has no text for it.
    if (m_bResourceText)
        return CUIResourceTable::Instance()->GetText(m_sText, nullptr);
    return m_sText;
}

void CControlUI::SetText(LPCWSTR text)
{
    // A null text compares as empty, so clearing an already empty control stores nothing and does
    // not repaint.
    if (m_sText == (text != nullptr ? text : L""))
        return;
    m_sText = text;
    // The sequence {\n} becomes a real line break. Because the replacement comes after the
    // comparison, the stored text is the converted one, and a later call with the same raw text
    // containing {\n} does not compare equal.
    m_sText.Replace(L"{\\n}", L"\n");
    Invalidate();
}

bool CControlUI::IsResourceText() const
{
    return m_bResourceText;
}

void CControlUI::SetResourceText(bool resource)
{
    if (m_bResourceText == resource)
        return;
    m_bResourceText = resource;
    // GetText and GetToolTip answer differently once this changes, so the control repaints.
    Invalidate();
}

bool CControlUI::IsDragEnabled() const
{
    return m_bDragEnabled;
}

void CControlUI::SetDragEnabled(bool enable)
{
    m_bDragEnabled = enable;
}

bool CControlUI::IsDropEnabled() const
{
    return m_bDropEnabled;
}

void CControlUI::SetDropEnabled(bool enable)
{
    m_bDropEnabled = enable;
}

bool CControlUI::IsRichEvent() const
{
    return m_bRichEvent;
}

void CControlUI::SetRichEvent(bool enable)
{
    m_bRichEvent = enable;
}

// --- geometry ---

RECT CControlUI::GetRelativePos() const
{
    // A control with no parent reports an empty rectangle, not its own m_rcItem.
    if (m_pParent == nullptr)
        return RECT{0, 0, 0, 0};
    const RECT& parent = m_pParent->GetPos();
    // Shifts the item into the parent's coordinates. An item at (110,40,210,70) inside a parent at
    // (100,20,…) gives (10,20,110,50).
    RECT rc = m_rcItem;
    ::OffsetRect(&rc, -parent.left, -parent.top);
    return rc;
}

RECT CControlUI::GetClientPos() const
{
    return m_rcItem;
}

const RECT& CControlUI::GetPos() const
{
    return m_rcItem;
}

void CControlUI::SetPos(RECT rc, bool invalidate)
{
    // Counts one placement in the work counters, whether or not anything else happens.
    work_count::Add(work_count::kPlaced);
    // An inverted rectangle collapses to zero size at its left or top edge; for example, left 10
    // with right 5 becomes right 10.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;

    // The repaint covers the old area as well, so nothing is left drawn where the control was. A
    // control never placed before has an empty old rectangle, so only the new one counts.
    RECT invalidateRc = m_rcItem;
    if (::IsRectEmpty(&invalidateRc))
        invalidateRc = rc;
    m_rcItem = rc;
    // Without a manager the position is stored, but no size handlers run and the update flags stay
    // as they were.
    if (m_pManager == nullptr)
        return;

    // This guard lets a size handler call SetPos on this same control: the position is stored, but
    // the handlers are not entered again.
    if (!m_bInSizeHandlers) {
        m_bInSizeHandlers = true;
        SizeHandlers.Invoke(this);
        m_bInSizeHandlers = false;
    }
    // The position just given answers any pending layout request, so a later NeedUpdate starts a
    // fresh invalidation.
    m_bUpdateNeeded = false;
    m_bUpdateInvalidated = false;

    // The old and new areas are joined, then clipped by each ancestor in turn. A hidden ancestor,
    // or an area fully outside one, sends no invalidation. For example, old (0,0,50,20) and new
    // (40,0,90,20) join to (0,0,90,20); a parent at (0,0,60,100) clips that to (0,0,60,20).
    if (invalidate && IsVisible()) {
        ::UnionRect(&invalidateRc, &invalidateRc, &m_rcItem);
        for (CControlUI* parent = m_pParent; parent != nullptr; parent = parent->GetParent()) {
            if (!parent->IsVisible())
                return;
            RECT clipped = {};
            if (!::IntersectRect(&clipped, &invalidateRc, &parent->GetPos()))
                return;
            invalidateRc = clipped;
        }
        m_pManager->Invalidate(invalidateRc);
    }
}

void CControlUI::Move(SIZE offset, bool /*invalidate*/)
{
    // Only the stored, unscaled offset moves. m_rcItem changes later, when the parent's layout
    // calls SetPos.
    m_cXY.cx += offset.cx;
    m_cXY.cy += offset.cy;
    NeedParentUpdate();
}

int CControlUI::GetWidth() const
{
    return m_rcItem.right - m_rcItem.left;
}

int CControlUI::GetHeight() const
{
    return m_rcItem.bottom - m_rcItem.top;
}

int CControlUI::GetLayoutWidth() const
{
    // A floating control reports its placed size; any other control reports its requested fixed
    // size, scaled.
    return m_bFloat ? GetWidth() : GetFixedWidth();
}

int CControlUI::GetLayoutHeight() const
{
    return m_bFloat ? GetHeight() : GetFixedHeight();
}

int CControlUI::GetX() const
{
    return m_rcItem.left;
}

int CControlUI::GetY() const
{
    return m_rcItem.top;
}

RECT CControlUI::GetPadding() const
{
    // Padding is stored unscaled and scaled to the manager's DPI on every read; without a manager
    // it is returned as stored.
    return ScaleRectValue(m_rcPadding);
}

void CControlUI::SetPadding(RECT padding)
{
    // Unchanged padding asks for no layout, the same rule the size setters below keep.
    if (::EqualRect(&m_rcPadding, &padding))
        return;
    m_rcPadding = padding;
    NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY() const
{
    // m_cXY is the unscaled offset set by the "pos" attribute and by Move; it is scaled on every
    // read.
    return ScaleSizeValue(m_cXY);
}

void CControlUI::SetFixedXY(SIZE xy)
{
    if (m_cXY.cx == xy.cx && m_cXY.cy == xy.cy)
        return;
    m_cXY = xy;
    NeedParentUpdate();
}

SIZE CControlUI::GetFixedSize() const
{
    return ScaleSizeValue(m_cxyFixed);
}

int CControlUI::GetFixedWidth() const
{
    return ScaleValue(m_cxyFixed.cx);
}

void CControlUI::SetFixedWidth(int cx)
{
    // An unchanged size asks for no layout: a control that sizes itself while it paints would
    // otherwise lay the window out again after every paint.
    if (cx < 0 || m_cxyFixed.cx == cx)
        return;
    // Stored unscaled; GetFixedWidth scales it on read. A negative width, for example width="-5",
    // was already ignored above and the old width stays.
    m_cxyFixed.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetFixedHeight() const
{
    return ScaleValue(m_cxyFixed.cy);
}

void CControlUI::SetFixedHeight(int cy)
{
    // Same rules as SetFixedWidth: a negative value is ignored, and an unchanged one asks for no
    // layout.
    if (cy < 0 || m_cxyFixed.cy == cy)
        return;
    m_cxyFixed.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMinWidth() const
{
    return ScaleValue(m_cxyMin.cx);
}

void CControlUI::SetMinWidth(int cx)
{
    // The min and max setters follow the same rules: negatives are dropped, and only a real change
    // asks the parent for layout.
    if (cx < 0 || m_cxyMin.cx == cx)
        return;
    m_cxyMin.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetMaxWidth() const
{
    return ScaleValue(m_cxyMax.cx);
}

void CControlUI::SetMaxWidth(int cx)
{
    if (cx < 0 || m_cxyMax.cx == cx)
        return;
    m_cxyMax.cx = cx;
    NeedParentUpdate();
}

int CControlUI::GetMinHeight() const
{
    return ScaleValue(m_cxyMin.cy);
}

void CControlUI::SetMinHeight(int cy)
{
    if (cy < 0 || m_cxyMin.cy == cy)
        return;
    m_cxyMin.cy = cy;
    NeedParentUpdate();
}

int CControlUI::GetMaxHeight() const
{
    return ScaleValue(m_cxyMax.cy);
}

void CControlUI::SetMaxHeight(int cy)
{
    if (cy < 0 || m_cxyMax.cy == cy)
        return;
    m_cxyMax.cy = cy;
    NeedParentUpdate();
}

void CControlUI::GetFloatPercent(double& left, double& top, double& right, double& bottom) const
{
    // The fractions are returned exactly as stored, never scaled.
    left = m_floatPercent[0];
    top = m_floatPercent[1];
    right = m_floatPercent[2];
    bottom = m_floatPercent[3];
}

void CControlUI::SetFloatPercent(double left, double top, double right, double bottom)
{
    // The doubles are compared exactly, so only identical values count as unchanged.
    if (m_floatPercent[0] == left && m_floatPercent[1] == top && m_floatPercent[2] == right &&
        m_floatPercent[3] == bottom)
        return;
    m_floatPercent[0] = left;
    m_floatPercent[1] = top;
    m_floatPercent[2] = right;
    m_floatPercent[3] = bottom;
    NeedParentUpdate();
}

void CControlUI::SetFloatAlign(UINT align)
{
    if (m_uFloatAlign == align)
        return;
    m_uFloatAlign = align;
    NeedParentUpdate();
}

UINT CControlUI::GetFloatAlign() const
{
    return m_uFloatAlign;
}

// --- tooltip, cursor, shortcut, user data ---

CControlUI::RareTexts& CControlUI::Rare()
{
    // The block is allocated on first write. A control that never gets a tooltip, user data,
    // gradient or virtual window name carries only a null pointer.
    if (m_pRare == nullptr)
        m_pRare = std::make_unique<RareTexts>();
    return *m_pRare;
}

CUIString CControlUI::GetToolTip() const
{
    // No block means no tooltip was ever stored.
    if (m_pRare == nullptr)
        return CUIString();
    // As with GetText, the stored tooltip is treated as a resource id while resource text is on.
    if (m_bResourceText)
        return CUIResourceTable::Instance()->GetText(m_pRare->toolTip, nullptr);
    return m_pRare->toolTip;
}

void CControlUI::SetToolTip(LPCWSTR text)
{
    // An empty tooltip on a control without the block allocates nothing. Once the block exists, an
    // empty text clears the stored tooltip.
    if (m_pRare == nullptr && (text == nullptr || text[0] == L'\0'))
        return;
    CUIString& tip = Rare().toolTip;
    tip = text;
    // The marker <n> becomes a CR LF line break in the stored tooltip.
    tip.Replace(L"<n>", L"\r\n");
}

void CControlUI::SetToolTipWidth(int width)
{
    m_nTooltipWidth = width;
}

int CControlUI::GetToolTipWidth() const
{
    // The width is stored unscaled and scaled on read, like the sizes.
    return ScaleValue(m_nTooltipWidth);
}

WORD CControlUI::GetCursor() const
{
    return m_wCursor;
}

CUIString CControlUI::GetCursorName() const
{
    // A cursor never set (0) or an id missing from the table gives an empty name.
    for (const CursorName& c : kCursors) {
        if (c.id == m_wCursor)
            return CUIString(c.name);
    }
    return CUIString();
}

void CControlUI::SetCursor(WORD cursor)
{
    m_wCursor = cursor;
    Invalidate();
}

wchar_t CControlUI::GetShortcut() const
{
    return m_chShortcut;
}

void CControlUI::SetShortcut(wchar_t ch)
{
    m_chShortcut = ch;
}

bool CControlUI::IsContextMenuUsed() const
{
    return m_bMenuUsed;
}

void CControlUI::SetContextMenuUsed(bool used)
{
    m_bMenuUsed = used;
}

const CUIString& CControlUI::GetUserData() const
{
    // NoText keeps the returned reference valid when no block exists.
    return m_pRare != nullptr ? m_pRare->userData : NoText();
}

void CControlUI::SetUserData(LPCWSTR text)
{
    // Same rule as SetToolTip: empty text on a control without the block allocates nothing.
    if (m_pRare == nullptr && (text == nullptr || text[0] == L'\0'))
        return;
    Rare().userData = text;
}

UINT_PTR CControlUI::GetTag() const
{
    return m_pTag;
}

void CControlUI::SetTag(UINT_PTR tag)
{
    m_pTag = tag;
}

// --- state ---

bool CControlUI::IsVisibleOwn() const
{
    return m_bVisible;
}

bool CControlUI::IsVisible() const
{
    // Both flags must be set. A parent that hides its children through SetInternVisible leaves
    // each child's own flag as it was.
    return m_bVisible && m_bInternVisible;
}

void CControlUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    // Visibility is compared as it shows on screen. While intern visibility is off, flipping the
    // own flag changes nothing that shows, so no layout or OnShownChanged follows.
    const bool wasVisible = IsVisible();
    m_bVisible = visible;
    // The focus flag is cleared on any real change, showing as well as hiding.
    m_bFocused = false;
    // A hidden control cannot keep the keyboard focus, so the manager's focus is cleared.
    if (!visible && m_pManager != nullptr && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible) {
        NeedParentUpdate();
        OnShownChanged(IsVisible());
    }
}

void CControlUI::SetInternVisible(bool visible)
{
    // There is no early return on an unchanged value, but OnShownChanged still fires only on an
    // effective change. Unlike SetVisible, no layout is requested here.
    const bool wasVisible = IsVisible();
    m_bInternVisible = visible;
    if (!visible && m_pManager != nullptr && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        OnShownChanged(IsVisible());
}

bool CControlUI::IsEnabled() const
{
    return m_bEnabled;
}

void CControlUI::SetEnabled(bool enable)
{
    if (m_bEnabled == enable)
        return;
    m_bEnabled = enable;
    // A disabled control takes no keys: the focus leaves it, as it leaves a hidden one, and Tab
    // goes on from the start rather than from a control the search passes over.
    if (!enable && m_pManager != nullptr && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_bMouseEnabled;
}

void CControlUI::SetMouseEnabled(bool enable)
{
    m_bMouseEnabled = enable;
}

bool CControlUI::IsKeyboardEnabled() const
{
    return m_bKeyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool enable)
{
    m_bKeyboardEnabled = enable;
}

bool CControlUI::IsFocused() const
{
    return m_bFocused;
}

void CControlUI::SetFocus()
{
    // m_bFocused is not set here; it is set when EventSetFocus reaches DoEvent.
    if (m_pManager != nullptr)
        m_pManager->SetFocus(this);
}

bool CControlUI::IsFloat() const
{
    return m_bFloat;
}

void CControlUI::SetFloat(bool isFloat)
{
    if (m_bFloat == isFloat)
        return;
    m_bFloat = isFloat;
    NeedParentUpdate();
}

// --- tree and events ---

CControlUI* CControlUI::FindControl(FindControlProc proc, LPVOID data, UINT flags)
{
    // The filters are checked in order, and proc is called only for a control that passes every
    // filter asked for. FindHitTest needs data to point at a POINT, and it also refuses controls
    // that take no mouse input.
    if ((flags & FindVisible) != 0 && !IsVisible())
        return nullptr;
    if ((flags & FindEnabled) != 0 && !IsEnabled())
        return nullptr;
    if ((flags & FindHitTest) != 0) {
        if (!m_bMouseEnabled || data == nullptr)
            return nullptr;
        if (!::PtInRect(&m_rcItem, *static_cast<const POINT*>(data)))
            return nullptr;
    }
    return proc(this, data);
}

void CControlUI::Init()
{
    // DoInit runs before the handlers, so handlers see the control after its own setup.
    DoInit();
    InitHandlers.Invoke(this);
}

void CControlUI::DoInit() {}

void CControlUI::Event(UIControlEvent& event)
{
    // The handlers get the first say, and the default handling runs only when they answer true.
    if (EventHandlers.Invoke(&event))
        DoEvent(event);
}

void CControlUI::DoEvent(UIControlEvent& event)
{
    switch (event.type) {
    case EventSetCursor: {
        // A cursor of 0 means none was chosen, and the fallback is the id the table pairs with
        // "arrow".
        const WORD id = m_wCursor != 0 ? m_wCursor : 32512;
        ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
        return;
    }
    case EventSetFocus:
        // The flag follows the focus events, and the repaint lets PaintBorder switch to the focus
        // colour.
        m_bFocused = true;
        Invalidate();
        return;
    case EventKillFocus:
        m_bFocused = false;
        Invalidate();
        return;
    case EventTimer:
        // A timer becomes a "timer" notification carrying the event's wParam and lParam.
        if (m_pManager != nullptr)
            m_pManager->RaiseNotify(this, L"timer", event.wParam, event.lParam);
        return;
    case EventContextMenu:
        // When menu use is off, the event falls through and bubbles to the parent.
        if (IsContextMenuUsed()) {
            if (m_pManager != nullptr)
                m_pManager->RaiseNotify(this, L"menu", event.wParam, event.lParam);
            return;
        }
        break;
    default:
        break;
    }
    // Anything not consumed goes straight to the parent's DoEvent, skipping the parent's own
    // EventHandlers, and keeps climbing until it is handled or reaches the root.
    if (m_pParent != nullptr)
        m_pParent->DoEvent(event);
}

SIZE CControlUI::EstimateSize(SIZE /*available*/)
{
    // The base measure ignores the space offered. It returns the scaled fixed size, which is 0 in
    // any direction with no fixed size.
    work_count::Add(work_count::kMeasured);
    return ScaleSizeValue(m_cxyFixed);
}

// --- attributes ---

void CControlUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    if (name == nullptr)
        return;
    if (value == nullptr)
        value = L"";

    // "style" names a style registered with the manager. With no manager, or an unknown name, no
    // branch below matches it, so it ends up stored as a custom attribute called "style".
    if (Is(name, L"style") && m_pManager != nullptr) {
        LPCWSTR style = m_pManager->GetStyle(value);
        if (style != nullptr) {
            ApplyAttributeList(style);
            return;
        }
    }
    // The value of innerstyle is itself an attribute list.
    if (Is(name, L"innerstyle")) {
        ApplyAttributeList(value);
    } else if (Is(name, L"pos")) {
        // The "pos" value is four numbers. x and y come from left and top, or from right and
        // bottom when left or top is negative, and the size is the absolute difference.
        // "10,20,110,60" gives xy (10,20), width 100 and height 40.
        const RECT rc = ParseRect(value);
        SetFixedXY(SIZE{rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom});
        SetFixedWidth(std::abs(rc.right - rc.left));
        SetFixedHeight(std::abs(rc.bottom - rc.top));
    } else if (Is(name, L"float")) {
        // "float" is either a boolean or four fractions; the fraction form also turns floating on.
        if (std::wcschr(value, L',') == nullptr) {
            SetFloat(IsTrue(value));
        } else {
            double percent[4] = {0, 0, 0, 0};
            ParseDoubles(value, percent);
            SetFloatPercent(percent[0], percent[1], percent[2], percent[3]);
            SetFloat(true);
        }
    } else if (Is(name, L"floatalign")) {
        // The current alignment is edited rather than replaced, so several floatalign attributes
        // accumulate.
        SetFloatAlign(ParseFloatAlign(value, GetFloatAlign()));
    } else if (Is(name, L"padding")) {
        SetPadding(ParseRect(value));
    } else if (Is(name, L"gradient")) {
        SetGradient(value);
    } else if (Is(name, L"bkcolor") || Is(name, L"bkcolor1")) {
        SetBkColor(ParseColor(value));
    } else if (Is(name, L"bkcolor2")) {
        SetBkColor2(ParseColor(value));
    } else if (Is(name, L"bkcolor3")) {
        SetBkColor3(ParseColor(value));
    } else if (Is(name, L"forecolor")) {
        SetForeColor(ParseColor(value));
    } else if (Is(name, L"bordercolor")) {
        SetBorderColor(ParseColorNoBlanks(value));
    } else if (Is(name, L"focusbordercolor")) {
        SetFocusBorderColor(ParseColorNoBlanks(value));
    } else if (Is(name, L"colorhsl")) {
        SetColorHSL(IsTrue(value));
    } else if (Is(name, L"bordersize")) {
        // A single number sets the uniform size and clears the per-side sizes. Four numbers set
        // only the per-side sizes and leave the uniform size as it was.
        if (std::wcschr(value, L',') == nullptr) {
            SetBorderSize(ParseInt(value));
            SetBorderRectSize(RECT{0, 0, 0, 0});
        } else {
            SetBorderRectSize(ParseRect(value));
        }
    } else if (Is(name, L"leftbordersize")) {
        SetLeftBorderSize(ParseInt(value));
    } else if (Is(name, L"topbordersize")) {
        SetTopBorderSize(ParseInt(value));
    } else if (Is(name, L"rightbordersize")) {
        SetRightBorderSize(ParseInt(value));
    } else if (Is(name, L"bottombordersize")) {
        SetBottomBorderSize(ParseInt(value));
    } else if (Is(name, L"borderstyle")) {
        SetBorderStyle(ParseInt(value));
    } else if (Is(name, L"borderround")) {
        SetBorderRound(attr::ParseSize(value));
    } else if (Is(name, L"bkimage")) {
        SetBkImage(value);
    } else if (Is(name, L"foreimage")) {
        SetForeImage(value);
    } else if (Is(name, L"width")) {
        SetFixedWidth(ParseInt(value));
    } else if (Is(name, L"height")) {
        SetFixedHeight(ParseInt(value));
    } else if (Is(name, L"minwidth")) {
        SetMinWidth(ParseInt(value));
    } else if (Is(name, L"minheight")) {
        SetMinHeight(ParseInt(value));
    } else if (Is(name, L"maxwidth")) {
        SetMaxWidth(ParseInt(value));
    } else if (Is(name, L"maxheight")) {
        SetMaxHeight(ParseInt(value));
    } else if (Is(name, L"name")) {
        SetName(value);
    } else if (Is(name, L"drag")) {
        SetDragEnabled(IsTrue(value));
    } else if (Is(name, L"drop")) {
        SetDropEnabled(IsTrue(value));
    } else if (Is(name, L"resourcetext")) {
        SetResourceText(IsTrue(value));
    } else if (Is(name, L"richevent")) {
        SetRichEvent(IsTrue(value));
    } else if (Is(name, L"autotextsizeenable")) {
        // Stored directly, with no repaint and no layout request.
        m_bAutoTextSize = IsTrue(value);
    } else if (Is(name, L"text")) {
        SetText(value);
    } else if (Is(name, L"tooltip")) {
        SetToolTip(value);
    } else if (Is(name, L"userdata")) {
        SetUserData(value);
    } else if (Is(name, L"enabled")) {
        SetEnabled(IsTrue(value));
    } else if (Is(name, L"mouse")) {
        SetMouseEnabled(IsTrue(value));
    } else if (Is(name, L"keyboard")) {
        SetKeyboardEnabled(IsTrue(value));
    } else if (Is(name, L"visible")) {
        SetVisible(IsTrue(value));
    } else if (Is(name, L"shortcut")) {
        // Only the first character is used; an empty value gives L'\0'.
        SetShortcut(value[0]);
    } else if (Is(name, L"menu")) {
        SetContextMenuUsed(IsTrue(value));
    } else if (Is(name, L"cursor")) {
        // An unknown cursor name leaves the cursor unchanged.
        for (const CursorName& c : kCursors) {
            if (_wcsicmp(value, c.name) == 0) {
                SetCursor(c.id);
                break;
            }
        }
    } else if (Is(name, L"virtualwnd")) {
        SetVirtualWnd(value);
    } else {
        // Any name not matched above is kept as a custom attribute.
        AddCustomAttribute(name, value);
    }
}

void CControlUI::ApplyAttributeList(LPCWSTR list)
{
    // The depth is checked here as well, so a nested call from an innerstyle value deep in a chain
    // stops before any budget is made.
    if (list == nullptr || g_styleDepth >= kMaxStyleDepth)
        return;
    // Styles that name another style several times multiply: the work is counted, not only the
    // depth. Outside a build a list brings a budget of its own.
    std::shared_ptr<LayoutBudget> own;
    // Inside a running layout the current budget is charged. Otherwise a fresh budget is made for
    // this call alone.
    if (layout_cost::Current() == nullptr)
        own = std::make_shared<LayoutBudget>();
    const layout_cost::Scope scope(own);
    ApplyAttributeListCounted(list);
    // Only the outermost scope reports, so a refusal deep inside nested lists is written once.
    if (scope.IsOutermost() && own->refused)
        ::OutputDebugStringW(L"ZvUI: attribute list refused: its styles ask for more work than a layout may do\n");
}

void CControlUI::ApplyAttributeListCounted(LPCWSTR list)
{
    // Each list pays a cost by its length before anything is parsed. A refused spend stops this
    // list, and nothing more of it is applied.
    if (g_styleDepth >= kMaxStyleDepth || !layout_cost::Spend(layout_cost::ForList(std::wcslen(list))))
        return;
    const StyleDepthGuard depth;

    if (m_pManager != nullptr) {
        // A whole list that is itself a style name is replaced by that style's list, and the depth
        // is counted again.
        LPCWSTR style = m_pManager->GetStyle(list);
        if (style != nullptr) {
            ApplyAttributeListCounted(style);
            return;
        }
    }

    // Parsing works on a copy, so the caller's string is not changed by the &quot; replacement.
    CUIString copy(list);
    copy.Replace(L"&quot;", L"\"");
    LPCWSTR p = copy.GetData();
    CUIString name;
    CUIString value;
    // The grammar is name="value" pairs, separated by one space, or by any one character followed
    // by a comma. For width="20" height="10", width is applied, then height. At the first break
    // from this grammar parsing stops, and pairs already applied stay applied.
    while (*p != L'\0') {
        // Names and values are taken whole: appending one character at a time made a long
        // value quadratic.
        LPCWSTR start = p;
        while (*p != L'\0' && *p != L'=')
            p = ::CharNextW(p);
        name.Assign(start, static_cast<int>(p - start));
        if (*p != L'=')
            return;
        p = ::CharNextW(p);
        if (*p != L'"')
            return;
        p = ::CharNextW(p);
        start = p;
        while (*p != L'\0' && *p != L'"')
            p = ::CharNextW(p);
        value.Assign(start, static_cast<int>(p - start));
        // Each value pays for its length before it is applied; a refused spend stops the list.
        if (*p != L'"' || !layout_cost::Spend(layout_cost::ForLength(value.GetLength())))
            return;
        // Pairs are applied in order, so a later pair overrides an earlier one with the same name,
        // and style or innerstyle pairs nest here.
        SetAttribute(name, value);
        p = ::CharNextW(p);
        // A single space leads straight to the next pair.
        if (*p == L' ') {
            p = ::CharNextW(p);
            continue;
        }
        // One separator character, then a comma; the terminator is never stepped over.
        if (*p == L'\0')
            return;
        p = ::CharNextW(p);
        if (*p != L',')
            return;
        p = ::CharNextW(p);
    }
}

// --- custom attributes ---

void CControlUI::AddCustomAttribute(LPCWSTR name, LPCWSTR value)
{
    // Empty names and empty values are not stored, so an attribute set to "" in markup is dropped.
    if (name == nullptr || name[0] == L'\0' || value == nullptr || value[0] == L'\0')
        return;
    // The first value stored under a name is kept; adding the same name again is ignored.
    if (m_mCustomAttrs.Find(name, false) != nullptr)
        return;
    // The map holds an owning raw pointer. It is freed by RemoveCustomAttribute or
    // RemoveAllCustomAttributes, or freed here at once if the insert is refused.
    auto* copy = new CUIString(value);
    if (!m_mCustomAttrs.Insert(name, copy))
        delete copy;
}

LPCWSTR CControlUI::GetCustomAttribute(LPCWSTR name) const
{
    if (name == nullptr || name[0] == L'\0')
        return nullptr;
    // The pointer returned points into the stored string. It lasts until that attribute is removed
    // or the control is destroyed.
    auto* value = static_cast<CUIString*>(m_mCustomAttrs.Find(name));
    return value != nullptr ? value->GetData() : nullptr;
}

bool CControlUI::RemoveCustomAttribute(LPCWSTR name)
{
    if (name == nullptr || name[0] == L'\0')
        return false;
    auto* value = static_cast<CUIString*>(m_mCustomAttrs.Find(name, false));
    if (value == nullptr)
        return false;
    // The string is freed before its entry leaves the map; the map's answer becomes the result.
    delete value;
    return m_mCustomAttrs.Remove(name);
}

void CControlUI::RemoveAllCustomAttributes()
{
    // Every stored string belongs to this control and is freed before the map is reset to its
    // default bucket count.
    m_mCustomAttrs.ForEach([](LPCWSTR, LPVOID data) { delete static_cast<CUIString*>(data); });
    m_mCustomAttrs.Resize(CUIStringMap::kDefaultBuckets);
}

// --- virtual window, timers ---

CUIString CControlUI::GetVirtualWnd() const
{
    // The control's own name wins. Otherwise the nearest ancestor that has one answers, and the
    // result is empty when none has.
    if (m_pRare != nullptr && !m_pRare->virtualWnd.IsEmpty())
        return m_pRare->virtualWnd;
    if (m_pParent != nullptr)
        return m_pParent->GetVirtualWnd();
    return CUIString();
}

CUIString CControlUI::GetOwnVirtualWnd() const
{
    return m_pRare != nullptr ? m_pRare->virtualWnd : CUIString();
}

void CControlUI::SetVirtualWnd(LPCWSTR name)
{
    // The rare block is allocated even for an empty name, and the manager is told that virtual
    // window names must be filled in.
    Rare().virtualWnd = name;
    if (m_pManager != nullptr)
        m_pManager->SetFillVirtualWindowName(true);
}

bool CControlUI::SetTimer(UINT id, UINT elapse)
{
    // Without a manager no timer can be set, so the call answers false.
    if (m_pManager == nullptr)
        return false;
    return m_pManager->SetTimer(this, id, elapse);
}

void CControlUI::KillTimer(UINT id)
{
    if (m_pManager != nullptr)
        m_pManager->KillTimer(this, id);
}

// --- invalidation and layout requests ---

void CControlUI::Invalidate()
{
    // A hidden control asks for no repaint.
    if (!IsVisible())
        return;
    RECT rc = m_rcItem;
    // The item is clipped by each ancestor in turn. Once it falls fully outside one, nothing of it
    // shows and no invalidation is sent.
    for (CControlUI* parent = m_pParent; parent != nullptr; parent = parent->GetParent()) {
        RECT clipped = {};
        if (!::IntersectRect(&clipped, &rc, &parent->GetPos()))
            return;
        rc = clipped;
    }
    if (m_pManager != nullptr)
        m_pManager->Invalidate(rc);
}

void CControlUI::NeedUpdate()
{
    // A hidden control asks for no layout at all.
    if (!IsVisible())
        return;
    m_bUpdateNeeded = true;
    // Asked again before the layout that answers the first request: that request's repaint is
    // still due (a row added to a list of thousands asks once, not once a row).
    if (!m_bUpdateInvalidated) {
        // This flag is reset in SetPos, once layout has placed the control.
        m_bUpdateInvalidated = true;
        Invalidate();
    }
    // The manager is told on every call, even when the repaint was already asked for.
    if (m_pManager != nullptr)
        m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate()
{
    // A change to this control's size or offset moves its siblings, so the parent is laid out and
    // repainted. A control with no parent asks for itself.
    if (m_pParent != nullptr) {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    } else {
        NeedUpdate();
    }
    if (m_pManager != nullptr)
        m_pManager->NeedUpdate();
}

// --- colours, images, border ---

DWORD CControlUI::GetAdjustColor(DWORD color) const
{
    // With HSL off, colours pass through unchanged. With it on, the HSL shift read from
    // CPaintManagerUI is applied to every colour painted through here.
    if (!m_bColorHSL)
        return color;
    short h = 0;
    short s = 0;
    short l = 0;
    CPaintManagerUI::GetHSL(h, s, l);
    return CUIRender::AdjustColor(color, h, s, l);
}

bool CControlUI::DrawImage(HDC hDC, LPCWSTR descriptor, LPCWSTR modify)
{
    // The image is placed by the item rectangle and limited to m_rcPaint, which Paint sets. It is
    // meant to be called while painting.
    return CUIRender::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, descriptor, modify,
                                      m_hImageInstance);
}

void CControlUI::SetBkColor(DWORD color)
{
    if (m_dwBackColor == color)
        return;
    m_dwBackColor = color;
    Invalidate();
}

void CControlUI::SetBkColor2(DWORD color)
{
    if (m_dwBackColor2 == color)
        return;
    m_dwBackColor2 = color;
    Invalidate();
}

void CControlUI::SetBkColor3(DWORD color)
{
    if (m_dwBackColor3 == color)
        return;
    m_dwBackColor3 = color;
    Invalidate();
}

void CControlUI::SetForeColor(DWORD color)
{
    if (m_dwForeColor == color)
        return;
    m_dwForeColor = color;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD color)
{
    if (m_dwBorderColor == color)
        return;
    m_dwBorderColor = color;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color)
{
    if (m_dwFocusBorderColor == color)
        return;
    m_dwFocusBorderColor = color;
    Invalidate();
}

void CControlUI::SetBkImage(LPCWSTR descriptor)
{
    if (m_sBkImage == (descriptor != nullptr ? descriptor : L""))
        return;
    m_sBkImage = descriptor;
    Invalidate();
}

void CControlUI::SetForeImage(LPCWSTR descriptor)
{
    if (m_sForeImage == (descriptor != nullptr ? descriptor : L""))
        return;
    m_sForeImage = descriptor;
    Invalidate();
}

const CUIString& CControlUI::GetGradient() const
{
    return m_pRare != nullptr ? m_pRare->gradient : NoText();
}

void CControlUI::SetGradient(LPCWSTR gradient)
{
    // Comparing through GetGradient means an empty gradient on a control without the block does
    // nothing and allocates nothing.
    if (GetGradient() == (gradient != nullptr ? gradient : L""))
        return;
    Rare().gradient = gradient;
    Invalidate();
}

void CControlUI::SetColorHSL(bool hsl)
{
    if (m_bColorHSL == hsl)
        return;
    m_bColorHSL = hsl;
    Invalidate();
}

int CControlUI::GetBorderSize() const
{
    return ScaleValue(m_nBorderSize);
}

void CControlUI::SetBorderSize(int size)
{
    if (m_nBorderSize == size)
        return;
    m_nBorderSize = size;
    Invalidate();
}

SIZE CControlUI::GetBorderRound() const
{
    return ScaleSizeValue(m_cxyBorderRound);
}

void CControlUI::SetBorderRound(SIZE round)
{
    // There is no equality check here, so every call repaints; the same holds for the border style
    // and side setters below.
    m_cxyBorderRound = round;
    Invalidate();
}

void CControlUI::SetBorderStyle(int style)
{
    m_nBorderStyle = style;
    Invalidate();
}

RECT CControlUI::GetBorderRectSize() const
{
    return ScaleRectValue(m_rcBorderSize);
}

void CControlUI::SetBorderRectSize(RECT sides)
{
    m_rcBorderSize = sides;
    Invalidate();
}

int CControlUI::GetLeftBorderSize() const
{
    // The per-side getters scale the whole rectangle and then pick one side; the setters below
    // edit the unscaled stored side.
    return GetBorderRectSize().left;
}

void CControlUI::SetLeftBorderSize(int size)
{
    m_rcBorderSize.left = size;
    Invalidate();
}

int CControlUI::GetTopBorderSize() const
{
    return GetBorderRectSize().top;
}

void CControlUI::SetTopBorderSize(int size)
{
    m_rcBorderSize.top = size;
    Invalidate();
}

int CControlUI::GetRightBorderSize() const
{
    return GetBorderRectSize().right;
}

void CControlUI::SetRightBorderSize(int size)
{
    m_rcBorderSize.right = size;
    Invalidate();
}

int CControlUI::GetBottomBorderSize() const
{
    return GetBorderRectSize().bottom;
}

void CControlUI::SetBottomBorderSize(int size)
{
    m_rcBorderSize.bottom = size;
    Invalidate();
}

// --- painting by layer ---

bool CControlUI::Paint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // Reaching stopControl ends painting: false is returned and nothing is drawn.
    if (stopControl == this)
        return false;
    // m_rcPaint is written here and then read by the layer painters and DrawImage. A control
    // outside the damaged area draws nothing but answers true, so painting goes on.
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return true;
    return DoPaint(hDC, m_rcPaint, stopControl);
}

bool CControlUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* /*stopControl*/)
{
    // The layers are drawn back to front in this order: background colour, background image, state
    // image, fore colour, fore image, text, border. The rounded clip is built before any of them.
    const SIZE round = GetBorderRound();
    CUIClipGuard clip;
    CUIClipGuard::GenerateRoundClip(hDC, rcPaint, m_rcItem, round.cx, round.cy, clip);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintForeColor(hDC);
    PaintForeImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return true;
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // 0 means no background colour.
    if (m_dwBackColor == 0)
        return;
    // Any gradient word other than "hor", compared ignoring case, means vertical; that includes no
    // gradient at all.
    const bool vertical = _wcsicmp(GetGradient(), L"hor") != 0;
    if (m_dwBackColor2 == 0) {
        // An opaque fill needs only the damaged part; a translucent one covers the whole item
        // so that blending over it stays consistent between partial repaints.
        const DWORD color = GetAdjustColor(m_dwBackColor);
        // The alpha is the top byte, so a value of at least 0xFF000000 is fully opaque.
        CUIRender::DrawColor(hDC, m_dwBackColor >= 0xFF000000 ? m_rcPaint : m_rcItem, color);
        return;
    }
    if (m_dwBackColor3 != 0) {
        // Split at the vertical middle whatever the direction.
        RECT upper = m_rcItem;
        // With top 10 and bottom 50 the split is at 30. An odd sum divides toward zero.
        upper.bottom = (m_rcItem.top + m_rcItem.bottom) / 2;
        RECT lower = m_rcItem;
        lower.top = upper.bottom;
        // With three colours, the upper half blends the first into the second and the lower half
        // the second into the third.
        CUIRender::DrawGradient(hDC, upper, GetAdjustColor(m_dwBackColor), GetAdjustColor(m_dwBackColor2),
                                vertical, 8);
        CUIRender::DrawGradient(hDC, lower, GetAdjustColor(m_dwBackColor2), GetAdjustColor(m_dwBackColor3),
                                vertical, 8);
        return;
    }
    CUIRender::DrawGradient(hDC, m_rcItem, GetAdjustColor(m_dwBackColor), GetAdjustColor(m_dwBackColor2),
                            vertical, 16);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_sBkImage.IsEmpty())
        DrawImage(hDC, m_sBkImage);
}

// The base control has no state image and draws nothing here.
void CControlUI::PaintStatusImage(HDC /*hDC*/) {}

void CControlUI::PaintForeColor(HDC hDC)
{
    CUIRender::DrawColor(hDC, m_rcItem, GetAdjustColor(m_dwForeColor));
}

void CControlUI::PaintForeImage(HDC hDC)
{
    if (!m_sForeImage.IsEmpty())
        DrawImage(hDC, m_sForeImage);
}

// The base control draws no text here.
void CControlUI::PaintText(HDC /*hDC*/) {}

void CControlUI::PaintBorder(HDC hDC)
{
    // With neither border colour set, no border is drawn.
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0)
        return;
    const int size = GetBorderSize();
    const SIZE round = GetBorderRound();
    const RECT sides = GetBorderRectSize();
    // The focus colour is used only while focused and only when one is set; otherwise the normal
    // colour is used.
    const bool focusColor = IsFocused() && m_dwFocusBorderColor != 0;
    const DWORD color = GetAdjustColor(focusColor ? m_dwFocusBorderColor : m_dwBorderColor);

    // A rounded border needs a uniform size and a round value. It is drawn in whichever colour was
    // chosen above.
    if (size > 0 && (round.cx > 0 || round.cy > 0)) {
        CUIRender::DrawRoundRect(hDC, m_rcItem, size, round.cx, round.cy, color, m_nBorderStyle);
        return;
    }
    // While focused with a focus colour, a uniform size draws a full rectangle, even when per-side
    // sizes are set.
    if (focusColor && size > 0) {
        CUIRender::DrawRect(hDC, m_rcItem, size, color, m_nBorderStyle);
        return;
    }
    // Per-side lines always use the normal border colour. The right and bottom lines sit one pixel
    // inside, because those edges of the rectangle are exclusive.
    if (sides.left > 0 || sides.top > 0 || sides.right > 0 || sides.bottom > 0) {
        const DWORD sideColor = GetAdjustColor(m_dwBorderColor);
        const RECT& rc = m_rcItem;
        if (sides.left > 0)
            CUIRender::DrawLine(hDC, RECT{rc.left, rc.top, rc.left, rc.bottom}, sides.left, sideColor,
                                m_nBorderStyle);
        if (sides.top > 0)
            CUIRender::DrawLine(hDC, RECT{rc.left, rc.top, rc.right, rc.top}, sides.top, sideColor, m_nBorderStyle);
        if (sides.right > 0)
            CUIRender::DrawLine(hDC, RECT{rc.right - 1, rc.top, rc.right - 1, rc.bottom}, sides.right,
                                sideColor, m_nBorderStyle);
        if (sides.bottom > 0)
            CUIRender::DrawLine(hDC, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom - 1}, sides.bottom,
                                sideColor, m_nBorderStyle);
        return;
    }
    // The uniform rectangle is drawn only when no per-side size is positive.
    if (size > 0)
        CUIRender::DrawRect(hDC, m_rcItem, size, color, m_nBorderStyle);
}

void CControlUI::DoPostPaint(HDC /*hDC*/, const RECT& /*rcPaint*/) {}

SIZE CControlUI::MeasureText(LPCWSTR text, int font)
{
    if (m_pManager == nullptr)
        return SIZE{0, 0};
    // Text is measured with the window's DC. The result is turned back through Unscale, so it is
    // in the same unscaled units the fixed sizes are stored in.
    const SIZE size = CUIRender::GetTextSize(m_pManager->GetWindowDC(), m_pManager, text, font);
    const CDpiHelper* dpi = m_pManager->GetDpiHelper();
    return SIZE{dpi->Unscale(size.cx), dpi->Unscale(size.cy)};
}

// --- scaling ---

int CControlUI::ScaleValue(int value) const
{
    // Without a manager there is no DPI to apply, so values pass through unchanged.
    if (m_pManager == nullptr)
        return value;
    return m_pManager->GetDpiHelper()->Scale(value);
}

SIZE CControlUI::ScaleSizeValue(SIZE sz) const
{
    // Only the by-value copy is scaled, so the caller's value is left as it was.
    if (m_pManager != nullptr)
        m_pManager->GetDpiHelper()->ScaleSize(sz);
    return sz;
}

RECT CControlUI::ScaleRectValue(RECT rc) const
{
    if (m_pManager != nullptr)
        m_pManager->GetDpiHelper()->ScaleRect(rc);
    return rc;
}

} // namespace ZvUI
