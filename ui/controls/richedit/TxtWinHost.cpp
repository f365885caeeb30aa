// Text host: answers the windowless text services from its fields and the owning control.
#include "richedit/TxtWinHost.h"

#include <imm.h>

#include <algorithm>

#include "control/ScrollBarUI.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "richedit/RichEditSupport.h"
#include "richedit/RichEditUI.h"

#include "SystemLibrary.h"

namespace ZvUI {

using richedit_support::kDrawContent;

namespace {

// mingw declares these ids but no library defines them.
const IID kIIDTextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// Handed out by QueryInterface alongside IID_IUnknown. kIIDTextServices is what is asked of the
// object CreateTextServices returns.
const IID kIIDTextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// Character heights are in twips: height = pixels × 1440 / dpi. For example, lfHeight -16 at 96
// dpi gives 16 × 1440 / 96 = 240.
constexpr LONG kTwipsPerInch = 1440;
// The extent is in HIMETRIC: 200 pixels at 96 dpi gives MulDiv(200, 2540, 96) = 5292.
constexpr LONG kHimetricPerInch = 2540;
// The services wrap a paragraph at a cost of its lines times its length: at a pixel's width that
// is a line for each character, seconds and hundreds of megabytes for 6 KB. Text whose lines times
// length (characters of the default font, half its height each) passes this is not wrapped; under
// Wine 8 this much took about a quarter of a second. A narrow field with a short text still wraps.
constexpr LONGLONG kMaxWrapWork = 1000000;

// The owner may be kept apart from any window for a while (removed, between two windows):
// the text services then draw and measure on the screen and place nothing.
CPaintManagerUI* ManagerOf(const CRichEditUI* owner)
{
    // Every window-bound answer goes through this, so a detached owner, or no owner, yields null
    // rather than a stale manager.
    return owner != nullptr ? owner->GetManager() : nullptr;
}

HWND WindowOf(const CRichEditUI* owner)
{
    CPaintManagerUI* manager = ManagerOf(owner);
    return manager != nullptr ? manager->GetWindowHandle() : nullptr;
}

HDC DcOf(const CRichEditUI* owner)
{
    CPaintManagerUI* manager = ManagerOf(owner);
    return manager != nullptr ? manager->GetWindowDC() : nullptr;
}

// The library stays loaded for the process: text services of later controls reuse it.
PCreateTextServices FindCreateTextServices()
{
    // A function-local static, so the search runs once per process even with several threads.
    // Msftedit.dll is tried before riched20.dll, and a module without the export is freed again.
    // If neither has it, null is kept and later hosts fail without searching again.
    static const PCreateTextServices create = [] {
        for (LPCWSTR name : {L"Msftedit.dll", L"riched20.dll"}) {
            HMODULE module = ZvTrust::LoadSystemLibrary(name);
            if (module == nullptr)
                continue;
            auto proc = reinterpret_cast<PCreateTextServices>(
                reinterpret_cast<void*>(::GetProcAddress(module, "CreateTextServices")));
            if (proc != nullptr)
                return proc;
            ::FreeLibrary(module);
        }
        return static_cast<PCreateTextServices>(nullptr);
    }();
    return create;
}

// A DC to measure with: the manager's window DC, or the screen's.
class MeasureDC {
public:
    // Takes the screen DC only when given none, and only then releases it; a manager's window DC
    // is never released here.
    explicit MeasureDC(HDC hDC) : m_hDC(hDC != nullptr ? hDC : ::GetDC(nullptr)), m_bOwn(hDC == nullptr) {}
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    ~MeasureDC()
    {
        if (m_bOwn)
            ::ReleaseDC(nullptr, m_hDC);
    }
    int LogPixels(int index) const
    {
        const int value = ::GetDeviceCaps(m_hDC, index);
        // A DC that reports no resolution is treated as 96 dpi, which keeps the divisions by it
        // away from zero.
        return value > 0 ? value : 96;
    }

private:
    HDC m_hDC;
    bool m_bOwn;
};

COLORREF SwapRedBlue(DWORD argb)
{
    // 0xAARRGGBB becomes the COLORREF 0x00BBGGRR, and alpha is dropped: 0xFF112233 gives
    // 0x00332211.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

void CopyFace(WCHAR (&target)[LF_FACESIZE], LPCWSTR face)
{
    // At most 31 characters are copied, and the last slot is always terminated, even when the
    // source is longer.
    wcsncpy(target, face, LF_FACESIZE - 1);
    target[LF_FACESIZE - 1] = L'\0';
}

} // namespace

CTxtWinHost* CTxtWinHost::CreateHost(CRichEditUI* owner, const TextHostCreateInfo& info)
{
    // The new host starts with one reference, set in Init, which the caller owns. On failure it is
    // deleted directly, and the destructor releases any services Init had already made.
    auto* host = new CTxtWinHost;
    if (host->Init(owner, &info))
        return host;
    delete host;
    return nullptr;
}

CTxtWinHost::~CTxtWinHost()
{
    // The services are deactivated before the last release, while this host is still whole to
    // answer their calls.
    if (m_pServices != nullptr) {
        m_pServices->OnTxInPlaceDeactivate();
        m_pServices->Release();
        m_pServices = nullptr;
    }
}

bool CTxtWinHost::Init(CRichEditUI* owner, const TextHostCreateInfo* info)
{
    m_pOwner = owner;
    m_cRefs = 1;
    // Fails when no manager is bound or its font cannot be read, before any services exist.
    if (!InitDefaultCharFormat())
        return false;
    InitDefaultParaFormat();
    m_dwStyle = ES_MULTILINE;
    m_bRich = owner->IsRich();
    m_nMaxLength = owner->GetLimitText();
    if (info != nullptr) {
        // The creation style replaces the ES_MULTILINE default. Wrapping is on only when neither
        // ES_AUTOHSCROLL nor WS_HSCROLL is given, and ES_CENTER wins over ES_RIGHT for the
        // alignment.
        m_dwStyle = info->style;
        if ((m_dwStyle & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0)
            m_bWordWrap = true;
        if (m_dwStyle & ES_CENTER)
            m_pf.wAlignment = PFA_CENTER;
        else if (m_dwStyle & ES_RIGHT)
            m_pf.wAlignment = PFA_RIGHT;
    }
    m_bInPlaceActive = true;
    // A password field without a mask character would show the text in clear.
    if ((m_dwStyle & ES_PASSWORD) && m_chPassword == 0)
        m_chPassword = L'*';

    // The services take the layout rectangle as they are made and wrap the first text to it.
    if (info != nullptr && !::IsRectEmpty(&info->client))
        SetClientRect(info->client);
    if (info != nullptr)
        m_textLength = std::max<LONG>(info->textLength, 0);
    m_bWrapHeld = WrapCostsTooMuch(m_textLength);
    const PCreateTextServices create = FindCreateTextServices();
    if (create == nullptr)
        return false;
    IUnknown* unknown = nullptr;
    // The host itself is passed as the ITextHost. The returned IUnknown is released once the
    // services interface is obtained, so only m_pServices holds them.
    if (FAILED(create(nullptr, this, &unknown)) || unknown == nullptr)
        return false;
    const HRESULT hr = unknown->QueryInterface(kIIDTextServices, reinterpret_cast<void**>(&m_pServices));
    unknown->Release();
    if (FAILED(hr) || m_pServices == nullptr) {
        m_pServices = nullptr;
        return false;
    }
    // The limit is sent before the first text, so that text is held to it.
    ApplyMaxLength();
    if (info != nullptr && info->text != nullptr && info->text[0] != L'\0') {
        // A failed first text fails the whole creation, and CreateHost deletes the host.
        if (FAILED(m_pServices->TxSetText(info->text)))
            return false;
    }
    return true;
}

bool CTxtWinHost::InitDefaultCharFormat()
{
    CPaintManagerUI* manager = m_pOwner->GetManager();
    if (manager == nullptr)
        return false;
    LOGFONTW lf = {};
    HFONT font = manager->GetFont(m_pOwner->GetFont());
    if (font == nullptr || ::GetObjectW(font, sizeof(lf), &lf) == 0)
        return false;
    m_cf = CHARFORMAT2W{};
    m_cf.cbSize = sizeof(CHARFORMAT2W);
    DWORD color = m_pOwner->GetTextColor();
    if (manager->IsLayered())
        CUIRender::AvoidPureBlack(color);
    m_cf.crTextColor = SwapRedBlue(color);
    const MeasureDC dc(manager->GetWindowDC());
    // The font's pixel height is converted to twips with the DC's vertical resolution: -16 at 120
    // dpi gives 16 × 1440 / 120 = 192.
    m_cf.yHeight = -lf.lfHeight * kTwipsPerInch / dc.LogPixels(LOGPIXELSY);
    m_cf.yOffset = 0;
    m_cf.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    m_cf.dwEffects = 0;
    if (lf.lfWeight >= FW_BOLD)
        m_cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        m_cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        m_cf.dwEffects |= CFE_UNDERLINE;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    CopyFace(m_cf.szFaceName, lf.lfFaceName);
    return true;
}

void CTxtWinHost::InitDefaultParaFormat()
{
    m_pf = PARAFORMAT2{};
    m_pf.cbSize = sizeof(PARAFORMAT2);
    // Every paragraph field is marked valid. There is one tab stop at 720 twips, half an inch.
    m_pf.dwMask = PFM_ALL;
    m_pf.wAlignment = PFA_LEFT;
    m_pf.cTabCount = 1;
    m_pf.rgxTabs[0] = 720;
}

void CTxtWinHost::BitsChanged(DWORD mask, DWORD bits)
{
    // A no-op until the services exist. This is why Init only sets fields, which the services read
    // through the Tx getters as they are created.
    if (m_pServices != nullptr)
        m_pServices->OnTxPropertyBitsChange(mask, bits);
}

// --- IUnknown ---

HRESULT CTxtWinHost::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // Only IUnknown and the text host interface are offered; both return the ITextHost base and
    // add a reference.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIIDTextHost)) {
        AddRef();
        *object = static_cast<ITextHost*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CTxtWinHost::AddRef()
{
    return ++m_cRefs;
}

ULONG CTxtWinHost::Release()
{
    // The count is returned from the local variable, since the object may already be deleted.
    const ULONG refs = --m_cRefs;
    if (refs == 0)
        delete this;
    return refs;
}

// --- ITextHost: device, scroll bars, invalidation ---

HDC CTxtWinHost::TxGetDC()
{
    // The manager's window DC is lent, not created. TxReleaseDC therefore releases nothing and
    // reports success.
    return DcOf(m_pOwner);
}

INT CTxtWinHost::TxReleaseDC(HDC /*hdc*/)
{
    return 1;
}

WINBOOL CTxtWinHost::TxShowScrollBar(INT bar, WINBOOL show)
{
    // Each bar the owner lacks is skipped, and TRUE is returned even then.
    CScrollBarUI* vertical = m_pOwner->GetVerticalScrollBar();
    CScrollBarUI* horizontal = m_pOwner->GetHorizontalScrollBar();
    if (vertical != nullptr && (bar == SB_VERT || bar == SB_BOTH))
        vertical->SetVisible(show == TRUE);
    if (horizontal != nullptr && (bar == SB_HORZ || bar == SB_BOTH))
        horizontal->SetVisible(show == TRUE);
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT bar, INT arrows)
{
    // A bar shows unless both of its arrows are disabled. EnableScrollBar creates the named bar
    // and keeps the other bar's current presence.
    const bool visible = arrows != ESB_DISABLE_BOTH;
    if (bar == SB_VERT) {
        m_pOwner->EnableScrollBar(true, m_pOwner->GetHorizontalScrollBar() != nullptr);
        m_pOwner->GetVerticalScrollBar()->SetVisible(visible);
    } else if (bar == SB_HORZ) {
        m_pOwner->EnableScrollBar(m_pOwner->GetVerticalScrollBar() != nullptr, true);
        m_pOwner->GetHorizontalScrollBar()->SetVisible(visible);
    } else if (bar == SB_BOTH) {
        m_pOwner->EnableScrollBar(true, true);
        m_pOwner->GetVerticalScrollBar()->SetVisible(visible);
        m_pOwner->GetHorizontalScrollBar()->SetVisible(visible);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT bar, LONG minPos, INT maxPos, WINBOOL /*redraw*/)
{
    // The services report the whole document's extent, while the owner's bar takes only the part
    // beyond the view. For min 0, max 500 and a client 300 high, the range is 200 and the bar
    // shows; with max 250 the bar is hidden.
    const LONG range = maxPos - minPos;
    CScrollBarUI* vertical = m_pOwner->GetVerticalScrollBar();
    CScrollBarUI* horizontal = m_pOwner->GetHorizontalScrollBar();
    if (bar == SB_VERT && vertical != nullptr) {
        const LONG height = m_rcClient.bottom - m_rcClient.top;
        if (range - height > 0) {
            vertical->SetVisible(true);
            vertical->SetScrollRange(range - height);
        } else {
            vertical->SetVisible(false);
        }
    } else if (bar == SB_HORZ && horizontal != nullptr) {
        const LONG width = m_rcClient.right - m_rcClient.left;
        if (range - width > 0) {
            horizontal->SetVisible(true);
            horizontal->SetScrollRange(range - width);
        } else {
            horizontal->SetVisible(false);
        }
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT bar, INT pos, WINBOOL /*redraw*/)
{
    CScrollBarUI* vertical = m_pOwner->GetVerticalScrollBar();
    CScrollBarUI* horizontal = m_pOwner->GetHorizontalScrollBar();
    if (bar == SB_VERT && vertical != nullptr)
        vertical->SetScrollPos(pos);
    else if (bar == SB_HORZ && horizontal != nullptr)
        horizontal->SetScrollPos(pos);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT rc, WINBOOL /*mode*/)
{
    // A null rectangle means the whole client rectangle. While the owner is detached, nothing is
    // invalidated.
    RECT area = rc != nullptr ? *rc : m_rcClient;
    if (CPaintManagerUI* manager = ManagerOf(m_pOwner))
        manager->Invalidate(area);
}

void CTxtWinHost::TxViewChange(WINBOOL update)
{
    // The owner decides whether the change needs a repaint of the control.
    if (m_pOwner->OnTxViewChanged(update == TRUE))
        m_pOwner->Invalidate();
}

// --- caret, timers, capture, focus, cursor ---

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP bitmap, INT width, INT height)
{
    // The size is recorded even without a window, so TxSetCaretPos can later invalidate a
    // rectangle of the right size.
    m_nCaretWidth = width;
    m_nCaretHeight = height;
    const HWND hwnd = WindowOf(m_pOwner);
    return hwnd != nullptr ? ::CreateCaret(hwnd, bitmap, width, height) : FALSE;
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL show)
{
    m_bShowCaret = show == TRUE;
    const HWND hwnd = WindowOf(m_pOwner);
    if (hwnd == nullptr)
        return FALSE;
    return show ? ::ShowCaret(hwnd) : ::HideCaret(hwnd);
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    CPaintManagerUI* manager = ManagerOf(m_pOwner);
    if (manager == nullptr)
        return FALSE;
    POINT old = {0, 0};
    ::GetCaretPos(&old);
    // The old rectangle uses the size of the caret that was last placed, not the one just created,
    // since TxCreateCaret may have changed the size in between.
    RECT oldRect = {old.x, old.y, old.x + m_nLastCaretWidth, old.y + m_nLastCaretHeight};
    // In a layered window, the old and new caret rectangles are both invalidated on every move.
    // Otherwise only the old one is, and only once after m_bNeedFreshCaret is set.
    if (manager->IsLayered()) {
        manager->Invalidate(oldRect);
    } else if (m_bNeedFreshCaret) {
        manager->Invalidate(oldRect);
        m_bNeedFreshCaret = false;
    }
    RECT newRect = {x, y, x + m_nCaretWidth, y + m_nCaretHeight};
    if (manager->IsLayered())
        manager->Invalidate(newRect);
    m_nLastCaretWidth = m_nCaretWidth;
    m_nLastCaretHeight = m_nCaretHeight;
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT id, UINT timeout)
{
    CPaintManagerUI* manager = ManagerOf(m_pOwner);
    // Service ids are tagged with kTimerIdBit to keep them apart from the owner's own timers. An
    // id that already carries the bit cannot be told apart and is refused. For example, id 5 runs
    // as 5 | kTimerIdBit.
    if (manager == nullptr || (id & kTimerIdBit) != 0)
        return FALSE;
    // A running id is restarted with the new timeout, as a window's own SetTimer does.
    manager->KillTimer(m_pOwner, id | kTimerIdBit);
    const auto it = std::find(m_timers.begin(), m_timers.end(), id);
    // m_timers keeps untagged ids without duplicates. A failed start drops the id, since the kill
    // above has already stopped any old run.
    if (!manager->SetTimer(m_pOwner, id | kTimerIdBit, timeout)) {
        if (it != m_timers.end())
            m_timers.erase(it);
        return FALSE;
    }
    if (it == m_timers.end())
        m_timers.push_back(id);
    return TRUE;
}

void CTxtWinHost::TxKillTimer(UINT id)
{
    // The id leaves the list even while detached. Only the manager's timer needs a bound manager.
    const auto it = std::find(m_timers.begin(), m_timers.end(), id);
    if (it != m_timers.end())
        m_timers.erase(it);
    CPaintManagerUI* manager = ManagerOf(m_pOwner);
    if (manager != nullptr && (id & kTimerIdBit) == 0)
        manager->KillTimer(m_pOwner, id | kTimerIdBit);
}

// The services' scroll requests move no pixels on the window.
void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}

void CTxtWinHost::TxSetCapture(WINBOOL capture)
{
    CPaintManagerUI* manager = ManagerOf(m_pOwner);
    if (manager != nullptr && capture)
        manager->SetCapture();
    else if (manager != nullptr)
        manager->ReleaseCapture();
    // Recorded even when no manager could take or release the capture.
    m_bCaptured = capture == TRUE;
}

void CTxtWinHost::TxSetFocus()
{
    m_pOwner->SetFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR cursor, WINBOOL /*text*/)
{
    ::SetCursor(cursor);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT pt)
{
    const HWND hwnd = WindowOf(m_pOwner);
    return hwnd != nullptr ? ::ScreenToClient(hwnd, pt) : FALSE;
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT pt)
{
    const HWND hwnd = WindowOf(m_pOwner);
    return hwnd != nullptr ? ::ClientToScreen(hwnd, pt) : FALSE;
}

HRESULT CTxtWinHost::TxActivate(LONG* /*oldState*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG /*newState*/)
{
    return S_OK;
}

// --- what the text services read ---

HRESULT CTxtWinHost::TxGetClientRect(LPRECT rc)
{
    *rc = m_rcClient;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT rc)
{
    *rc = RECT{0, 0, 0, 0};
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** format)
{
    *format = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** format)
{
    *format = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int index)
{
    return ::GetSysColor(index);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* style)
{
    *style = m_bTransparent ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* length)
{
    *length = static_cast<DWORD>(m_nMaxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* bars)
{
    *bars = m_dwStyle & (WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* ch)
{
    *ch = m_chPassword;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pos)
{
    *pos = m_laccelpos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL extent)
{
    *extent = m_sizelExtent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW* /*format*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT* /*format*/)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD mask, DWORD* bits)
{
    // Built from fields, not stored bits. Wrapping is reported only when it is wanted and not
    // held, and the selection is hidden unless ES_NOHIDESEL is set. The answer is cut to the
    // requested mask.
    DWORD all = 0;
    if (m_bRich)
        all |= TXTBIT_RICHTEXT;
    if (m_dwStyle & ES_MULTILINE)
        all |= TXTBIT_MULTILINE;
    if (m_dwStyle & ES_READONLY)
        all |= TXTBIT_READONLY;
    if (m_dwStyle & ES_PASSWORD)
        all |= TXTBIT_USEPASSWORD;
    if (!(m_dwStyle & ES_NOHIDESEL))
        all |= TXTBIT_HIDESELECTION;
    if (m_bSaveSelection)
        all |= TXTBIT_SAVESELECTION;
    if (m_bAutoWordSel)
        all |= TXTBIT_AUTOWORDSEL;
    if (m_bWordWrap && !m_bWrapHeld)
        all |= TXTBIT_WORDWRAP;
    if (m_bAllowBeep)
        all |= TXTBIT_ALLOWBEEP;
    *bits = mask & all;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD code, void* data)
{
    // A resize request is handled here and not passed to the owner. The request's right and bottom
    // are read as a width and height, placed from the current top-left corner.
    if (code == EN_REQUESTRESIZE) {
        const auto* request = static_cast<const REQRESIZE*>(data);
        if (request != nullptr) {
            RECT rc = m_rcClient;
            rc.right = rc.left + request->rc.right;
            rc.bottom = rc.top + request->rc.bottom;
            SetClientRect(rc);
        }
        return S_OK;
    }
    m_pOwner->OnTxNotify(code, data);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext()
{
    // No input context is given out, so the services get none from the host.
    return nullptr;
}

void CTxtWinHost::TxImmReleaseContext(HIMC /*himc*/) {}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* width)
{
    *width = m_lSelBarWidth;
    return S_OK;
}

// --- what the control changes ---

void CTxtWinHost::SetClientRect(const RECT& rc)
{
    m_rcClient = rc;
    const MeasureDC dc(DcOf(m_pOwner));
    // Width and height are converted to HIMETRIC with each axis's own resolution: 300 pixels at 96
    // dpi gives 7938.
    m_sizelExtent.cx = ::MulDiv(rc.right - rc.left, kHimetricPerInch, dc.LogPixels(LOGPIXELSX));
    m_sizelExtent.cy = ::MulDiv(rc.bottom - rc.top, kHimetricPerInch, dc.LogPixels(LOGPIXELSY));
    // Wrapping stops before the services see a width too narrow for it. It starts again with the
    // new width, which they take when they next lay out: laid out at once, the text would be
    // wrapped to the width they knew.
    const bool costly = WrapCostsTooMuch(CurrentTextLength());
    // Holding lays the text out at once, unwrapped. Releasing only changes the bit, so the next
    // layout wraps to this new width.
    HoldWrap(costly, costly);
    BitsChanged(TXTBIT_VIEWINSETCHANGE, TXTBIT_VIEWINSETCHANGE);
}

LONG CTxtWinHost::CurrentTextLength() const
{
    // Before the services exist, this is the length given at creation; afterwards it is their own
    // count, never negative.
    if (m_pServices == nullptr)
        return m_textLength;
    LRESULT length = 0;
    m_pServices->TxSendMessage(WM_GETTEXTLENGTH, 0, 0, &length);
    return static_cast<LONG>(std::max<LRESULT>(length, 0));
}

bool CTxtWinHost::WrapCostsTooMuch(LONG textLength) const
{
    const MeasureDC dc(DcOf(m_pOwner));
    // Characters are assumed to be half the font's height wide, and one wide at least. For yHeight
    // 240 at 96 dpi: 16 pixels, 8 per character. A 400-pixel client fits 50 a line, so 6000
    // characters make 120 lines, and 720000 stays within the bound. At a 1-pixel width, 6000 lines
    // give 36 million and wrapping is held.
    const LONGLONG fontPixels = ::MulDiv(m_cf.yHeight, dc.LogPixels(LOGPIXELSY), kTwipsPerInch);
    const LONGLONG charWidth = std::max<LONGLONG>(fontPixels / 2, 1);
    const LONGLONG perLine = std::max<LONGLONG>((m_rcClient.right - m_rcClient.left) / charWidth, 1);
    const LONGLONG length = std::max<LONG>(textLength, 0);
    const LONGLONG lines = (length + perLine - 1) / perLine;
    return lines * length > kMaxWrapWork;
}

void CTxtWinHost::HoldWrapFor(LONG textLength)
{
    // Laid out at once, unwrapped: cheap whatever the old text was.
    m_textLength = textLength;
    // This only ever holds wrapping; release is left to WeighWrap, SetClientRect or SetFont.
    if (WrapCostsTooMuch(textLength))
        HoldWrap(true, true);
}

void CTxtWinHost::WeighWrap()
{
    m_textLength = CurrentTextLength();
    // The width stays: letting go lays the new text out wrapped at once.
    HoldWrap(WrapCostsTooMuch(m_textLength), true);
}

void CTxtWinHost::HoldWrap(bool held, bool layOutNow)
{
    // Nothing happens when the hold is unchanged. While wrapping is not wanted, the hold is only
    // recorded, and TxGetPropertyBits reports no wrapping either way.
    if (held == m_bWrapHeld)
        return;
    m_bWrapHeld = held;
    if (m_bWordWrap)
        ApplyWrap(layOutNow);
}

void CTxtWinHost::ApplyWrap(bool layOutNow)
{
    const bool wrap = m_bWordWrap && !m_bWrapHeld;
    // Wine's services take a new wrap bit only at the next change of width; this lays the text
    // out at once (0: wrapped to the client, 1: not wrapped). It goes first: once the bit is
    // stored, it finds nothing to change.
    if (layOutNow && m_pServices != nullptr) {
        LRESULT result = 0;
        // This is the standard rich-edit use of EM_SETTARGETDEVICE with no device: 0 wraps to the
        // window and 1 turns wrapping off.
        m_pServices->TxSendMessage(EM_SETTARGETDEVICE, 0, wrap ? 0 : 1, &result);
    }
    BitsChanged(TXTBIT_WORDWRAP, wrap ? TXTBIT_WORDWRAP : 0);
}

void CTxtWinHost::SetColor(DWORD argb)
{
    // Alpha is dropped. Unlike InitDefaultCharFormat, no layered-window adjustment is made here.
    m_cf.crTextColor = SwapRedBlue(argb);
    BitsChanged(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetFont(HFONT font)
{
    if (font == nullptr)
        return;
    LOGFONTW lf = {};
    if (::GetObjectW(font, sizeof(lf), &lf) == 0)
        return;
    const MeasureDC dc(DcOf(m_pOwner));
    // The height is recomputed in twips with the current DC, as in InitDefaultCharFormat. Bold,
    // italic and underline are each set or cleared, so switching to a lighter font removes the old
    // effects.
    m_cf.yHeight = -lf.lfHeight * kTwipsPerInch / dc.LogPixels(LOGPIXELSY);
    if (lf.lfWeight >= FW_BOLD)
        m_cf.dwEffects |= CFE_BOLD;
    else
        m_cf.dwEffects &= ~CFE_BOLD;
    if (lf.lfItalic)
        m_cf.dwEffects |= CFE_ITALIC;
    else
        m_cf.dwEffects &= ~CFE_ITALIC;
    if (lf.lfUnderline)
        m_cf.dwEffects |= CFE_UNDERLINE;
    else
        m_cf.dwEffects &= ~CFE_UNDERLINE;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    CopyFace(m_cf.szFaceName, lf.lfFaceName);
    // A larger font needs a wider line; the width stays as the services know it.
    HoldWrap(WrapCostsTooMuch(CurrentTextLength()), true);
    BitsChanged(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetDisabledEffect(bool on)
{
    // The color and disabled mask bits and CFE_AUTOCOLOR stay set on both paths; switching off
    // clears only CFE_DISABLED.
    m_cf.dwMask |= CFM_COLOR | CFM_DISABLED;
    m_cf.dwEffects |= CFE_AUTOCOLOR | CFE_DISABLED;
    if (!on)
        m_cf.dwEffects &= ~CFE_DISABLED;
    BitsChanged(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::SetParagraphAlignment(WORD alignment)
{
    m_pf.wAlignment = alignment;
    BitsChanged(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetParagraphOffset(LONG offset)
{
    m_pf.dxOffset = offset;
    BitsChanged(TXTBIT_PARAFORMATCHANGE, 0);
}

void CTxtWinHost::SetExtent(SIZEL extent)
{
    m_sizelExtent = extent;
    BitsChanged(TXTBIT_EXTENTCHANGE, TXTBIT_EXTENTCHANGE);
}

void CTxtWinHost::SetMaxLength(int length)
{
    // Any value below 1 becomes 32767. The services are told both by a property notice and
    // directly.
    m_nMaxLength = length < 1 ? 0x7FFF : length;
    BitsChanged(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
    ApplyMaxLength();
}

void CTxtWinHost::ApplyMaxLength()
{
    // Some text services read the limit only at creation: tell them outright as well.
    if (m_pServices != nullptr) {
        LRESULT result = 0;
        m_pServices->TxSendMessage(EM_EXLIMITTEXT, 0, m_nMaxLength, &result);
    }
}

wchar_t CTxtWinHost::SetPasswordChar(wchar_t ch)
{
    const wchar_t previous = m_chPassword;
    m_chPassword = ch;
    // A zero character reports the password bit as off. TxGetPropertyBits itself takes that bit
    // from ES_PASSWORD in the style.
    BitsChanged(TXTBIT_USEPASSWORD, ch != 0 ? TXTBIT_USEPASSWORD : 0);
    return previous;
}

void CTxtWinHost::SetReadOnly(bool readOnly)
{
    if (readOnly)
        m_dwStyle |= ES_READONLY;
    else
        m_dwStyle &= ~ES_READONLY;
    BitsChanged(TXTBIT_READONLY, readOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::SetRichTextFlag(bool rich)
{
    m_bRich = rich;
    BitsChanged(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::SetSaveSelection(bool save)
{
    m_bSaveSelection = save;
    BitsChanged(TXTBIT_SAVESELECTION, save ? TXTBIT_SAVESELECTION : 0);
}

LONG CTxtWinHost::SetSelBarWidth(LONG width)
{
    const LONG previous = m_lSelBarWidth;
    m_lSelBarWidth = width;
    // A nonzero width also sets ES_SELECTIONBAR, and zero clears it. The previous width is
    // returned.
    if (width != 0)
        m_dwStyle |= ES_SELECTIONBAR;
    else
        m_dwStyle &= ~ES_SELECTIONBAR;
    BitsChanged(TXTBIT_SELBARCHANGE, TXTBIT_SELBARCHANGE);
    return previous;
}

void CTxtWinHost::SetTransparent(bool transparent)
{
    m_bTransparent = transparent;
    BitsChanged(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::SetWordWrap(bool wrap)
{
    m_bWordWrap = wrap;
    // This always relays and lays out at once. While wrapping is held, the services are still told
    // not to wrap.
    ApplyWrap(true);
}

void CTxtWinHost::SetAccelPos(LONG pos)
{
    m_laccelpos = pos;
    BitsChanged(TXTBIT_SHOWACCELERATOR, 0);
}

void CTxtWinHost::SetAllowBeep(bool allow)
{
    m_bAllowBeep = allow;
    BitsChanged(TXTBIT_ALLOWBEEP, allow ? TXTBIT_ALLOWBEEP : 0);
}

// --- activation and cursor ---

bool CTxtWinHost::OnTxInPlaceActivate(const RECT* rc)
{
    // Set before the call, since the services may query the host during activation. It is cleared
    // again on failure or when there are no services.
    m_bInPlaceActive = true;
    if (m_pServices == nullptr || FAILED(m_pServices->OnTxInPlaceActivate(rc))) {
        m_bInPlaceActive = false;
        return false;
    }
    return true;
}

bool CTxtWinHost::OnTxInPlaceDeactivate()
{
    // The flag is cleared only when the services accept the deactivation.
    if (m_pServices == nullptr || FAILED(m_pServices->OnTxInPlaceDeactivate()))
        return false;
    m_bInPlaceActive = false;
    return true;
}

bool CTxtWinHost::DoSetCursor(const RECT* rc, const POINT* pt)
{
    const RECT area = rc != nullptr ? *rc : m_rcClient;
    // pt must not be null. A point outside the area returns false without asking the services.
    if (m_pServices == nullptr || !::PtInRect(&area, *pt))
        return false;
    // No rectangle is passed only when none was given and the host is in-place active; otherwise
    // the area itself is passed.
    const RECT* client = rc == nullptr && m_bInPlaceActive ? nullptr : &area;
    m_pServices->OnTxSetCursor(kDrawContent, -1, nullptr, nullptr, DcOf(m_pOwner),
                               nullptr, client, pt->x, pt->y);
    return true;
}

} // namespace ZvUI
