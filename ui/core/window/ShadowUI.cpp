// Shadow window: host subclassing, placement, and the shadow bitmap computed from the host's
// shape or drawn from a nine-slice image.
#include "window/ShadowUI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "manager/PaintManagerUI.h"
#include "render/UIDib.h"
#include "render/UIImageInfo.h"
#include "render/UIRender.h"

namespace ZvUI {

namespace {

// Class name registered by RegisterShadowClass and looked up by Create, so the two must use this
// same constant.
constexpr wchar_t kShadowClass[] = L"HaldenShadowWnd";

// Status bits.
constexpr BYTE kActive = 0x01;
// kShown means the shadow window is displayed; Update and the WM_MOVE placement act only while it
// is set.
constexpr BYTE kShown = 0x02;
// kHostShown records that the host is visible even while maximised or minimised hides the shadow,
// so a later restoring WM_SIZE can bring the shadow back.
constexpr BYTE kHostShown = 0x04;

// Bound for size, sharpness and both offsets; it also keeps each value inside the signed char and
// BYTE fields that store them.
constexpr int kMaxOffset = 35;

using UpdateLayeredWindowProc = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                              DWORD);

// Looks UpdateLayeredWindow up at run time; the function-local static resolves it once, and a null
// result makes Update skip the push.
UpdateLayeredWindowProc UpdateLayeredWindowFunction()
{
    static const auto proc = reinterpret_cast<UpdateLayeredWindowProc>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"User32.dll"), "UpdateLayeredWindow")));
    return proc;
}

// Lets unique_ptr free regions and bitmaps with DeleteObject on every early return.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
using RegionHandle = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiObjectDeleter>;
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// Memory DCs from CreateCompatibleDC are released with DeleteDC, not DeleteObject.
struct DcDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// Selects an object into a DC and puts the previous one back when destroyed; declared after the DC
// and bitmap in Update, it is destroyed first, so the bitmap is deselected before either is freed.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard()
    {
        // A failed selection yields null or HGDI_ERROR, and then there is nothing to restore.
        if (m_old != nullptr && m_old != HGDI_ERROR)
            ::SelectObject(m_dc, m_old);
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// One row of a shape: [left, right). Far-apart sentinels keep erosion of empty rows empty.
struct Span {
    int left;
    int right;
    bool IsEmpty() const { return left >= right; }
};
// Erosion takes the largest left and smallest right of three rows and then narrows by one: next to
// this row the result is at least 2^20+1 on the left and at most -(2^20)-1 on the right, so it
// stays empty.
constexpr Span kEmptySpan = {1 << 20, -(1 << 20)};

int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

} // namespace

// --- process-wide parts ---

bool CShadowUI::RegisterShadowClass(HINSTANCE instance)
{
    // The flag is set before RegisterClassExW runs, so every later call returns false without
    // registering again.
    static bool registered = false;
    if (registered)
        return false;
    registered = true;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    // The shadow needs no procedure of its own: it is click-through and its pixels arrive only
    // through UpdateLayeredWindow.
    wc.lpfnWndProc = ::DefWindowProcW;
    // A null instance falls back to the executable's module.
    wc.hInstance = instance != nullptr ? instance : ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6));
    wc.lpszClassName = kShadowClass;
    ::RegisterClassExW(&wc);
    return true;
}

// A function-local static shared by every CShadowUI; one host procedure serves all hosts and finds
// its object here by window handle.
std::map<HWND, CShadowUI*>& CShadowUI::GetShadowMap()
{
    static std::map<HWND, CShadowUI*> shadows;
    return shadows;
}

// Integer division rounds down: channel 0xFF at alpha 128 gives 255*128/255 = 128, and alpha 0
// gives 0 for every channel.
DWORD CShadowUI::PreMultiply(DWORD color, BYTE alpha)
{
    const DWORD blue = (color & 0xFF) * alpha / 255;
    const DWORD green = ((color >> 8) & 0xFF) * alpha / 255;
    const DWORD red = ((color >> 16) & 0xFF) * alpha / 255;
    return blue | (green << 8) | (red << 16);
}

