// Container: child ownership, scroll state and bars, clipped painting, searches and floating placement.
#include "layout/ContainerUI.h"

#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <new>
#include <typeinfo>
#include <vector>

#include "control/ScrollBarUI.h"
#include "layout/HorizontalLayoutUI.h"
#include "layout/LayoutLimits.h"
#include "layout/ScrollBarServices.h"
#include "layout/TabLayoutUI.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"
#include "render/UIClipGuard.h"
#include "render/UIRender.h"
#include "utils/UIAttributeValues.h"

namespace ZvUI {

using attr::Is;
using attr::IsTrue;
using attr::ParseRect;

using layout_limits::Clamp;

namespace {

// Null when allocation fails; the container then goes on without that bar.
CControlUI* CreateScrollBar()
{
    // nothrow new gives null on allocation failure; CreateOwnBar then finds no services and leaves
    // the container without that bar.
    return new (std::nothrow) CScrollBarUI;
}

// The factory CreateOwnBar calls for every bar it makes; SetScrollBarCreator replaces it.
ScrollBarCreator g_scrollBarCreator = &CreateScrollBar;

// Layouts painted by this file's DoPaint alone: their background with the control's own paint,
// their children inside their view. Subclasses may paint otherwise.
bool IsPlainLayout(const CControlUI& control)
{
    // typeid compares the exact dynamic type, so a class derived from one of these four layouts is
    // not treated as plain.
    const std::type_info& type = typeid(control);
    return type == typeid(CContainerUI) || type == typeid(CVerticalLayoutUI) ||
           type == typeid(CHorizontalLayoutUI) || type == typeid(CTabLayoutUI);
}

// Bounds CollectOpaqueCover's descent into nested layouts, and the number of rectangles the root's
// paint excludes (the array size in DoPaint).
constexpr int kMaxCoverDepth = 4;
constexpr int kMaxCoverRects = 8;

// While it lives, the DC draws nowhere in the given rectangles; the clip before comes back whole.
class ExcludedRects {
public:
    // Saves the DC's current clip region, then cuts each rectangle out of it; the destructor puts
    // the saved clip back.
    ExcludedRects(HDC hDC, const RECT* rects, int count) : m_hDC(hDC)
    {
        if (count <= 0)
            return;
        m_saved = ::CreateRectRgn(0, 0, 0, 0);
        if (m_saved == nullptr)
            return;
        // GetClipRgn returns 1 when the DC had a clip region, 0 when it had none, and -1 on error;
        // on error nothing is excluded.
        const int had = ::GetClipRgn(hDC, m_saved);
        if (had < 0) {
            ::DeleteObject(m_saved);
            m_saved = nullptr;
            return;
        }
        // Decides what the destructor restores: the saved region, or no clip region at all
        // (SelectClipRgn with null).
        m_hadClip = had == 1;
        for (int i = 0; i < count; ++i)
            ::ExcludeClipRect(hDC, rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    ExcludedRects(const ExcludedRects&) = delete;
    ExcludedRects& operator=(const ExcludedRects&) = delete;
    ~ExcludedRects()
    {
        // Null here means nothing was excluded (no rectangles, or a failure), so the DC's clip is
        // left as it is.
        if (m_saved == nullptr)
            return;
        ::SelectClipRgn(m_hDC, m_hadClip ? m_saved : nullptr);
        ::DeleteObject(m_saved);
    }

private:
    HDC m_hDC;
    HRGN m_saved = nullptr;
    bool m_hadClip = false;
};

IScrollBarServicesUI* ServicesOf(CControlUI* bar)
{
    if (bar == nullptr)
        return nullptr;
    // Services are reached by interface name; a control that does not answer gives null, and
    // CreateOwnBar and AttachVerticalScrollBar refuse it.
    return static_cast<IScrollBarServicesUI*>(bar->GetInterface(kScrollBarServicesInterface));
}

bool Meets(const RECT& a, const RECT& b)
{
    RECT tmp = {};
    // Rectangles that only touch do not meet: {0,0,10,10} and {10,0,20,10} have an empty
    // intersection.
    return ::IntersectRect(&tmp, &a, &b) != FALSE;
}

// The six steps one bar offers, toward the start first.
struct ScrollSteps {
    // One bar's steps as member function pointers; DoEvent holds one table for the vertical bar
    // and one for the horizontal bar.
    void (CContainerUI::*pageBack)();
    void (CContainerUI::*pageForward)();
    void (CContainerUI::*end)();
    void (CContainerUI::*home)();
    void (CContainerUI::*lineBack)();
    void (CContainerUI::*lineForward)();
};

// Navigation keys and wheel notches to one bar's steps; false when the event is none of them.
bool RunScrollStep(CContainerUI& container, const UIControlEvent& event, const ScrollSteps& steps)
{
    // Stays null when the event maps to no step; that null is what makes the function return
    // false.
    void (CContainerUI::*step)() = nullptr;
    if (event.type == EventKeyDown) {
        switch (event.keyChar) {
        case VK_PRIOR: step = steps.pageBack; break;
        case VK_NEXT: step = steps.pageForward; break;
        case VK_END: step = steps.end; break;
        case VK_HOME: step = steps.home; break;
        case VK_UP: step = steps.lineBack; break;
        case VK_DOWN: step = steps.lineForward; break;
        default: break;
        }
    } else if (event.type == EventScrollWheel) {
        // A low word of 0 runs the back line step and 1 the forward one; any other value is left
        // unhandled.
        switch (LOWORD(event.wParam)) {
        case 0: step = steps.lineBack; break;
        case 1: step = steps.lineForward; break;
        default: break;
        }
    }
    if (step == nullptr)
        return false;
    (container.*step)();
    return true;
}

} // namespace

void SetScrollBarCreator(ScrollBarCreator creator)
{
    // A null creator restores the default, so g_scrollBarCreator is never null.
    g_scrollBarCreator = creator != nullptr ? creator : &CreateScrollBar;
}

ScrollBarCreator GetScrollBarCreator()
{
    return g_scrollBarCreator;
}

// --- lifetime ---

CContainerUI::CContainerUI() = default;

// Deletes the children and the bars the container made; a vertical bar attached from outside is
// only forgotten.
CContainerUI::~CContainerUI()
{
    // Children go now, not through the manager's queue: the container is already going away.
    m_bDelayedDestroy = false;
    // With the delayed flag cleared, RemoveAll deletes auto-destroyed children at once instead of
    // queueing them with the manager.
    RemoveAll();
    // Only the vertical bar can come from outside (AttachVerticalScrollBar); the horizontal bar is
    // always the container's own.
    if (!m_bExternalVScroll)
        delete m_pVerticalScrollBar;
    m_pVerticalScrollBar = nullptr;
    m_pVerticalBar = nullptr;
    delete m_pHorizontalScrollBar;
    m_pHorizontalScrollBar = nullptr;
    m_pHorizontalBar = nullptr;
}

LPCWSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCWSTR name)
{
    // The name is checked for null before Is; "IContainer" gives the interface pointer and
    // "Container" the class pointer.
    if (name != nullptr && Is(name, L"IContainer"))
        return static_cast<IContainerUI*>(this);
    if (name != nullptr && Is(name, L"Container"))
        return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(name);
}

// --- children ---

CControlUI* CContainerUI::GetItemAt(int index) const
{
    // Out of range, including on an empty list, gives null rather than reading past the array.
    if (index < 0 || index >= m_items.GetSize())
        return nullptr;
    return static_cast<CControlUI*>(m_items[index]);
}

int CContainerUI::GetItemIndex(CControlUI* control) const
{
    // A negative result means the control is not a direct child; callers test index < 0.
    return m_items.Find(control);
}

bool CContainerUI::SetItemIndex(CControlUI* control, int newIndex)
{
    const int index = GetItemIndex(control);
    if (control == nullptr || index < 0)
        return false;
    // Checked before the child leaves its place: an insertion that failed afterwards would drop it.
    if (newIndex < 0 || newIndex >= m_items.GetSize())
        return false;
    // The bound is checked against the size before removal, so after removal newIndex may equal
    // the new size and append: with 3 items, moving index 0 to 2 removes it, then inserts at 2,
    // the end.
    NeedUpdate();
    m_items.Remove(index);
    return m_items.InsertAt(newIndex, control);
}

int CContainerUI::GetCount() const
{
    return m_items.GetSize();
}

// Binds the new child to the manager with this container as its parent. Under a hidden container
// the child is marked hidden instead of asking for a layout.
void CContainerUI::AdoptChild(CControlUI* control)
{
    if (m_pManager != nullptr)
        m_pManager->BindControls(control, this);
    if (IsVisible())
        NeedUpdate();
    else
        control->SetInternVisible(false);
}

// A refused child is left as it came: not bound, not named, without this parent.
bool CContainerUI::Add(CControlUI* control)
{
    // A null control and a failed list insertion both return before AdoptChild, so nothing is
    // bound.
    if (control == nullptr || !m_items.Add(control))
        return false;
    AdoptChild(control);
    return true;
}

bool CContainerUI::AddAt(CControlUI* control, int index)
{
    if (control == nullptr || !m_items.InsertAt(index, control))
        return false;
    AdoptChild(control);
    return true;
}

// Called after the child has left m_items. With auto-destroy the child is deleted; otherwise it is
// only unbound.
void CContainerUI::ReleaseChild(CControlUI* control)
{
    if (m_bAutoDestroy) {
        DestroyChild(control);
        return;
    }
    // Kept by the caller: it leaves this window whole, so that it can be freed, re-added or
    // moved after the window is gone. A child already bound elsewhere (a row given back by a
    // pop-up) is no longer this container's to unbind.
    if (control->GetParent() == this)
        CPaintManagerUI::UnbindControls(control);
}

void CContainerUI::DestroyChild(CControlUI* control)
{
    // With delayed destroy the manager deletes the child later; without a manager it cannot be
    // queued and is deleted below.
    if (m_bDelayedDestroy && m_pManager != nullptr) {
        m_pManager->QueueControlDeletion(control);
        return;
    }
    // A child bound to another manager, or to none, is deleted with plain delete rather than
    // through this manager's tree deletion.
    if (m_pManager != nullptr && control->GetManager() == m_pManager)
        m_pManager->DeleteControlTrees(&control, 1);
    else
        delete control;
}

bool CContainerUI::Remove(CControlUI* control)
{
    const int index = GetItemIndex(control);
    if (control == nullptr || index < 0)
        return false;
    NeedUpdate();
    // The entry goes first so a destructor that looks at its old parent finds it gone.
    m_items.Remove(index);
    ReleaseChild(control);
    return true;
}

bool CContainerUI::RemoveAt(int index)
{
    // GetItemAt's bounds check makes an invalid index return false.
    CControlUI* control = GetItemAt(index);
    if (control == nullptr)
        return false;
    return Remove(control);
}

void CContainerUI::RemoveAll()
{
    // The list empties first, as Remove does for its one child.
    CUIPtrArray items(m_items);
    m_items.Empty();
    // This window's children go together, forgotten by the manager in one walk of its lists.
    std::vector<CControlUI*> ours;
    for (int i = 0; i < items.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(items[i]);
        // Only auto-destroyed children of this same manager are batched; every other child goes
        // through ReleaseChild one at a time.
        if (m_bAutoDestroy && m_pManager != nullptr && control->GetManager() == m_pManager)
            ours.push_back(control);
        else
            ReleaseChild(control);
    }
    // ours is filled only while m_pManager is non-null, so the manager calls below have a manager.
    if (!ours.empty() && m_bDelayedDestroy)
        m_pManager->QueueControlDeletions(ours.data(), ours.size());
    else if (!ours.empty())
        m_pManager->DeleteControlTrees(ours.data(), ours.size());
    NeedUpdate();
}

// Swaps the control with its neighbour, with no layout request; a move past either end, such as
// index 0 toward the front, does nothing.
void CContainerUI::ShiftItem(CControlUI* control, bool towardFront)
{
    const int index = GetItemIndex(control);
    if (index < 0)
        return;
    const int target = towardFront ? index - 1 : index + 1;
    if (target < 0 || target >= m_items.GetSize())
        return;
    m_items.SetAt(index, m_items[target]);
    m_items.SetAt(target, control);
}

// --- overrides of the control base ---

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // Every child and both bars get this container as parent before the base call binds the
    // container itself.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        // Unbinding leaves alone a child that another container holds now (a row given back
        // by a pop-up's list): taking it out of its window is not this container's to do.
        if (manager == nullptr && child->GetParent() != nullptr && child->GetParent() != this)
            continue;
        child->SetManager(manager, this, init);
    }
    if (m_pVerticalScrollBar != nullptr)
        m_pVerticalScrollBar->SetManager(manager, this, init);
    if (m_pHorizontalScrollBar != nullptr)
        m_pHorizontalScrollBar->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

// m_rcItem shrunk on each side by the scaled inset.
RECT CContainerUI::GetInsetRect() const
{
    const RECT inset = GetInset();
    RECT rc = m_rcItem;
    rc.left += inset.left;
    rc.top += inset.top;
    rc.right -= inset.right;
    rc.bottom -= inset.bottom;
    return rc;
}

// With the vertical bar visible, the rectangle spans the whole scrolled content: view top 100,
// height 200, range 300, position 50 gives top 50 and bottom 550, a height of 200 + 300. Unlike
// GetViewRect, it takes off the bar width even for an attached bar.
RECT CContainerUI::GetScrolledContentRect() const
{
    RECT rc = GetInsetRect();
    if (IsVScrollVisible()) {
        rc.top -= GetVScrollPos();
        rc.bottom += GetVScrollRange() - GetVScrollPos();
        rc.right -= GetVScrollWidth();
    }
    if (IsHScrollVisible()) {
        rc.left -= GetHScrollPos();
        rc.right += GetHScrollRange() - GetHScrollPos();
        rc.bottom -= GetHScrollHeight();
    }
    return rc;
}

// Writes into out up to room rectangles of the clip that visible plain-layout children hide with
// an opaque background image, and returns how many. A child with no cover of its own is searched
// in turn, one level deeper.
int CContainerUI::CollectOpaqueCover(const RECT& clip, RECT* out, int room, int depth) const
{
    if (depth >= kMaxCoverDepth || room <= 0 || m_items.IsEmpty())
        return 0;
    const RECT inside = GetViewRect();
    RECT view = {};
    // When the clip misses the view, view becomes empty, so only floating children can add cover.
    if (!::IntersectRect(&view, &clip, &inside))
        view = RECT{};
    RECT whole = {};
    // A clip outside the container covers nothing.
    if (!::IntersectRect(&whole, &clip, &m_rcItem))
        return 0;
    int count = 0;
    for (int i = 0; i < m_items.GetSize() && count < room; ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        // Only a plain layout's paint is known here (background, then children in their view); any
        // other control might draw something the cover would hide.
        if (child == nullptr || !child->IsVisible() || !IsPlainLayout(*child))
            continue;
        // Floating children are drawn under the container's clip, the others inside its view.
        const RECT& pos = child->GetPos();
        RECT area = {};
        if (!::IntersectRect(&area, child->IsFloat() ? &whole : &view, &pos))
            continue;
        // Rounded corners show what lies beneath, so such a child gives no cover of its own; its
        // children are still searched below.
        const SIZE round = child->GetBorderRound();
        RECT cover[2];
        // The renderer writes into the two-entry cover array and returns the count of entries it
        // filled.
        const int found = round.cx == 0 && round.cy == 0
                              ? CUIRender::GetOpaqueCover(m_pManager, pos, child->GetBkImage(),
                                                          child->GetImageInstance(), cover)
                              : 0;
        for (int k = 0; k < found && count < room; ++k) {
            // Each cover piece is cut to the part of the child actually drawn; an empty piece is
            // not counted, and its slot is reused.
            if (::IntersectRect(&out[count], &cover[k], &area))
                ++count;
        }
        // The static cast relies on IsPlainLayout having limited child to the four listed layout
        // types.
        if (found == 0)
            count += static_cast<const CContainerUI*>(child)->CollectOpaqueCover(area, out + count, room - count,
                                                                                 depth + 1);
    }
    return count;
}

// The area non-floating children are drawn and hit inside; an attached vertical bar takes no width
// from it.
RECT CContainerUI::GetViewRect() const
{
    RECT rc = GetInsetRect();
    if (!m_bExternalVScroll && IsVScrollVisible())
        rc.right -= GetVScrollWidth();
    if (IsHScrollVisible())
        rc.bottom -= GetHScrollHeight();
    return rc;
}

RECT CContainerUI::GetClientPos() const
{
    return GetScrolledContentRect();
}

// The base container stacks every visible, non-floating child at the top-left of the scrolled
// content rectangle. Each child is sized to that rectangle, within its own minimum and maximum
// width and height.
void CContainerUI::SetPos(RECT rc, bool invalidate)
{
    CControlUI::SetPos(rc, invalidate);
    if (m_items.IsEmpty())
        return;

    // Non-virtual on purpose: a derived GetClientPos must not move the base placement.
    const RECT inner = GetScrolledContentRect();

    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        // Hidden children keep their old position; floating ones are placed by PlaceFloatingChild
        // inside IsPlacedApart.
        if (IsPlacedApart(child, i))
            continue;
        const int cx = Clamp(inner.right - inner.left, child->GetMinWidth(), child->GetMaxWidth());
        const int cy = Clamp(inner.bottom - inner.top, child->GetMinHeight(), child->GetMaxHeight());
        child->SetPos(RECT{inner.left, inner.top, inner.left + cx, inner.top + cy}, false);
    }
}

