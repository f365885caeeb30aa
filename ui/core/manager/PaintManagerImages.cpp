// The paint manager's image caches (own and shared) and its draw-info cache.
#include "manager/PaintManagerUI.h"

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <new>
#include <vector>

#include "control/ControlUI.h"
#include "render/UIDrawInfo.h"
#include "render/UIImageInfo.h"
#include "render/UIRender.h"

namespace ZvUI {

namespace {

// Collects every key before any entry is touched. The loops below free, remove or replace entries
// while they run, so they walk this copy rather than the map itself.
std::vector<CUIString> KeysOf(const CUIStringMap& map)
{
    std::vector<CUIString> keys;
    keys.reserve(static_cast<size_t>(map.GetSize()));
    map.ForEach([&keys](LPCWSTR key, LPVOID) { keys.emplace_back(key); });
    return keys;
}

// The HSL shift rewrites the DIB section's own pixels, so the saved copy comes from them; a
// bitmap without reachable 32-bit pixels of the record's size gets no copy and stays unshifted.
void TakeSavedCopy(UIImageInfo* image)
{
    // Any earlier copy is dropped first, so a record given new pixels never keeps a copy of the
    // old ones. bits is cleared too, so a bitmap that fails a check below leaves the record with
    // neither pointer.
    delete[] image->savedBits;
    image->savedBits = nullptr;
    image->bits = nullptr;
    if (image->bitmap == nullptr || image->width <= 0 || image->height <= 0)
        return;
    DIBSECTION ds = {};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; a device-dependent bitmap fills
    // just a BITMAP and is refused here. A top-down DIB reports a negative height, so both signs
    // of the record's height are accepted.
    if (::GetObjectW(image->bitmap, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBits == nullptr ||
        ds.dsBm.bmBitsPixel != 32 || ds.dsBm.bmWidth != image->width ||
        (ds.dsBm.bmHeight != image->height && ds.dsBm.bmHeight != -image->height))
        return;
    // One DWORD per pixel: a 100 by 40 image gives 4,000 entries, 16,000 bytes. The factors are
    // widened to size_t before multiplying.
    const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    // A failed allocation leaves the image without a copy instead of throwing.
    image->savedBits = new (std::nothrow) DWORD[count];
    if (image->savedBits == nullptr)
        return;
    // bits is set only once the copy exists, so a record with bits always has savedBits to restore
    // from.
    image->bits = static_cast<DWORD*>(ds.dsBm.bmBits);
    ::GdiFlush();
    // The GdiFlush just before this finishes any GDI drawing still queued for the bitmap, so the
    // copy holds the finished pixels.
    std::memcpy(image->savedBits, image->bits, count * sizeof(DWORD));
}

void ApplyHslIfOn(UIImageInfo* image)
{
    // h, s and l start at 180, 100 and 100 and are passed by reference to GetHSL, whose answer
    // decides whether the image is adjusted at all.
    short h = 180;
    short s = 100;
    short l = 100;
    if (CPaintManagerUI::GetHSL(h, s, l))
        CUIRender::AdjustImage(true, image, h, s, l);
}

// With no resource type the name goes to LoadImage as given. With a type the name must begin with
// a digit and is read as a decimal resource id, so "132" loads resource 132 of that type; a typed
// name starting with anything else loads nothing.
UIImageInfo* LoadByNameAndType(LPCWSTR name, const CUIString& type, DWORD mask, HINSTANCE instance)
{
    if (type.IsEmpty())
        return CUIRender::LoadImage(name, nullptr, mask, instance);
    if (std::iswdigit(name[0]))
        return CUIRender::LoadImageById(static_cast<UINT>(std::wcstol(name, nullptr, 10)), type, mask, instance);
    return nullptr;
}

// The record keeps its HSL flag, type and mask and takes the fresh pixels.
void TakePixels(UIImageInfo* record, UIImageInfo* fresh)
{
    record->bitmap = fresh->bitmap;
    record->bits = nullptr;
    record->width = fresh->width;
    record->height = fresh->height;
    record->alpha = fresh->alpha;
    record->opaqueTop = fresh->opaqueTop;
    record->opaqueBottom = fresh->opaqueBottom;
    record->opaqueLeft = fresh->opaqueLeft;
    record->opaqueRight = fresh->opaqueRight;
    record->generation = fresh->generation;
    // fresh's bitmap field is cleared before fresh is deleted, so the handle the record now holds
    // is not released along with it.
    fresh->bitmap = nullptr;
    delete fresh;
    // An HSL record's saved copy belonged to the old pixels: a new copy is taken from the fresh
    // bitmap and the shift applied again, so a reload keeps the current colour setting.
    if (record->hsl) {
        TakeSavedCopy(record);
        ApplyHslIfOn(record);
    }
}

void FreeImageMap(CUIStringMap& map)
{
    for (const CUIString& key : KeysOf(map))
        CUIRender::FreeImage(static_cast<UIImageInfo*>(map.Find(key, false)), true);
    map.RemoveAll();
}

} // namespace

// Loads an image and registers it under name, replacing any image of that name. The shared map is
// used when shared is asked for or the manager uses shared resources. Returns null on an empty
// name, a failed load, or a failed insert; in that last case the loaded image is freed first.
UIImageInfo* CPaintManagerUI::AddImage(LPCWSTR name, LPCWSTR type, DWORD mask, bool hsl, bool shared,
                                       HINSTANCE instance)
{
    if (name == nullptr || name[0] == L'\0')
        return nullptr;
    const CUIString resourceType(type);
    UIImageInfo* image = LoadByNameAndType(name, resourceType, mask, instance);
    if (image == nullptr)
        return nullptr;
    image->hsl = hsl;
    image->resourceType = resourceType;
    image->mask = mask;
    // An HSL image keeps a copy of its unshifted pixels before it is shifted, so a later change of
    // the setting can start again from the originals.
    if (hsl) {
        TakeSavedCopy(image);
        ApplyHslIfOn(image);
    }
    CUIStringMap& map = (shared || m_bUseSharedResources) ? GetSharedResources().images : m_ResInfo.images;
    // An older record of the same name is dropped from the drawn-images cache, freed, and removed,
    // so Insert never meets the name twice.
    auto* old = static_cast<UIImageInfo*>(map.Find(name, false));
    if (old != nullptr) {
        m_drawnImages.Forget(old->generation);
        CUIRender::FreeImage(old, true);
        map.Remove(name);
    }
    if (!map.Insert(name, image)) {
        CUIRender::FreeImage(image, true);
        return nullptr;
    }
    return image;
}

// Registers a bitmap the caller made. The manager takes the bitmap even when this fails: a failed
// allocation deletes it, and a failed insert frees it with the record. Unlike the loading
// overload, no existing image of the same name is removed first.
UIImageInfo* CPaintManagerUI::AddImage(LPCWSTR name, HBITMAP bitmap, int width, int height, bool alpha,
                                       bool shared)
{
    if (bitmap == nullptr || name == nullptr || name[0] == L'\0' || width <= 0 || height <= 0)
        return nullptr;
    auto* image = new (std::nothrow) UIImageInfo;
    if (image == nullptr) {
        ::DeleteObject(bitmap);
        return nullptr;
    }
    image->bitmap = bitmap;
    image->width = width;
    image->height = height;
    image->alpha = alpha;
    CUIStringMap& map = (shared || m_bUseSharedResources) ? GetSharedResources().images : m_ResInfo.images;
    if (!map.Insert(name, image)) {
        CUIRender::FreeImage(image, true);
        return nullptr;
    }
    return image;
}

UIImageInfo* CPaintManagerUI::FindImage(LPCWSTR name)
{
    if (name == nullptr || name[0] == L'\0')
        return nullptr;
    // Own images are searched before shared ones, so a private image hides a shared image of the
    // same name.
    auto* image = static_cast<UIImageInfo*>(m_ResInfo.images.Find(name));
    if (image == nullptr)
        image = static_cast<UIImageInfo*>(GetSharedResources().images.Find(name));
    return image;
}

UIImageInfo* CPaintManagerUI::LoadImageCached(LPCWSTR name, LPCWSTR type, DWORD mask, bool hsl,
                                              HINSTANCE instance)
{
    UIImageInfo* image = FindImage(name);
    if (image != nullptr)
        return image;
    if (AddImage(name, type, mask, hsl, false, instance) == nullptr)
        return nullptr;
    // The record is looked up in the map AddImage chose for shared false: the shared map only when
    // the manager uses shared resources.
    CUIStringMap& map = m_bUseSharedResources ? GetSharedResources().images : m_ResInfo.images;
    return static_cast<UIImageInfo*>(map.Find(name));
}

UIImageInfo* CPaintManagerUI::GetImageByDrawString(LPCWSTR descriptor, LPCWSTR modify)
{
    // Only the name, type and mask matter here: no DPI scaling, no file search.
    UIDrawInfo info;
    info.Parse(descriptor, modify, nullptr);
    return LoadImageCached(info.imageName, info.resourceType.IsEmpty() ? nullptr : info.resourceType.GetData(),
                           info.mask, false, nullptr);
}

// Only the map that shared names is searched, whatever m_bUseSharedResources says. A null name or
// an absent image returns false.
bool CPaintManagerUI::RemoveImage(LPCWSTR name, bool shared)
{
    if (name == nullptr)
        return false;
    CUIStringMap& map = shared ? GetSharedResources().images : m_ResInfo.images;
    auto* image = static_cast<UIImageInfo*>(map.Find(name, false));
    if (image == nullptr)
        return false;
    m_drawnImages.Forget(image->generation);
    CUIRender::FreeImage(image, true);
    return map.Remove(name);
}

void CPaintManagerUI::RemoveAllImages(bool shared)
{
    // Entries of shared images in other managers are never drawn again and age out there.
    m_drawnImages.Clear();
    FreeImageMap(shared ? GetSharedResources().images : m_ResInfo.images);
}

int CPaintManagerUI::ReloadAllImages()
{
    // Shared images keep their old pixels when the new source lacks them.
    CUIStringMap& sharedMap = GetSharedResources().images;
    for (const CUIString& key : KeysOf(sharedMap)) {
        auto* record = static_cast<UIImageInfo*>(sharedMap.Find(key, false));
        if (record == nullptr)
            continue;
        // The fresh image is loaded before the record is touched. FreeImage with false leaves the
        // record itself alive, to be filled again by TakePixels.
        UIImageInfo* fresh = LoadByNameAndType(key, record->resourceType, record->mask, nullptr);
        if (fresh == nullptr)
            continue;
        CUIRender::FreeImage(record, false);
        TakePixels(record, fresh);
    }

    CUIPtrArray* managers = GetAllManagers();
    for (int i = 0; i < managers->GetSize(); ++i) {
        auto* manager = static_cast<CPaintManagerUI*>((*managers)[i]);
        if (manager == nullptr)
            continue;
        // Draw infos and drawn-image entries are dropped before each manager's own images change.
        manager->ClearDrawInfoCache();
        manager->m_drawnImages.Clear();
        CUIStringMap& map = manager->m_ResInfo.images;
        for (const CUIString& key : KeysOf(map)) {
            auto* record = static_cast<UIImageInfo*>(map.Find(key, false));
            if (record == nullptr)
                continue;
            // An own record loses its pixels before the reload is tried; one whose source no
            // longer loads is deleted and taken out of the map.
            CUIRender::FreeImage(record, false);
            UIImageInfo* fresh = LoadByNameAndType(key, record->resourceType, record->mask, nullptr);
            if (fresh == nullptr) {
                delete record;
                map.Remove(key);
                continue;
            }
            TakePixels(record, fresh);
        }
        if (manager->m_pRoot != nullptr)
            manager->m_pRoot->Invalidate();
    }
    // The count is of the manager array's entries, null ones included.
    return managers->GetSize();
}

void CPaintManagerUI::FreeSharedImages()
{
    FreeImageMap(GetSharedResources().images);
}

// Brings every HSL image of this manager to the current setting; when the setting is off,
// AdjustImage gets use false. Images loaded without hsl are left alone. This one invalidates the
// window, while the shared variant below repaints nothing.
void CPaintManagerUI::AdjustImagesHsl()
{
    short h = 180;
    short s = 100;
    short l = 100;
    const bool use = GetHSL(h, s, l);
    for (const CUIString& key : KeysOf(m_ResInfo.images)) {
        auto* image = static_cast<UIImageInfo*>(m_ResInfo.images.Find(key, false));
        if (image != nullptr && image->hsl)
            CUIRender::AdjustImage(use, image, h, s, l);
    }
    Invalidate();
}

void CPaintManagerUI::AdjustSharedImagesHsl()
{
    short h = 180;
    short s = 100;
    short l = 100;
    const bool use = GetHSL(h, s, l);
    CUIStringMap& map = GetSharedResources().images;
    for (const CUIString& key : KeysOf(map)) {
        auto* image = static_cast<UIImageInfo*>(map.Find(key, false));
        if (image != nullptr && image->hsl)
            CUIRender::AdjustImage(use, image, h, s, l);
    }
}

// --- draw-info cache ---

const UIDrawInfo* CPaintManagerUI::GetCachedDrawInfo(LPCWSTR descriptor, LPCWSTR modify)
{
    // The key is the descriptor followed by the modifier, so the same pair always finds the same
    // entry.
    const CUIString key = CUIString(descriptor) + modify;
    if (key.IsEmpty())
        return nullptr;
    auto* info = static_cast<UIDrawInfo*>(m_ResInfo.drawInfos.Find(key));
    if (info != nullptr)
        return info;
    info = new (std::nothrow) UIDrawInfo;
    if (info == nullptr)
        return nullptr;
    // Parsed with this manager, unlike GetImageByDrawString, so the info holds this manager's
    // scaled values; RescaleFonts clears the cache when the scale changes.
    info->Parse(descriptor, modify, this);
    if (!m_ResInfo.drawInfos.Insert(key, info)) {
        delete info;
        return nullptr;
    }
    return info;
}

// Deletes the entry under the same descriptor-plus-modifier key; any pointer GetCachedDrawInfo
// gave out for it no longer points at a live record.
void CPaintManagerUI::RemoveCachedDrawInfo(LPCWSTR descriptor, LPCWSTR modify)
{
    const CUIString key = CUIString(descriptor) + modify;
    auto* info = static_cast<UIDrawInfo*>(m_ResInfo.drawInfos.Find(key, false));
    if (info == nullptr)
        return;
    delete info;
    m_ResInfo.drawInfos.Remove(key);
}

void CPaintManagerUI::ClearDrawInfoCache()
{
    // Every cached info is deleted through the copied keys, then the map is emptied in one step.
    for (const CUIString& key : KeysOf(m_ResInfo.drawInfos))
        delete static_cast<UIDrawInfo*>(m_ResInfo.drawInfos.Find(key, false));
    m_ResInfo.drawInfos.RemoveAll();
}

} // namespace ZvUI