// --- life cycle ---

CShadowUI::~CShadowUI()
{
    Detach();
}

// Undoes Create: map entry, host hook, shadow window, then clears every handle and the status so a
// later Create starts from nothing.
void CShadowUI::Detach()
{
    // A host that outlives its manager must not reach this object through the map again.
    if (m_hWndHost != nullptr) {
        auto& shadows = GetShadowMap();
        auto it = shadows.find(m_hWndHost);
        // Erases only its own entry, since another CShadowUI may have registered the same window
        // since.
        if (it != shadows.end() && it->second == this)
            shadows.erase(it);
        // Restores the old procedure only while ours is still installed; if a later subclass sits
        // on top, writing the old pointer back would cut that subclass out of the chain.
        if (::IsWindow(m_hWndHost) &&
            ::GetWindowLongPtrW(m_hWndHost, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&HostWindowProc))
            ::SetWindowLongPtrW(m_hWndHost, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldHostProc));
    }
    // IsWindow covers a shadow the system already destroyed along with its owner.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    m_hWndHost = nullptr;
    m_pOldHostProc = nullptr;
    m_Status = 0;
}

void CShadowUI::Create(CPaintManagerUI* host)
{
    // A disabled shadow never hooks, so SetShadowEnabled(true) has to come before Create.
    if (!m_bEnabled || host == nullptr)
        return;
    HWND window = host->GetWindowHandle();
    if (window == nullptr)
        return;
    // A second root for the same window keeps the shadow it has.
    if (window == m_hWndHost && m_hWnd != nullptr && ::IsWindow(m_hWnd))
        return;
    // A manager moved to a new window drops its old hook and shadow before taking the new one.
    Detach();
    m_pManager = host;
    m_hWndHost = window;
    // Registered before the hook is installed, so the first message the new procedure sees already
    // finds this object.
    GetShadowMap()[window] = this;

    const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
    // The class is looked up under this instance, so it has to match the instance
    // RegisterShadowClass registered it with.
    HINSTANCE instance = CPaintManagerUI::GetModule();
    if (instance == nullptr)
        instance = ::GetModuleHandleW(nullptr);
    // The host is passed as owner and only its caption bits are copied into the style; layered and
    // transparent lets clicks fall through, and the zero size is set later by Update through
    // MoveWindow.
    m_hWnd = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr,
                               0x80880000 | static_cast<DWORD>(style & WS_CAPTION), CW_USEDEFAULT, 0, 0, 0, window,
                               nullptr, instance, nullptr);
    // Sets the status bits, and for a plainly visible host shows and builds the shadow at once.
    TakeHostState(window);

    // Saved before the swap, because HostWindowProc forwards every message through this pointer
    // from its first call on.
    m_pOldHostProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostWindowProc));
}