// Not only a test: for a visible floating child it also places that child.
bool CContainerUI::IsPlacedApart(CControlUI* child, int index)
{
    if (!child->IsVisible())
        return true;
    if (child->IsFloat()) {
        PlaceFloatingChild(index);
        return true;
    }
    return false;
}

// The bars and visible children move by the same offset without invalidating one by one; only the
// container's own move may invalidate.
void CContainerUI::Move(SIZE offset, bool invalidate)
{
    CControlUI::Move(offset, invalidate);
    if (m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible())
        m_pVerticalScrollBar->Move(offset, false);
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible())
        m_pHorizontalScrollBar->Move(offset, false);
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (child->IsVisible())
            child->Move(offset, false);
    }
}

// After the base call, each child gets IsVisible() as its inherited visibility, so the whole
// subtree follows the container.
void CContainerUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    CControlUI::SetVisible(visible);
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

// No early return: the inherited state must reach the children even when this container's own flag
// is unchanged.
void CContainerUI::SetInternVisible(bool visible)
{
    CControlUI::SetInternVisible(visible);
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

// Children take the container's state outright, so a child disabled on its own is enabled again
// when the container is.
void CContainerUI::SetEnabled(bool enable)
{
    if (m_bEnabled == enable)
        return;
    // The base gives up the focus the container itself holds; the children give up theirs. The
    // bars go with it: a disabled container neither scrolls by them nor by the wheel.
    CControlUI::SetEnabled(enable);
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetEnabled(enable);
    if (m_pVerticalScrollBar != nullptr)
        m_pVerticalScrollBar->SetEnabled(enable);
    if (m_pHorizontalScrollBar != nullptr)
        m_pHorizontalScrollBar->SetEnabled(enable);
}

// Only the bars follow; children keep their own mouse flag, and m_bMouseChildEnabled decides
// whether hit tests reach them.
void CContainerUI::SetMouseEnabled(bool enable)
{
    if (m_pVerticalScrollBar != nullptr)
        m_pVerticalScrollBar->SetMouseEnabled(enable);
    if (m_pHorizontalScrollBar != nullptr)
        m_pHorizontalScrollBar->SetMouseEnabled(enable);
    CControlUI::SetMouseEnabled(enable);
}

// --- searching ---

CControlUI* CContainerUI::FindControl(FindControlProc proc, LPVOID data, UINT flags)
{
    // Every filter runs before any search: a hidden or disabled container hides its whole subtree
    // from that search.
    if ((flags & FindVisible) != 0 && !IsVisible())
        return nullptr;
    if ((flags & FindEnabled) != 0 && !IsEnabled())
        return nullptr;
    const bool hitTest = (flags & FindHitTest) != 0;
    // A hit test needs the point in data and inside the container; null data finds nothing.
    if (hitTest && (data == nullptr || !::PtInRect(&m_rcItem, *static_cast<const POINT*>(data))))
        return nullptr;
    // With FindUpdateTest, a match on the container itself excludes the container and its whole
    // subtree.
    if ((flags & FindUpdateTest) != 0 && proc(this, data) != nullptr)
        return nullptr;

    // A hit test on a container whose mouse is disabled skips the container and its bars, but its
    // children are still searched when m_bMouseChildEnabled allows.
    const bool mouseAllowed = !hitTest || IsMouseEnabled();
    CControlUI* result = nullptr;
    if ((flags & FindMeFirst) != 0 && mouseAllowed)
        result = proc(this, data);
    // The bars are searched before the children, so a point on a bar finds the bar even where a
    // child lies under it.
    if (result == nullptr && mouseAllowed && m_pVerticalScrollBar != nullptr)
        result = m_pVerticalScrollBar->FindControl(proc, data, flags);
    if (result == nullptr && mouseAllowed && m_pHorizontalScrollBar != nullptr)
        result = m_pHorizontalScrollBar->FindControl(proc, data, flags);
    if (result != nullptr)
        return result;

    if (!hitTest || m_bMouseChildEnabled) {
        result = FindInChildren(proc, data, flags);
        if (result != nullptr)
            return result;
    }

    // Without FindMeFirst, the container itself is tried last, after everything inside it.
    if ((flags & FindMeFirst) == 0 && mouseAllowed)
        return proc(this, data);
    return nullptr;
}

// With FindTopFirst the children are walked from last to first: of three children, indices 2, 1,
// 0.
CControlUI* CContainerUI::FindInChildren(FindControlProc proc, LPVOID data, UINT flags)
{
    const bool hitTest = (flags & FindHitTest) != 0;
    const RECT rc = GetViewRect();
    const int count = m_items.GetSize();
    const bool topFirst = (flags & FindTopFirst) != 0;
    for (int n = 0; n < count; ++n) {
        auto* child = static_cast<CControlUI*>(m_items[topFirst ? count - 1 - n : n]);
        CControlUI* found = child->FindControl(proc, data, flags);
        if (found == nullptr)
            continue;
        // A hit in the inset or under a bar reaches only floating children.
        if (!hitTest || found->IsFloat() || ::PtInRect(&rc, *static_cast<const POINT*>(data)))
            return found;
    }
    return nullptr;
}

// --- events ---

void CContainerUI::DoEvent(UIControlEvent& event)
{
    // With its mouse disabled, the container passes mouse events to its parent as if they were the
    // parent's; at the top the base class handles them.
    if (!IsMouseEnabled() && IsMouseEvent(event.type)) {
        if (m_pParent != nullptr)
            m_pParent->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    // Focus changes only set the flag; nothing here repaints.
    if (event.type == EventSetFocus) {
        m_bFocused = true;
        return;
    }
    if (event.type == EventKillFocus) {
        m_bFocused = false;
        return;
    }
    // Up and Down appear in both tables, as the line steps of each bar.
    static constexpr ScrollSteps kVertical = {&CContainerUI::PageUp,   &CContainerUI::PageDown,
                                              &CContainerUI::EndDown,  &CContainerUI::HomeUp,
                                              &CContainerUI::LineUp,   &CContainerUI::LineDown};
    static constexpr ScrollSteps kHorizontal = {&CContainerUI::PageLeft, &CContainerUI::PageRight,
                                                &CContainerUI::EndRight, &CContainerUI::HomeLeft,
                                                &CContainerUI::LineLeft, &CContainerUI::LineRight};
    // The vertical bar is tried first, so Up and Down reach the horizontal bar only when the
    // vertical one is absent, hidden, disabled or attached from outside. The container never steps
    // an attached bar.
    if (!m_bExternalVScroll && m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible() &&
        m_pVerticalScrollBar->IsEnabled() && RunScrollStep(*this, event, kVertical))
        return;
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible() &&
        m_pHorizontalScrollBar->IsEnabled() && RunScrollStep(*this, event, kHorizontal))
        return;
    CControlUI::DoEvent(event);
}

// --- attributes ---

void CContainerUI::SetAttribute(LPCWSTR name, LPCWSTR value)
{
    // A null name is ignored; a null value is read as the empty string.
    if (name == nullptr)
        return;
    if (value == nullptr)
        value = L"";

    if (Is(name, L"inset")) {
        const RECT rc = ParseRect(value);
        SetInset(rc.left, rc.top, rc.right, rc.bottom);
    } else if (Is(name, L"mousechild")) {
        SetMouseChildEnabled(IsTrue(value));
    } else if (Is(name, L"vscrollbar")) {
        // Each bar attribute keeps the other bar as it is, whether present or absent.
        EnableScrollBar(IsTrue(value), m_pHorizontalScrollBar != nullptr);
    } else if (Is(name, L"vscrollbarstyle")) {
        // A style turns the bar on, then applies the manager's style of that name, or the value
        // itself as an attribute list when no such style exists.
        m_sVerticalScrollBarStyle = value;
        EnableScrollBar(true, m_pHorizontalScrollBar != nullptr);
        if (m_pVerticalScrollBar != nullptr) {
            LPCWSTR style = m_pManager != nullptr ? m_pManager->GetStyle(value) : nullptr;
            m_pVerticalScrollBar->ApplyAttributeList(style != nullptr ? style : value);
        }
    } else if (Is(name, L"hscrollbar")) {
        EnableScrollBar(m_pVerticalScrollBar != nullptr, IsTrue(value));
    } else if (Is(name, L"hscrollbarstyle")) {
        m_sHorizontalScrollBarStyle = value;
        EnableScrollBar(m_pVerticalScrollBar != nullptr, true);
        if (m_pHorizontalScrollBar != nullptr) {
            LPCWSTR style = m_pManager != nullptr ? m_pManager->GetStyle(value) : nullptr;
            m_pHorizontalScrollBar->ApplyAttributeList(style != nullptr ? style : value);
        }
    } else if (Is(name, L"childpadding")) {
        SetChildPadding(attr::ParseInt(value));
    } else if (std::wcscmp(name, L"childalign") == 0) {
        // Name and values are case-sensitive here, unlike the other attributes.
        if (std::wcscmp(value, L"left") == 0)
            m_iChildAlign = DT_LEFT;
        else if (std::wcscmp(value, L"center") == 0)
            m_iChildAlign = DT_CENTER;
        else if (std::wcscmp(value, L"right") == 0)
            m_iChildAlign = DT_RIGHT;
    } else if (std::wcscmp(name, L"childvalign") == 0) {
        // Unknown values leave the alignment unchanged, as with childalign.
        if (std::wcscmp(value, L"top") == 0)
            m_iChildVAlign = DT_TOP;
        else if (std::wcscmp(value, L"vcenter") == 0)
            m_iChildVAlign = DT_VCENTER;
        else if (std::wcscmp(value, L"bottom") == 0)
            m_iChildVAlign = DT_BOTTOM;
    } else if (Is(name, L"scrollstepsize")) {
        // A step of 0 or below is ignored by SetScrollStepSize.
        SetScrollStepSize(attr::ParseInt(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

// --- painting ---

bool CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // A paint rectangle that misses the container paints nothing and returns true, so the caller
    // goes on to later controls.
    RECT temp = {};
    if (!::IntersectRect(&temp, &rcPaint, &m_rcItem))
        return true;

    // The container's own drawing and its children are clipped to the part of the paint rectangle
    // inside it.
    CUIClipGuard clip;
    CUIClipGuard::GenerateClip(hDC, temp, clip);
    {
        // The root's own drawing (a window background with rounded corners) under a page whose
        // background is opaque is never seen: it is left out there, whole paints and partial ones.
        // A paint that stops at a control may end before the page: it draws everything.
        RECT cover[kMaxCoverRects];
        int covered = 0;
        // Only the root excludes cover, and only in a paint that is not meant to stop at some
        // control.
        if (stopControl == nullptr && m_pManager != nullptr && m_pManager->GetRoot() == this)
            covered = CollectOpaqueCover(temp, cover, kMaxCoverRects, 0);
        // The exclusion ends with this block, before the children paint, so the children still
        // draw over the excluded areas themselves.
        const ExcludedRects excluded(hDC, cover, covered);
        CControlUI::DoPaint(hDC, rcPaint, stopControl);
    }

    if (!m_items.IsEmpty()) {
        const RECT rc = GetViewRect();

        RECT inner = {};
        // When the paint misses the view, only floating children can reach it, under the
        // container's clip.
        if (!::IntersectRect(&inner, &rcPaint, &rc)) {
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* child = static_cast<CControlUI*>(m_items[i]);
                // Reaching the stop control ends the paint before it is drawn; false tells every
                // caller up the tree to stop too.
                if (child == stopControl)
                    return false;
                if (!child->IsVisible() || !child->IsFloat())
                    continue;
                if (!Meets(child->GetPos(), rcPaint) || !Meets(child->GetPos(), m_rcItem))
                    continue;
                if (!child->Paint(hDC, rcPaint, stopControl))
                    return false;
            }
        } else {
            // Non-floating children are clipped to the view as well, so they never draw over the
            // inset or a bar.
            CUIClipGuard childClip;
            CUIClipGuard::GenerateClip(hDC, inner, childClip);
            for (int i = 0; i < m_items.GetSize(); ++i) {
                auto* child = static_cast<CControlUI*>(m_items[i]);
                if (child == stopControl)
                    return false;
                if (!child->IsVisible() || !Meets(child->GetPos(), rcPaint))
                    continue;
                if (child->IsFloat()) {
                    if (!Meets(child->GetPos(), m_rcItem))
                        continue;
                    // Floating children may draw over the inset, under the container's own clip.
                    CUIClipGuard::UseOldClipBegin(hDC, childClip);
                    const bool go = child->Paint(hDC, rcPaint, stopControl);
                    CUIClipGuard::UseOldClipEnd(hDC, childClip);
                    if (!go)
                        return false;
                } else {
                    // A non-floating child wholly scrolled out of the view is skipped.
                    if (!Meets(child->GetPos(), rc))
                        continue;
                    if (!child->Paint(hDC, rcPaint, stopControl))
                        return false;
                }
            }
        }
    }

    // The bars paint last, above the children; a hidden bar is skipped before the stop test, so it
    // never stops the paint.
    for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar}) {
        if (bar == nullptr || !bar->IsVisible())
            continue;
        if (bar == stopControl)
            return false;
        if (Meets(bar->GetPos(), rcPaint) && !bar->Paint(hDC, rcPaint, stopControl))
            return false;
    }
    return true;
}

// --- inset, padding, alignment ---

RECT CContainerUI::GetInset() const
{
    // m_rcInset is stored unscaled and scaled on each read; GetChildPadding and GetScrollStepSize
    // do the same.
    return ScaleRectValue(m_rcInset);
}

void CContainerUI::SetInset(int left, int top, int right, int bottom)
{
    m_rcInset = RECT{left, top, right, bottom};
    NeedUpdate();
}

int CContainerUI::GetChildPadding() const
{
    return ScaleValue(m_iChildPadding);
}

void CContainerUI::SetChildPadding(int padding)
{
    m_iChildPadding = padding;
    NeedUpdate();
}

UINT CContainerUI::GetChildAlign() const
{
    return m_iChildAlign;
}

void CContainerUI::SetChildAlign(UINT align)
{
    m_iChildAlign = align;
    NeedUpdate();
}

UINT CContainerUI::GetChildVAlign() const
{
    return m_iChildVAlign;
}

void CContainerUI::SetChildVAlign(UINT align)
{
    m_iChildVAlign = align;
    NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const
{
    return m_bAutoDestroy;
}

// Decides whether removed children are deleted (ReleaseChild, RemoveAll) or only unbound and left
// to the caller.
void CContainerUI::SetAutoDestroy(bool autoDestroy)
{
    m_bAutoDestroy = autoDestroy;
}

bool CContainerUI::IsDelayedDestroy() const
{
    return m_bDelayedDestroy;
}

// When set, children this container deletes are queued with the manager; the destructor clears it.
void CContainerUI::SetDelayedDestroy(bool delayed)
{
    m_bDelayedDestroy = delayed;
}

bool CContainerUI::IsMouseChildEnabled() const
{
    return m_bMouseChildEnabled;
}

// Read by FindControl: with it off, hit tests stop at the container and never reach its children.
void CContainerUI::SetMouseChildEnabled(bool enable)
{
    m_bMouseChildEnabled = enable;
}

// The index is first brought into range. The search then looks for a visible, enabled child that
// answers "ListItem", either forward from the index or backward toward 0, and returns -1 when none
// qualifies.
int CContainerUI::FindSelectable(int index, bool forward) const
{
    const int count = m_items.GetSize();
    if (count == 0)
        return -1;
    if (index < 0)
        index = 0;
    if (index >= count)
        index = count - 1;
    const auto selectable = [this](int i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        return child->GetInterface(L"ListItem") != nullptr && child->IsVisible() && child->IsEnabled();
    };
    if (forward) {
        for (int i = index; i < count; ++i) {
            if (selectable(i))
                return i;
        }
        return -1;
    }
    for (int i = index; i >= 0; --i) {
        if (selectable(i))
            return i;
    }
    // When the backward search finds nothing, a forward search from 0 takes the first selectable
    // item past the index: with 5 items and only index 4 selectable, going back from 2 gives 4.
    return FindSelectable(0, true);
}

// --- scroll bar access ---

bool CContainerUI::IsVScrollVisible() const
{
    return m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar->IsVisible();
}

bool CContainerUI::IsHScrollVisible() const
{
    return m_pHorizontalScrollBar != nullptr && m_pHorizontalScrollBar->IsVisible();
}

int CContainerUI::GetVScrollPos() const
{
    // Without a services pointer the position and range read 0, the same as an unscrolled
    // container.
    return m_pVerticalBar != nullptr ? m_pVerticalBar->GetScrollPos() : 0;
}

int CContainerUI::GetVScrollRange() const
{
    return m_pVerticalBar != nullptr ? m_pVerticalBar->GetScrollRange() : 0;
}

int CContainerUI::GetHScrollPos() const
{
    return m_pHorizontalBar != nullptr ? m_pHorizontalBar->GetScrollPos() : 0;
}

int CContainerUI::GetHScrollRange() const
{
    return m_pHorizontalBar != nullptr ? m_pHorizontalBar->GetScrollRange() : 0;
}

int CContainerUI::GetVScrollWidth() const
{
    return m_pVerticalScrollBar != nullptr ? m_pVerticalScrollBar->GetFixedWidth() : 0;
}

int CContainerUI::GetHScrollHeight() const
{
    return m_pHorizontalScrollBar != nullptr ? m_pHorizontalScrollBar->GetFixedHeight() : 0;
}

// Keeps the control and its services in step; a null bar clears both.
void CContainerUI::SetVerticalBar(CControlUI* bar)
{
    m_pVerticalScrollBar = bar;
    m_pVerticalBar = ServicesOf(bar);
}

void CContainerUI::SetHorizontalBar(CControlUI* bar)
{
    m_pHorizontalScrollBar = bar;
    m_pHorizontalBar = ServicesOf(bar);
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const
{
    if (m_pVerticalScrollBar == nullptr)
        return nullptr;
    // Null when the bar does not answer kScrollBarInterface, as a bar from another creator may
    // not.
    return static_cast<CScrollBarUI*>(m_pVerticalScrollBar->GetInterface(kScrollBarInterface));
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const
{
    if (m_pHorizontalScrollBar == nullptr)
        return nullptr;
    return static_cast<CScrollBarUI*>(m_pHorizontalScrollBar->GetInterface(kScrollBarInterface));
}

// --- scrolling ---

SIZE CContainerUI::GetScrollPos() const
{
    // A hidden bar counts as 0 even if its services still hold a position.
    return SIZE{IsHScrollVisible() ? GetHScrollPos() : 0, IsVScrollVisible() ? GetVScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const
{
    return SIZE{IsHScrollVisible() ? GetHScrollRange() : 0, IsVScrollVisible() ? GetVScrollRange() : 0};
}

// Each bar may limit the position it is given, so the shift is measured from what it kept: at 90
// with range 100, asking 150 leaves 100, and the children move up by 10.
void CContainerUI::SetScrollPos(SIZE pos, bool notify)
{
    int dy = 0;
    if (IsVScrollVisible() && m_pVerticalBar != nullptr) {
        const int old = m_pVerticalBar->GetScrollPos();
        m_pVerticalBar->SetScrollPos(pos.cy);
        dy = m_pVerticalBar->GetScrollPos() - old;
    }
    int dx = 0;
    if (IsHScrollVisible() && m_pHorizontalBar != nullptr) {
        const int old = m_pHorizontalBar->GetScrollPos();
        m_pHorizontalBar->SetScrollPos(pos.cx);
        dx = m_pHorizontalBar->GetScrollPos() - old;
    }
    // With no change nothing moves, nothing repaints and no notification is sent.
    if (dx == 0 && dy == 0)
        return;

    // The children move against the scroll: scrolling down 10 shifts them up 10.
    ScrollChildren(SIZE{-dx, -dy});
    Invalidate();

    if (m_pVerticalBar != nullptr && m_pManager != nullptr && notify) {
        // The line size may be 0 (the "linesize" attribute): count pixel lines then.
        int lineSize = m_pVerticalBar->GetLineSize();
        if (lineSize == 0)
            lineSize = 1;
        const __int64 line = (static_cast<__int64>(m_pVerticalBar->GetScrollPos()) + lineSize) / lineSize;
        m_pManager->RaiseNotify(this, L"scroll", static_cast<WPARAM>(line), 0);
    }
}

// Floating children stay where they are; every other visible child is moved and invalidated
// through its own SetPos.
void CContainerUI::ScrollChildren(SIZE offset)
{
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat())
            continue;
        RECT rc = child->GetPos();
        ::OffsetRect(&rc, offset.cx, offset.cy);
        child->SetPos(rc, true);
    }
}

void CContainerUI::SetScrollStepSize(int step)
{
    if (step > 0)
        m_nScrollStepSize = step;
}

int CContainerUI::GetScrollStepSize() const
{
    return ScaleValue(m_nScrollStepSize);
}

int CContainerUI::VerticalLineStep() const
{
    // A step of 0 means no step size was set, and a default is worked out below.
    int step = GetScrollStepSize();
    if (step == 0) {
        // The default step is a text line and a margin, both at the window's scale.
        step = ScaleValue(8);
        if (m_pManager != nullptr)
            step += m_pManager->GetDefaultFontInfo()->metrics.tmHeight;
    }
    return step;
}

int CContainerUI::HorizontalLineStep() const
{
    // The horizontal default adds no font height: 8 at the window's scale.
    return GetScrollStepSize() != 0 ? GetScrollStepSize() : ScaleValue(8);
}

int CContainerUI::VerticalPage() const
{
    const RECT inset = GetInset();
    // A page is the visible height: 400 high, insets of 10 and 10 and a 17-pixel horizontal bar
    // give 363.
    int page = (m_rcItem.bottom - m_rcItem.top) - inset.top - inset.bottom;
    if (IsHScrollVisible())
        page -= GetHScrollHeight();
    return page;
}

int CContainerUI::HorizontalPage() const
{
    const RECT inset = GetInset();
    int page = (m_rcItem.right - m_rcItem.left) - inset.left - inset.right;
    if (IsVScrollVisible())
        page -= GetVScrollWidth();
    return page;
}

void CContainerUI::ScrollBy(int dx, int dy)
{
    // In 64 bits: a step past the end of a range near INT_MAX wrapped to a negative position,
    // which the bar then took as the start.
    const auto along = [](LONG pos, int delta) {
        // A position of INT_MAX - 5 stepped by 20 stays at INT_MAX, and any sum below 0 stops at
        // 0.
        const __int64 sum = static_cast<__int64>(pos) + delta;
        return static_cast<LONG>(sum < 0 ? 0 : (sum > INT_MAX ? INT_MAX : sum));
    };
    SIZE pos = GetScrollPos();
    pos.cx = along(pos.cx, dx);
    pos.cy = along(pos.cy, dy);
    SetScrollPos(pos, true);
}

// UpdateWindow paints at once when the window has an invalid region, so a pending layout updates
// the range before End reads it.
void CContainerUI::FlushPendingLayout()
{
    // A pending layout changes the range: let the window paint first.
    if (m_pManager != nullptr && m_pManager->GetWindowHandle() != nullptr)
        ::UpdateWindow(m_pManager->GetWindowHandle());
}

void CContainerUI::LineUp()
{
    ScrollBy(0, -VerticalLineStep());
}

void CContainerUI::LineDown()
{
    ScrollBy(0, VerticalLineStep());
}

void CContainerUI::PageUp()
{
    ScrollBy(0, -VerticalPage());
}

void CContainerUI::PageDown()
{
    ScrollBy(0, VerticalPage());
}

void CContainerUI::HomeUp()
{
    // The horizontal position is kept; only the vertical one returns to 0.
    SIZE pos = GetScrollPos();
    pos.cy = 0;
    SetScrollPos(pos, true);
}

void CContainerUI::EndDown()
{
    FlushPendingLayout();
    SIZE pos = GetScrollPos();
    // The range is the largest position, so this scrolls to the bottom of the content.
    pos.cy = GetScrollRange().cy;
    SetScrollPos(pos, true);
}

void CContainerUI::LineLeft()
{
    ScrollBy(-HorizontalLineStep(), 0);
}

void CContainerUI::LineRight()
{
    ScrollBy(HorizontalLineStep(), 0);
}

void CContainerUI::PageLeft()
{
    ScrollBy(-HorizontalPage(), 0);
}

void CContainerUI::PageRight()
{
    ScrollBy(HorizontalPage(), 0);
}

void CContainerUI::HomeLeft()
{
    SIZE pos = GetScrollPos();
    pos.cx = 0;
    SetScrollPos(pos, true);
}

void CContainerUI::EndRight()
{
    FlushPendingLayout();
    SIZE pos = GetScrollPos();
    pos.cx = GetScrollRange().cx;
    SetScrollPos(pos, true);
}

void CContainerUI::CreateOwnBar(bool horizontal)
{
    // A null creator result, or a bar without services, is deleted (delete of null does nothing)
    // and the container stays without that bar.
    CControlUI* bar = g_scrollBarCreator();
    IScrollBarServicesUI* services = ServicesOf(bar);
    if (services == nullptr) {
        delete bar;
        return;
    }
    if (horizontal) {
        SetHorizontalBar(bar);
        // Only the horizontal bar is told its orientation; a vertical bar keeps its default.
        services->SetHorizontal(true);
    } else {
        SetVerticalBar(bar);
        // A bar made here belongs to the container, so the destructor and EnableScrollBar delete
        // it.
        m_bExternalVScroll = false;
    }
    services->SetOwner(this);
    // The bar is bound with no parent, unlike children; SetManager later passes this container as
    // its parent.
    bar->SetManager(m_pManager, nullptr, false);
    // The manager's class defaults go on after the bar is bound, and a style attribute may later
    // apply more.
    LPCWSTR defaults =
        m_pManager != nullptr ? m_pManager->GetClassDefaults(horizontal ? L"HScrollBar" : L"VScrollBar") : nullptr;
    if (defaults != nullptr)
        bar->ApplyAttributeList(defaults);
}

// Makes the bars that are asked for and missing, drops the ones not asked for, and leaves an
// existing wanted bar untouched.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal)
{
    if (vertical && m_pVerticalScrollBar == nullptr) {
        CreateOwnBar(false);
    } else if (!vertical && m_pVerticalScrollBar != nullptr) {
        // A bar attached from outside belongs to whoever attached it: forget it only.
        if (!m_bExternalVScroll)
            delete m_pVerticalScrollBar;
        SetVerticalBar(nullptr);
        m_bExternalVScroll = false;
    }

    if (horizontal && m_pHorizontalScrollBar == nullptr) {
        CreateOwnBar(true);
    } else if (!horizontal && m_pHorizontalScrollBar != nullptr) {
        // The horizontal bar is always the container's own, so it is always deleted.
        delete m_pHorizontalScrollBar;
        SetHorizontalBar(nullptr);
    }
    // The view changes size with a bar, so the layout is redone.
    NeedUpdate();
}

void CContainerUI::AttachVerticalScrollBar(CControlUI* bar)
{
    // A bar without scroll-bar services is refused and the current bar stays.
    IScrollBarServicesUI* services = ServicesOf(bar);
    if (services == nullptr)
        return;
    // Only a bar the container made is its to delete; an earlier attached one is just dropped.
    if (m_pVerticalScrollBar != nullptr && m_pVerticalScrollBar != bar && !m_bExternalVScroll)
        delete m_pVerticalScrollBar;
    m_bExternalVScroll = true;
    services->SetOwner(this);
    // The attached bar starts hidden; UpdateBar shows it once the content overflows.
    bar->SetVisible(false);
    SetVerticalBar(bar);
}

// --- placement ---

void CContainerUI::PlaceFloatingChild(int index)
{
    CControlUI* child = GetItemAt(index);
    if (child == nullptr || !child->IsVisible() || !child->IsFloat())
        return;

    const SIZE xy = child->GetFixedXY();
    const int cx = child->GetFixedWidth();
    const int cy = child->GetFixedHeight();
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    RECT rc = {};
    const UINT align = child->GetFloatAlign();
    // With an alignment, the child keeps its fixed size and fixed offset, except along an axis
    // where centre, right, vertical centre or bottom overrides the offset. A container 200 wide
    // centring a 50-wide child puts it at x = 75. DT_LEFT and DT_TOP are 0, so an alignment of
    // only those takes the percent branch.
    if (align != 0) {
        rc = RECT{0, 0, cx, cy};
        int x = xy.cx;
        if ((align & DT_CENTER) != 0)
            x = (width - cx) / 2;
        else if ((align & DT_RIGHT) != 0)
            x = width - cx;
        int y = xy.cy;
        if ((align & DT_VCENTER) != 0)
            y = (height - cy) / 2;
        else if ((align & DT_BOTTOM) != 0)
            y = height - cy;
        ::OffsetRect(&rc, x + m_rcItem.left, y + m_rcItem.top);
    } else {
        // A negative fixed offset anchors to the right or bottom edge, and each edge also moves by
        // its percent of the container's size. With a width of 200, x = -60, cx = 50 and right
        // percent 0.5, left is right - 60 and right is right - 10 + 100.
        double pl = 0;
        double pt = 0;
        double pr = 0;
        double pb = 0;
        child->GetFloatPercent(pl, pt, pr, pb);
        const int baseX = xy.cx < 0 ? m_rcItem.right : m_rcItem.left;
        const int baseY = xy.cy < 0 ? m_rcItem.bottom : m_rcItem.top;
        rc.left = baseX + xy.cx + static_cast<int>(width * pl);
        rc.top = baseY + xy.cy + static_cast<int>(height * pt);
        rc.right = baseX + xy.cx + cx + static_cast<int>(width * pr);
        rc.bottom = baseY + xy.cy + cy + static_cast<int>(height * pb);
    }
    // No invalidation here; the container's own SetPos or paint takes care of it.
    child->SetPos(rc, false);
}

void CContainerUI::Replace()
{
    // The layout runs again with the current rectangle, and its scroll-bar update decides the bars
    // anew.
    SetPos(m_rcItem, true);
}

// Returns true when it re-placed the container, since the re-placing has already decided both bars
// again.
bool CContainerUI::UpdateBar(CControlUI* bar, IScrollBarServicesUI* services, int overflow, const RECT& barRect)
{
    const bool visible = bar->IsVisible();
    // A bar that appears starts at position 0 with the overflow as its range.
    if (overflow > 0 && !visible) {
        bar->SetVisible(true);
        services->SetScrollRange(overflow);
        services->SetScrollPos(0);
        Replace();
        return true;
    }
    if (visible && overflow <= 0) {
        bar->SetVisible(false);
        // The position goes to 0 before the range does, so the bar never holds a position past a
        // zero range.
        services->SetScrollPos(0);
        services->SetScrollRange(0);
        Replace();
        return true;
    }
    if (visible) {
        // A shrinking range can pull the position down: range 300 at position 280 with an overflow
        // now of 200 leaves 200, and the content is re-placed to follow.
        bar->SetPos(barRect, true);
        if (services->GetScrollRange() != overflow) {
            const int oldPos = services->GetScrollPos();
            services->SetScrollRange(overflow);
            // The range clamped the position: the content has to follow.
            if (services->GetScrollPos() < oldPos) {
                Replace();
                return true;
            }
        }
    }
    return false;
}

void CContainerUI::UpdateScrollBars(RECT rc, int requiredWidth, int requiredHeight)
{
    // A re-place lays out again and decides both bars with the new rectangle; going on here
    // with the old one would size the vertical bar and its range for a horizontal bar that
    // has just gone (or come).
    if (m_pHorizontalScrollBar != nullptr && m_pHorizontalBar != nullptr) {
        // rc is the view: the horizontal bar sits just below it, and the vertical bar just to its
        // right.
        const RECT bar = {rc.left, rc.bottom, rc.right, rc.bottom + m_pHorizontalScrollBar->GetFixedHeight()};
        // The overflow is the content size less the view size: a required width of 500 in a
        // 400-wide view gives a range of 100.
        if (UpdateBar(m_pHorizontalScrollBar, m_pHorizontalBar, requiredWidth - (rc.right - rc.left), bar))
            return;
    }
    if (m_pVerticalScrollBar != nullptr && m_pVerticalBar != nullptr) {
        const RECT bar = {rc.right, rc.top, rc.right + m_pVerticalScrollBar->GetFixedWidth(), rc.bottom};
        UpdateBar(m_pVerticalScrollBar, m_pVerticalBar, requiredHeight - (rc.bottom - rc.top), bar);
    }
}

// --- named sub-controls ---

CControlUI* CContainerUI::FindNamedSubControl(LPCWSTR name)
{
    // Without a manager there is no lookup, and every named accessor below acts as if the control
    // were not found.
    if (m_pManager == nullptr)
        return nullptr;
    return m_pManager->FindSubControlByName(this, name);
}

int CContainerUI::GetNamedSubControlFixedHeight(LPCWSTR name)
{
    CControlUI* control = FindNamedSubControl(name);
    // -1 for a missing control keeps it apart from a fixed size of 0.
    return control != nullptr ? control->GetFixedHeight() : -1;
}

int CContainerUI::GetNamedSubControlFixedWidth(LPCWSTR name)
{
    CControlUI* control = FindNamedSubControl(name);
    return control != nullptr ? control->GetFixedWidth() : -1;
}

CUIString CContainerUI::GetNamedSubControlText(LPCWSTR name)
{
    CControlUI* control = FindNamedSubControl(name);
    // A missing control reads as the empty string, the same as a control with no text.
    return control != nullptr ? control->GetText() : CUIString();
}

CUIString CContainerUI::GetNamedSubControlUserData(LPCWSTR name)
{
    CControlUI* control = FindNamedSubControl(name);
    return control != nullptr ? control->GetUserData() : CUIString();
}

bool CContainerUI::SetNamedSubControlFixedHeight(LPCWSTR name, int cy)
{
    // The setters return false only when no control of that name is found.
    CControlUI* control = FindNamedSubControl(name);
    if (control == nullptr)
        return false;
    control->SetFixedHeight(cy);
    return true;
}

bool CContainerUI::SetNamedSubControlFixedWidth(LPCWSTR name, int cx)
{
    CControlUI* control = FindNamedSubControl(name);
    if (control == nullptr)
        return false;
    control->SetFixedWidth(cx);
    return true;
}

bool CContainerUI::SetNamedSubControlText(LPCWSTR name, LPCWSTR text)
{
    CControlUI* control = FindNamedSubControl(name);
    if (control == nullptr)
        return false;
    control->SetText(text);
    return true;
}

bool CContainerUI::SetNamedSubControlUserData(LPCWSTR name, LPCWSTR data)
{
    CControlUI* control = FindNamedSubControl(name);
    if (control == nullptr)
        return false;
    control->SetUserData(data);
    return true;
}

} // namespace ZvUI
