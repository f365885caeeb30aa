// Image descriptor parsing and the search for a resolution-specific image file.
#include "render/UIDrawInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "utils/UIAttributeValues.h"

namespace ZvUI {

namespace {

RECT ReadRect(LPCWSTR value, CPaintManagerUI* manager)
{
    RECT rc = attr::ParseRect(value);
    if (manager != nullptr)
        manager->GetDpiHelper()->ScaleRect(rc);
    return rc;
}

void Apply(UIDrawInfo& info, const CUIString& key, LPCWSTR value, CPaintManagerUI* manager)
{
    if (key == L"file" || key == L"res") {
        info.imageName = value;
    } else if (key == L"restype") {
        info.resourceType = value;
    } else if (key == L"dest") {
        info.dest = ReadRect(value, manager);
    } else if (key == L"source") {
        // Image pixels: scaled once the file is chosen, by its own factor.
        info.plainSource = attr::ParseRect(value);
    } else if (key == L"corner") {
        info.plainCorner = attr::ParseRect(value);
        info.corner = ReadRect(value, manager);
    } else if (key == L"padding") {
        info.padding = ReadRect(value, manager);
    } else if (key == L"mask") {
        info.mask = attr::ParseColor(value);
    } else if (key == L"fade") {
        info.fade = static_cast<BYTE>(std::wcstoul(value, nullptr, 10) & 0xFF);
    } else if (key == L"hole") {
        info.hole = attr::IsTrue(value);
    } else if (key == L"xtiled") {
        info.xtiled = attr::IsTrue(value);
    } else if (key == L"ytiled") {
        info.ytiled = attr::IsTrue(value);
    } else if (key == L"hsl") {
        info.hsl = attr::IsTrue(value);
    } else if (key == L"size") {
        info.size = attr::ParseSize(value);
    } else if (key == L"align") {
        info.align = value;
    }
}

// Pairs key='value' separated by one blank; anything else ends this string where it stands.
void ParsePairs(UIDrawInfo& info, LPCWSTR text, CPaintManagerUI* manager)
{
    if (text == nullptr)
        return;
    LPCWSTR p = text;
    while (*p != L'\0') {
        while (*p != L'\0' && *p <= L' ')
            p = ::CharNextW(p);
        // Keys and values are taken whole: appending one character at a time made a long
        // value quadratic.
        LPCWSTR start = p;
        while (*p != L'\0' && *p != L'=' && *p > L' ')
            p = ::CharNextW(p);
        CUIString key;
        key.Assign(start, static_cast<int>(p - start));
        while (*p != L'\0' && *p <= L' ')
            p = ::CharNextW(p);
        if (*p != L'=')
            return;
        p = ::CharNextW(p);
        while (*p == L' ')
            p = ::CharNextW(p);
        if (*p != L'\'')
            return;
        p = ::CharNextW(p);
        start = p;
        while (*p != L'\0' && *p != L'\'')
            p = ::CharNextW(p);
        CUIString value;
        value.Assign(start, static_cast<int>(p - start));
        if (*p == L'\0')
            return;
        p = ::CharNextW(p);
        if (!value.IsEmpty())
            Apply(info, key, value, manager);
        if (*p != L' ')
            return;
        p = ::CharNextW(p);
    }
}

// Twins come in quarter steps: "btn@1.25x.png", "btn@1.5x.png" and so on.
constexpr int kTwinStep = 25;
// Twins up to this one are looked for at every scale; larger ones up to the scale itself.
constexpr int kCommonLargestTwin = 200;

// True when the skin holds the twin of original for percent; info then names it.
bool TakeTwin(UIDrawInfo& info, const CUIString& original, int percent)
{
    CUIString suffix;
    suffix.Format(L"@%gx.", percent / 100.0);
    CUIString candidate = original;
    candidate.Replace(L".", suffix);
    // Only the header is read, from the skin's archive or folder: the twin is decoded once, by
    // the cache, when it is drawn.
    if (!CUIRender::ProbeImage(candidate))
        return false;
    info.plainImageName = original;
    info.imageName = candidate;
    return true;
}

// The percent of the file chosen: the twin made for the scale itself, else the nearest twin the
// skin has (quarter steps from 1.25 to 2, or to the scale when it is larger), or the plain file
// (100) when none is nearer. Of two equally near the smaller wins, the plain file too: as the
// search always did, the twin below the scale (at 125 % the plain file rather than "@1.5x", at
// 175 % "@1.5x" rather than "@2x"), and never a larger file to decode at start-up than the scale
// needs. At 115 % "btn@1.15x.png", then "btn@1.25x.png"; at 250 % "btn@2.5x.png", "btn@2.25x.png",
// "btn@2x.png" and so on down to "btn@1.25x.png". Only the skin is asked (ProbeImage).
int FindScaledFile(UIDrawInfo& info, int scale)
{
    if (scale == 100)
        return 100;
    const CUIString original = info.imageName;
    if (TakeTwin(info, original, scale))
        return scale;
    std::vector<int> order;
    for (int percent = 100 + kTwinStep; percent <= std::max(scale, kCommonLargestTwin); percent += kTwinStep) {
        if (percent != scale && std::abs(percent - scale) < std::abs(100 - scale))
            order.push_back(percent);
    }
    std::sort(order.begin(), order.end(), [scale](int a, int b) {
        const int da = std::abs(a - scale);
        const int db = std::abs(b - scale);
        return da != db ? da < db : a < b;
    });
    for (const int percent : order) {
        if (TakeTwin(info, original, percent))
            return percent;
    }
    return 100;
}

} // namespace

void UIDrawInfo::Clear()
{
    drawString.Empty();
    modifyString.Empty();
    imageName.Empty();
    resourceType.Empty();
    dest = RECT{0, 0, 0, 0};
    source = RECT{0, 0, 0, 0};
    corner = RECT{0, 0, 0, 0};
    sourceCorner = RECT{0, 0, 0, 0};
    plainSource = RECT{0, 0, 0, 0};
    plainCorner = RECT{0, 0, 0, 0};
    mask = 0;
    fade = 255;
    hole = false;
    xtiled = false;
    ytiled = false;
    hsl = false;
    size = SIZE{0, 0};
    padding = RECT{0, 0, 0, 0};
    align.Empty();
    imageFactor = 1.0;
    plainImageName.Empty();
}

void UIDrawInfo::Parse(LPCWSTR descriptor, LPCWSTR modify, CPaintManagerUI* manager)
{
    Clear();
    drawString = descriptor;
    modifyString = modify;
    imageName = descriptor;
    ParsePairs(*this, descriptor, manager);
    ParsePairs(*this, modify, manager);

    int percent = 100;
    if (manager != nullptr)
        percent = FindScaledFile(*this, manager->GetDpiHelper()->GetScale());
    imageFactor = percent / 100.0;
    // Whatever the window's scale, the source is cut from the file drawn: a strip's frame from
    // the plain file at 125 % or from the "@2x" twin at 250 % is the same frame.
    source = CDpiHelper::ScaleEachByPercent(plainSource, percent);
    sourceCorner = CDpiHelper::ScaleEachByPercent(plainCorner, percent);
}

} // namespace ZvUI