void CShadowUI::TakeHostState(HWND host)
{
    const LONG_PTR style = ::GetWindowLongPtrW(host, GWL_STYLE);
    // Hidden host: kActive alone, and the shadow waits for WM_SHOWWINDOW; visible but maximised or
    // minimised: kActive and kHostShown, shadow hidden until a restoring WM_SIZE; otherwise all
    // three bits.
    if ((style & WS_VISIBLE) == 0) {
        m_Status = kActive;
    } else if ((style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0) {
        m_Status = kActive | kHostShown;
    } else {
        // kShown is set before Update, which returns at once without it.
        m_Status = kActive | kShown | kHostShown;
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        Update(host);
    }
}

void CShadowUI::SetSuspended(bool suspended)
{
    m_bSuspended = suspended;
    if (m_hWnd == nullptr)
        return;
    // Hiding leaves m_Status as it was; while suspended the host procedure forwards messages
    // without updating it, so resuming reads the status afresh from the host.
    if (suspended) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    // For an owned popup GetParent returns the owner, here the host.
    TakeHostState(::GetParent(m_hWnd));
}

// --- host procedure ---

void CShadowUI::Place(HWND host)
{
    // Moves without resizing, so a size change still needs Update; the host as insert-after asks
    // for the place just behind it.
    RECT rcHost;
    ::GetWindowRect(host, &rcHost);
    const RECT rc = GetShadowRect(rcHost);
    ::SetWindowPos(m_hWnd, host, rc.left, rc.top, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE);
}

void CShadowUI::Show()
{
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void CShadowUI::Hide()
{
    ::ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CALLBACK CShadowUI::HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& shadows = GetShadowMap();
    auto it = shadows.find(hwnd);
    if (it == shadows.end() || it->second == nullptr)
        return 0;
    CShadowUI* self = it->second;
    // The previous procedure may end the manager and this object with it (the final message of
    // a window that owns itself): nothing touches self after it runs.
    const WNDPROC previous = self->m_pOldHostProc;
    // A suspended shadow still lets go of a host that is going, and of its own window: either
    // handle may be given to a new window, which must not be taken for it.
    if (self->m_bSuspended && msg != WM_DESTROY && msg != WM_NCDESTROY)
        return ::CallWindowProcW(previous, hwnd, msg, wParam, lParam);

    // Each case adjusts the shadow first; the previous procedure then gets the message at the end,
    // so the host still sees everything.
    switch (msg) {
    case WM_DESTROY:
        // The shadow goes with its host; nulling m_hWnd keeps later messages and Detach away from
        // the dead handle.
        if (self->m_hWnd != nullptr)
            ::DestroyWindow(self->m_hWnd);
        self->m_hWnd = nullptr;
        break;
    case WM_MOVE:
        // Moves follow the host only while the shadow is displayed; a hidden shadow is placed when
        // it is next updated.
        if ((self->m_Status & kShown) != 0)
            self->Place(hwnd);
        break;
    case WM_SIZE:
        if ((self->m_Status & kActive) != 0) {
            // Maximised or minimised hosts lose the shadow but keep kHostShown, so the next
            // restored size shows it again.
            if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
                self->Hide();
                self->m_Status &= ~kShown;
            } else if ((self->m_Status & kHostShown) != 0) {
                // Growing sizes wait for the next paint, so a burst of them costs one rebuild.
                if (LOWORD(lParam) > LOWORD(self->m_WndSize) || HIWORD(lParam) > HIWORD(self->m_WndSize))
                    self->m_bUpdate = true;
                else
                    self->Update(hwnd);
                // Show is called only on a hidden shadow.
                if ((self->m_Status & kShown) == 0)
                    self->Show();
                self->m_Status |= kShown;
            }
            // The last client size, width in the low word and height in the high word; it starts
            // at 0, so the first restored WM_SIZE always counts as growth. From 800x600 to 820x600
            // defers the rebuild; then 700x600 rebuilds at once.
            self->m_WndSize = lParam;
        }
        break;
    case WM_PAINT:
        // The deferred rebuild runs before the host's own paint, and the flag is cleared only
        // after it.
        if (self->m_bUpdate) {
            self->Update(hwnd);
            self->m_bUpdate = false;
        }
        break;
    case WM_SHOWWINDOW:
        if ((self->m_Status & kActive) != 0) {
            // Showing marks a rebuild for the next paint instead of building now; hiding clears
            // both bits so the next show counts as new.
            if (wParam != 0 && (self->m_Status & kHostShown) == 0) {
                self->m_bUpdate = true;
                self->Show();
                self->m_Status |= kShown | kHostShown;
            } else if (wParam == 0) {
                self->Hide();
                self->m_Status &= ~(kShown | kHostShown);
            }
        }
        break;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // On each activation change the shadow is put back behind the host without moving, sizing
        // or redrawing; nothing happens while the host is disabled.
        if (::IsWindowEnabled(hwnd) && self->m_hWnd != nullptr)
            ::SetWindowPos(self->m_hWnd, hwnd, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
        break;
    case WM_WINDOWPOSCHANGED: {
        // Placed on every position change; the show and hide flags repeat the WM_SHOWWINDOW logic
        // for hosts shown or hidden with SetWindowPos, and the kHostShown test stops a second
        // show.
        if (self->m_hWnd != nullptr)
            self->Place(hwnd);
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos != nullptr && (pos->flags & SWP_SHOWWINDOW) != 0 && (self->m_Status & kActive) != 0 &&
            (self->m_Status & kHostShown) == 0) {
            self->m_bUpdate = true;
            self->Show();
            self->m_Status |= kShown | kHostShown;
        } else if (pos != nullptr && (pos->flags & SWP_HIDEWINDOW) != 0 && (self->m_Status & kActive) != 0) {
            self->Hide();
            self->m_Status &= ~(kShown | kHostShown);
        }
        break;
    }
    case WM_NCDESTROY:
        // The entry goes before the previous procedure runs, so a new window given this handle is
        // not taken for the host, and Detach finds no host left to unhook.
        shadows.erase(hwnd);
        self->m_hWndHost = nullptr;
        break;
    case WM_EXITSIZEMOVE:
        // One rebuild after an interactive move or resize ends.
        if ((self->m_Status & kShown) != 0)
            self->Update(hwnd);
        break;
    default:
        break;
    }
    return ::CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

// --- settings ---

void CShadowUI::UpdateIfShown()
{
    // Setters take effect at once only on a displayed shadow; otherwise the new value appears at
    // the next Update.
    if (m_hWnd != nullptr && (m_Status & kShown) != 0)
        Update(::GetParent(m_hWnd));
}

// Negative sizes put the shadow inside the host rectangle: -5 on a 100-wide host gives a 90-wide
// shadow.
bool CShadowUI::SetSize(int size)
{
    if (size < -kMaxOffset || size > kMaxOffset)
        return false;
    m_nSize = static_cast<signed char>(size);
    UpdateIfShown();
    return true;
}

bool CShadowUI::SetSharpness(unsigned int sharpness)
{
    if (sharpness > static_cast<unsigned int>(kMaxOffset))
        return false;
    m_nSharpness = static_cast<BYTE>(sharpness);
    UpdateIfShown();
    return true;
}

// Darkness is the alpha of the solid part of the computed shadow.
bool CShadowUI::SetDarkness(unsigned int darkness)
{
    if (darkness > 255)
        return false;
    m_nDarkness = static_cast<BYTE>(darkness);
    UpdateIfShown();
    return true;
}

// Offsets move only the computed shadow; GetShadowRect ignores them in image mode.
bool CShadowUI::SetPosition(int x, int y)
{
    if (x < -kMaxOffset || x > kMaxOffset || y < -kMaxOffset || y > kMaxOffset)
        return false;
    m_nxOffset = static_cast<signed char>(x);
    m_nyOffset = static_cast<signed char>(y);
    UpdateIfShown();
    return true;
}

// Any value is taken; PreMultiply drops the top byte.
bool CShadowUI::SetColor(DWORD color)
{
    m_Color = color;
    UpdateIfShown();
    return true;
}

bool CShadowUI::SetImage(LPCWSTR image)
{
    // An accepted empty name leaves Update with nothing to draw.
    if (image == nullptr)
        return false;
    m_bIsImageMode = true;
    m_sShadowImage = image;
    UpdateIfShown();
    return true;
}

// Nine-slice insets handed to the image drawing; negatives are refused.
bool CShadowUI::SetCorner(int left, int top, int right, int bottom)
{
    if (left < 0 || top < 0 || right < 0 || bottom < 0)
        return false;
    m_rcShadowCorner = RECT{left, top, right, bottom};
    UpdateIfShown();
    return true;
}

bool CShadowUI::CopySettingsTo(CShadowUI* other) const
{
    if (other == nullptr)
        return false;
    // Image mode copies image, corner and size; computed mode copies the five shape settings. The
    // setters never clear image mode, so a target already in it stays there.
    if (m_bIsImageMode) {
        other->SetImage(m_sShadowImage);
        other->SetCorner(m_rcShadowCorner.left, m_rcShadowCorner.top, m_rcShadowCorner.right,
                         m_rcShadowCorner.bottom);
        other->SetSize(m_nSize);
    } else {
        other->SetSize(m_nSize);
        other->SetSharpness(m_nSharpness);
        other->SetDarkness(m_nDarkness);
        other->SetColor(m_Color);
        other->SetPosition(m_nxOffset, m_nyOffset);
    }
    // Copies the flag only; the target gets a window once its own Create runs.
    other->SetShadowEnabled(m_bEnabled);
    return true;
}

// --- the bitmap ---

RECT CShadowUI::GetShadowRect(const RECT& rcHost) const
{
    const int x = m_bIsImageMode ? 0 : m_nxOffset;
    const int y = m_bIsImageMode ? 0 : m_nyOffset;
    RECT rc;
    // Host (100,100)-(300,200), size 10, offset (3,4): left 93, top 94, right 93+200+20 = 313,
    // bottom 94+100+20 = 214.
    rc.left = rcHost.left + x - m_nSize;
    rc.top = rcHost.top + y - m_nSize;
    rc.right = rc.left + Width(rcHost) + 2 * m_nSize;
    rc.bottom = rc.top + Height(rcHost) + 2 * m_nSize;
    return rc;
}

void CShadowUI::Update(HWND host)
{
    if (!m_bEnabled || (m_Status & kShown) == 0 || m_hWnd == nullptr || host == nullptr)
        return;
    // Image mode with no name, or computed mode with size 0, draws nothing.
    if (m_bIsImageMode ? m_sShadowImage.IsEmpty() : m_nSize == 0)
        return;
    RECT rcHost;
    if (!::GetWindowRect(host, &rcHost))
        return;
    const RECT rc = GetShadowRect(rcHost);
    const int width = Width(rc);
    const int height = Height(rc);
    // A negative size can swallow a small host whole.
    if (width <= 0 || height <= 0)
        return;

    // The DIB has the shadow's size, in the bottom-up 32-bit layout that DrawShadowBitmap writes
    // into.
    BITMAPINFO bmi = Argb32Header(width, height);
    MemoryDc dc(::CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    BitmapHandle bitmap(::CreateDIBSection(dc.get(), &bmi, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Any failure leaves the previous bitmap on screen; the handles free what was made.
    if (dc == nullptr || bitmap == nullptr || bits == nullptr)
        return;
    SelectGuard select(dc.get(), bitmap.get());
    if (!DrawShadowBitmap(host, dc.get(), static_cast<DWORD*>(bits)))
        return;

    ::MoveWindow(m_hWnd, rc.left, rc.top, width, height, FALSE);
    // MoveWindow above sets the window's size; UpdateLayeredWindow then supplies position, size
    // and pixels together.
    UpdateLayeredWindowProc updateLayered = UpdateLayeredWindowFunction();
    if (updateLayered == nullptr)
        return;
    POINT ptDest = {rc.left, rc.top};
    SIZE size = {width, height};
    POINT ptSource = {0, 0};
    // Per-pixel alpha with constant alpha 255 needs premultiplied pixels, which is why every
    // colour goes through PreMultiply.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    updateLayered(m_hWnd, nullptr, &ptDest, &size, dc.get(), &ptSource, 0, &blend, ULW_ALPHA);
}

bool CShadowUI::DrawShadowBitmap(HWND host, HDC dc, DWORD* bits) const
{
    RECT rcHost;
    // Geometry is recomputed from the host, so the caller's bitmap must have been sized by the
    // same GetShadowRect.
    if (host == nullptr || bits == nullptr || !::GetWindowRect(host, &rcHost))
        return false;
    const RECT rc = GetShadowRect(rcHost);
    const int width = Width(rc);
    const int height = Height(rc);
    if (width <= 0 || height <= 0)
        return false;
    if (m_bIsImageMode) {
        if (m_sShadowImage.IsEmpty() || m_pManager == nullptr)
            return false;
        const UIImageInfo* image = m_pManager->LoadImageCached(m_sShadowImage);
        if (image == nullptr || image->bitmap == nullptr)
            return false;
        ::GdiFlush();
        // GdiFlush before and after direct writes: GDI may batch drawing into the DIB, so pending
        // calls finish before the memory is cleared and before ClearUnderHost reads DrawImage's
        // result.
        std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        const RECT all = {0, 0, width, height};
        const RECT source = {0, 0, image->width, image->height};
        // The whole image is stretched over the whole bitmap, with m_rcShadowCorner as its
        // nine-slice insets.
        CUIRender::DrawImage(dc, image->bitmap, all, all, source, m_rcShadowCorner, image->alpha, 255, true, false,
                             false);
        ::GdiFlush();
        ClearUnderHost(static_cast<DWORD*>(bits), width, height, host, rcHost);
        return true;
    }
    if (m_nSize == 0)
        return false;
    ::GdiFlush();
    std::memset(bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Only shadow pixels are written; the zeroing above keeps everything else transparent.
    BuildShadowBitmap(bits, host, rcHost);
    return true;
}

// The shadow window is owned by its host, and the system keeps an owned window above its owner
// whatever the shadow asks: an image's middle would darken the host. What the host covers (its
// window region, or its rectangle) stays transparent, as in the computed shadow.
void CShadowUI::ClearUnderHost(DWORD* bits, int width, int height, HWND host, const RECT& rcHost) const
{
    // The default shape is the host's whole rectangle in window coordinates, the coordinates
    // GetWindowRgn also uses.
    RegionHandle shape(::CreateRectRgn(0, 0, Width(rcHost), Height(rcHost)));
    RegionHandle windowRegion(::CreateRectRgn(0, 0, 0, 0));
    // ERROR means no window region: the rectangle stays, and the temporary region is freed by its
    // handle.
    if (windowRegion != nullptr && ::GetWindowRgn(host, windowRegion.get()) != ERROR)
        shape = std::move(windowRegion);
    if (shape == nullptr)
        return;
    // Moves the shape from host-window to bitmap coordinates: a host at x=100 under a shadow at
    // x=90 (size 10) shifts it by 10.
    const RECT shadow = GetShadowRect(rcHost);
    ::OffsetRgn(shape.get(), rcHost.left - shadow.left, rcHost.top - shadow.top);
    // First call asks for the buffer size, second fills it.
    const DWORD bytes = ::GetRegionData(shape.get(), 0, nullptr);
    if (bytes == 0)
        return;
    std::vector<BYTE> data(bytes);
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    if (::GetRegionData(shape.get(), bytes, region) == 0)
        return;
    // The region data is a list of rectangles following the header.
    const auto* rects = reinterpret_cast<const RECT*>(region->Buffer);
    for (DWORD i = 0; i < region->rdh.nCount; ++i) {
        // Clamping keeps writes inside the bitmap when a negative size makes the host larger than
        // the shadow.
        const int left = std::max(0, static_cast<int>(rects[i].left));
        const int right = std::min(width, static_cast<int>(rects[i].right));
        const int top = std::max(0, static_cast<int>(rects[i].top));
        const int bottom = std::min(height, static_cast<int>(rects[i].bottom));
        // The bitmap runs bottom-up.
        for (int y = top; y < bottom && left < right; ++y)
            std::memset(bits + static_cast<size_t>(height - 1 - y) * width + left, 0,
                        static_cast<size_t>(right - left) * 4);
    }
}

void CShadowUI::BuildShadowBitmap(DWORD* bits, HWND host, const RECT& rcHost) const
{
    const int W = Width(rcHost);
    const int H = Height(rcHost);
    const int Z = m_nSize;
    const int S = m_nSharpness;
    const int D = m_nDarkness;
    const int X = m_nxOffset;
    const int Y = m_nyOffset;
    // Ws and Hs equal the width and height of GetShadowRect, the bitmap's size.
    const int Ws = W + 2 * Z;
    const int Hs = H + 2 * Z;
    if (W <= 0 || H <= 0 || Ws <= 0 || Hs <= 0)
        return;

    // The host's shape: its window region when it has one.
    RegionHandle shape(::CreateRectRgn(0, 0, W, H));
    // Same shape rule as ClearUnderHost: window region if any, else the full rectangle.
    RegionHandle windowRegion(::CreateRectRgn(0, 0, 0, 0));
    if (windowRegion != nullptr && ::GetWindowRgn(host, windowRegion.get()) != ERROR)
        shape = std::move(windowRegion);
    if (shape == nullptr)
        return;

    // Each host row's two ends; the region is asked only until both are found.
    std::vector<Span> hostSpans(static_cast<size_t>(H));
    // Scans in from the left to the first inside pixel and from the right to the last; gaps
    // between are ignored, so each row is one span between its outermost points.
    for (int wy = 0; wy < H; ++wy) {
        int left = 0;
        while (left < W && !::PtInRegion(shape.get(), left, wy))
            ++left;
        // No inside pixel: Span{W,0} is empty because W > 0.
        if (left == W) {
            hostSpans[wy] = Span{W, 0};
            continue;
        }
        int right = W - 1;
        while (right > left && !::PtInRegion(shape.get(), right, wy))
            --right;
        // Right end exclusive: inside pixels 3 to 96 give {3,97}.
        hostSpans[wy] = Span{left, right + 1};
    }

    // Working spans with one empty guard row above and below.
    const int rows = std::max(H, H + 2 * Z);
    // Two extra entries for the guard rows at 0 and rows+1, read as neighbours of the first and
    // last row.
    std::vector<Span> table(static_cast<size_t>(rows) + 2, kEmptySpan);
    const int first = Z > 0 ? Z : 0;
    for (int wy = 0; wy < H; ++wy) {
        const Span& s = hostSpans[wy];
        // Host row wy goes to table row 1+first+wy, shifted right by Z: with Z=10, host row 0
        // spanning 0..200 becomes table row 11 spanning 10..210, shadow row 10.
        table[1 + first + wy] = s.IsEmpty() ? kEmptySpan : Span{s.left + Z, s.right + Z};
    }

    // Erosion: a sharper shadow than its size starts further inside the host.
    std::vector<Span> eroded(table.size(), kEmptySpan);
    // Each pass makes every span the overlap of itself and its two neighbours, narrowed by one at
    // each end; S=5, Z=2 runs three passes, and S<=Z runs none.
    for (int pass = 0; pass < S - Z; ++pass) {
        for (int i = 1; i <= rows; ++i) {
            const Span& a = table[i - 1];
            const Span& b = table[i];
            const Span& c = table[i + 1];
            Span e{std::max({a.left, b.left, c.left}) + 1, std::min({a.right, b.right, c.right}) - 1};
            eroded[i] = e.IsEmpty() ? kEmptySpan : e;
        }
        // Only indices 1 to rows are ever written, so both vectors keep their guard rows empty
        // across swaps.
        table.swap(eroded);
    }

    // The kernel: solid inside radius R, falling off linearly to the edge at K. The fall-off
    // (1 - (d - R) / (S + 1)) * D is computed as one division, so that values that are whole
    // numbers come out whole in every build instead of a hair below.
    const int K = std::max(S, Z);
    // K is the kernel radius, R the solid radius: Z=10, S=5 gives K=10, R=5; Z=2, S=5 gives K=5,
    // R=0, the erosion having moved the edge in by 3.
    const int R = Z > S ? Z - S : 0;
    // Odd side so the centre cell (K,K) sits over the stamped pixel.
    const int side = 2 * K + 1;
    std::vector<DWORD> kernel(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const int di = i - K;
            const int dj = j - K;
            const double d = std::sqrt(static_cast<double>(di * di + dj * dj));
            // S=5, D=150, R=5: distance 8 gives (6-3)*150/6 = 75, distance 10 gives 25, distance 5
            // gives 150, matching the solid part. Cells beyond K stay 0.
            int alpha = 0;
            if (d < R)
                alpha = D;
            else if (d <= K)
                alpha = static_cast<int>(((S + 1) - (d - R)) * D / (S + 1));
            else
                continue;
            alpha = std::clamp(alpha, 0, 255);
            // Alpha sits in the top byte, so comparing whole values orders them by alpha first.
            kernel[i * side + j] = (static_cast<DWORD>(alpha) << 24) | PreMultiply(m_Color, static_cast<BYTE>(alpha));
        }
    }

    // Shadow row r is stored bottom-up; nothing outside the bitmap is ever touched.
    auto pixel = [&](int x, int r) -> DWORD& { return bits[(Hs - 1 - r) * Ws + x]; };
    // With a negative size, base skips the host rows the shadow cuts off above it.
    const int base = std::max(-Z, 0);
    auto row = [&](int r) -> const Span& { return table[1 + base + r]; };
    // Centres the kernel at (cx, cy) and keeps the larger value per pixel, so overlapping stamps
    // give the strongest, never a sum.
    auto stamp = [&](int cx, int cy) {
        for (int i = 0; i < side; ++i) {
            const int r = cy - K + i;
            if (r < 0 || r >= Hs)
                continue;
            for (int j = 0; j < side; ++j) {
                const int x = cx - K + j;
                if (x < 0 || x >= Ws)
                    continue;
                const DWORD value = kernel[i * side + j];
                DWORD& target = pixel(x, r);
                if (value > target)
                    target = value;
            }
        }
    };

    // Edges: the kernel goes only where a row sticks out beyond its neighbours.
    for (int r = K; r <= Hs - K - 1; ++r) {
        // Centre rows run from K to Hs-K-1, so no stamp reaches past the bitmap's top or bottom.
        const Span& s = row(r);
        if (s.IsEmpty())
            continue;
        const Span& up = row(r - 1);
        const Span& down = row(r + 1);
        int x = s.left;
        // Stamps from s.left to one past the further-in neighbour's left end: s.left=10,
        // up.left=10, down.left=12 stamps x=10 to 12; a straight edge gets one stamp per row.
        const int leftEnd = std::min(std::max(up.left, down.left) + 1, s.right);
        for (; x < leftEnd; ++x)
            stamp(x, r);
        // The right edge starts no earlier than where the left stopped, so a narrow row is not
        // stamped twice.
        for (x = std::max(std::min(up.right, down.right) - 1, x); x < s.right; ++x)
            stamp(x, r);
    }

    // Interior: solid, except where the host itself covers the shadow.
    const DWORD solid = (static_cast<DWORD>(D) << 24) | PreMultiply(m_Color, static_cast<BYTE>(D));
    // Clamped to the bitmap's columns; an empty or inverted range writes nothing.
    auto fill = [&](int from, int to, int r, DWORD value) {
        from = std::max(from, 0);
        to = std::min(to, Ws);
        for (int x = from; x < to; ++x)
            pixel(x, r) = value;
    };
    // Rows run from the earlier of K and the host's first row (Z-Y) to the later of Hs-K and its
    // last (H+Z-Y), within the bitmap: H=100, Z=10, Y=4, K=10 gives rows 6 to 109.
    const int rowEnd = std::min(std::max(std::min(H + Z - Y, Hs), Hs - K), Hs);
    for (int r = std::max(std::min(K, std::max(Z - Y, 0)), 0); r < rowEnd; ++r) {
        const Span& s = row(r);
        // The shadow's top lies Z-Y rows above the host's, so shadow row r covers host row r-Z+Y.
        const int wy = r - Z + Y;
        if (wy < 0 || wy >= H) {
            // Rows above or below the host are solid across their span.
            if (!s.IsEmpty())
                fill(s.left, s.right, r, solid);
            continue;
        }
        // Host column 0 lands at shadow column Z-X: with Z=10, X=3, at column 7.
        const int hostLeft = hostSpans[wy].left + Z - X;
        const int hostRight = hostSpans[wy].right + Z - X;
        if (!s.IsEmpty())
            fill(s.left, std::min(hostLeft, s.right), r, solid);
        // Cleared after the edge stamps, so stamps that fell under the host are wiped too and the
        // shadow shows only around it.
        fill(hostLeft, hostRight, r, 0);
        if (!s.IsEmpty())
            fill(std::max(hostRight, s.left), s.right, r, solid);
    }
}

} // namespace ZvUI
