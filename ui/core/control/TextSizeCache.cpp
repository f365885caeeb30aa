// A text size a control measured, kept until what it was measured from changes.
#include "control/TextSizeCache.h"

#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "manager/UIResources.h"

namespace ZvUI {

// Every field must match; face, a string, is compared last, after the integer and flag fields.
bool CTextSizeCache::Key::operator==(const Key& other) const
{
    return room.cx == other.room.cx && room.cy == other.room.cy && style == other.style && html == other.html &&
           gdiplus == other.gdiplus && scale == other.scale && size == other.size && bold == other.bold &&
           underline == other.underline && italic == other.italic && generation == other.generation &&
           face == other.face;
}

CTextSizeCache::Key CTextSizeCache::KeyOf(CPaintManagerUI& manager, int font, UINT style, bool html, const RECT& room)
{
    Key key;
    // The room is the rectangle's size only, so moving the rectangle without resizing it keeps the
    // key.
    key.room = SIZE{room.right - room.left, room.bottom - room.top};
    key.style = style;
    key.html = html;
    // GDI+ is used for layered windows or when the manager asks for GDI+ text, and its sizes are
    // kept apart from GDI's.
    key.gdiplus = manager.IsLayered() || manager.IsUseGdiplusText();
    key.scale = manager.GetDpiHelper()->GetScale();
    key.generation = manager.GetMeasureGeneration();
    // An unknown font id leaves face empty and the font fields at their defaults, so all unknown
    // ids share one key.
    if (const UIFontInfo* info = manager.GetFontInfo(font)) {
        key.face = info->faceName;
        key.size = info->size;
        key.bold = info->bold;
        key.underline = info->underline;
        key.italic = info->italic;
    }
    return key;
}

void CTextSizeCache::TakeGeneration(CPaintManagerUI& manager, Key& key)
{
    key.generation = manager.GetMeasureGeneration();
}

// Only one size is kept: a hit needs a kept entry and a key equal in every field. Keep replaces
// the entry whole.
bool CTextSizeCache::Find(const Key& key, SIZE& size) const
{
    if (!m_valid || !(m_key == key))
        return false;
    size = m_size;
    return true;
}

void CTextSizeCache::Keep(const Key& key, SIZE size)
{
    m_key = key;
    m_size = size;
    m_valid = true;
}

} // namespace ZvUI
