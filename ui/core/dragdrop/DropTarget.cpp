/*
 * Accepts an OLE drag when the dragged data offers one of the formats registered through
 * AddSupportedFormat, and reports an effect from the keys and the source's offer. On Drop it
 * fetches that format's medium and passes it to the pure virtual OnDrop. DragEnter picks the
 * format and sets the allow flag; DragOver reuses them; DragLeave and Drop clear them. Each event
 * is also passed to the shell's drop-target image helper when one could be created. AddRef and
 * Release only count and never delete the object.
 */
#include "dragdrop/DropTarget.h"

#include "dragdrop/ComCounting.h"
#include "dragdrop/DragSourceHelper.h"

namespace ZvUI {

namespace {

POINT ToPoint(POINTL point)
{
    return POINT{point.x, point.y};
}

} // namespace

CIDropTarget::CIDropTarget()
{
    // When the helper cannot be made, m_helper is set back to null, so every helper call below is
    // skipped and drops still work.
    if (FAILED(::CoCreateInstance(kDragImageHelperClsid, nullptr, CLSCTX_INPROC_SERVER, kDropTargetHelperIid,
                                  reinterpret_cast<void**>(&m_helper))))
        m_helper = nullptr;
}

CIDropTarget::~CIDropTarget()
{
    if (m_helper != nullptr)
        m_helper->Release();
}

HRESULT CIDropTarget::QueryInterface(REFIID iid, void** object)
{
    return QueryOwnInterface(static_cast<IDropTarget*>(this), IID_IDropTarget, iid, object);
}

ULONG CIDropTarget::AddRef()
{
    return static_cast<ULONG>(++m_refCount);
}

ULONG CIDropTarget::Release()
{
    // Reaching zero deletes nothing: the object's storage is not managed through this count.
    return static_cast<ULONG>(--m_refCount);
}

bool CIDropTarget::GetDropPoint(POINT& screen) const
{
    // m_dropping is true only while Drop is inside OnDrop, so a derived OnDrop can read the exact
    // drop point.
    if (!m_dropping)
        return false;
    screen = m_dropPoint;
    return true;
}

void CIDropTarget::AddSupportedFormat(const FORMATETC& format)
{
    m_formats.push_back(format);
}

const FORMATETC* CIDropTarget::GetMatchedFormat() const
{
    // m_matched is -1 outside a drag, or when the drag offered none of the supported formats.
    return m_matched < 0 ? nullptr : &m_formats[static_cast<size_t>(m_matched)];
}

bool CIDropTarget::QueryDrop(DWORD keyState, DWORD* effect)
{
    if (effect == nullptr)
        return false;
    const DWORD offered = *effect;
    // A disabled window takes no input, dropped data included.
    const bool enabled = m_targetWindow == nullptr || ::IsWindowEnabled(m_targetWindow);
    if (!m_allowDrop || !enabled) {
        *effect = DROPEFFECT_NONE;
        return false;
    }
    DWORD wanted = DROPEFFECT_NONE;
    const bool ctrl = (keyState & MK_CONTROL) != 0;
    const bool shift = (keyState & MK_SHIFT) != 0;
    // An explicit key choice never falls back: Ctrl+Shift over a source offering only COPY|MOVE
    // gives NONE, not COPY.
    if (ctrl && shift)
        wanted = DROPEFFECT_LINK;
    else if (ctrl)
        wanted = DROPEFFECT_COPY;
    else if (shift)
        wanted = DROPEFFECT_MOVE;
    // With no modifier, the first offered of copy, move, link wins: an offer of MOVE|LINK gives
    // MOVE.
    if (wanted != DROPEFFECT_NONE) {
        *effect = (offered & wanted) ? wanted : DROPEFFECT_NONE;
    } else if (offered & DROPEFFECT_COPY) {
        *effect = DROPEFFECT_COPY;
    } else if (offered & DROPEFFECT_MOVE) {
        *effect = DROPEFFECT_MOVE;
    } else if (offered & DROPEFFECT_LINK) {
        *effect = DROPEFFECT_LINK;
    } else {
        *effect = DROPEFFECT_NONE;
    }
    return *effect != DROPEFFECT_NONE;
}

HRESULT CIDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    if (data == nullptr)
        return E_INVALIDARG;
    if (m_helper != nullptr) {
        POINT pt = ToPoint(point);
        // The helper sees the effect the source offered, before QueryDrop narrows *effect.
        m_helper->DragEnter(m_targetWindow, data, &pt, effect ? *effect : DROPEFFECT_NONE);
    }
    m_matched = -1;
    m_allowDrop = false;
    // The first registered format the data can supply wins, so the order of AddSupportedFormat
    // calls sets priority.
    for (size_t i = 0; i < m_formats.size(); ++i) {
        if (data->QueryGetData(&m_formats[i]) == S_OK) {
            m_allowDrop = true;
            m_matched = static_cast<int>(i);
            break;
        }
    }
    // The result is not needed here: QueryDrop has already written the effect into *effect.
    QueryDrop(keyState, effect);
    return S_OK;
}

HRESULT CIDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    if (m_helper != nullptr) {
        POINT pt = ToPoint(point);
        m_helper->DragOver(&pt, effect ? *effect : DROPEFFECT_NONE);
    }
    QueryDrop(keyState, effect);
    return S_OK;
}

HRESULT CIDropTarget::DragLeave()
{
    if (m_helper != nullptr)
        m_helper->DragLeave();
    m_allowDrop = false;
    m_matched = -1;
    return S_OK;
}

HRESULT CIDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    if (data == nullptr)
        return E_INVALIDARG;
    if (m_helper != nullptr) {
        POINT pt = ToPoint(point);
        m_helper->Drop(data, &pt, effect ? *effect : DROPEFFECT_NONE);
    }
    // The effect is recomputed with the keys held at release; the format is still the one
    // DragEnter matched.
    if (QueryDrop(keyState, effect) && m_allowDrop && m_matched >= 0) {
        FORMATETC& format = m_formats[static_cast<size_t>(m_matched)];
        STGMEDIUM medium = {};
        if (data->GetData(&format, &medium) == S_OK) {
            m_dropping = true;
            m_dropPoint = ToPoint(point);
            // true from OnDrop means this method releases the medium; false leaves the medium with
            // OnDrop.
            if (OnDrop(&format, medium, effect))
                ::ReleaseStgMedium(&medium);
            m_dropping = false;
        }
    }
    // State is cleared so the next DragEnter starts fresh, and the source is always told that
    // nothing was copied or moved.
    m_allowDrop = false;
    if (effect != nullptr)
        *effect = DROPEFFECT_NONE;
    m_matched = -1;
    return S_OK;
}

} // namespace ZvUI
