/*
 * Wraps GDI and window calls for the setup UI: it adds and removes font files, lists the font
 * family names on the screen, and takes the union of the monitors' rectangles. It also finds the
 * window or monitor area under a screen point and picks where the skin resources load from. The
 * anonymous helpers feed the exported functions.
 */
#include "util/FontMonitor.h"

#include "wizard/SkinPackage.h"
#include "wizard/ZVObjectWnd.h"

#include "manager/PaintManagerUI.h"
#include "resource/UIResourceTable.h"

#include <cwchar>

using namespace ZvUI;

namespace ZVCore {

namespace {

constexpr int kResourcesFromFiles = 1;
constexpr int kResourcesFromMemoryZip = 4;
constexpr UINT kAltSkinResourceId = 112;
constexpr wchar_t kAltSkinResourceType[] = L"ZVZIPRES";

// Gets each family's face name through the vector pointer passed as data; returning nonzero keeps
// the enumeration going.
int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    reinterpret_cast<std::vector<std::wstring>*>(data)->emplace_back(font->lfFaceName);
    return 1;
}

// The first monitor whose monitorRect holds the point, or null; the pointer is valid only while
// the list lives.
const ZVMonitorInfo* MonitorAt(const ZVMonitorList& monitors, POINT point)
{
    for (int i = 0; i < monitors.GetCount(); ++i) {
        if (PtInRect(&monitors.GetAt(i).monitorRect, point))
            return &monitors.GetAt(i);
    }
    return nullptr;
}

bool IsDesktopWorker(HWND window)
{
    wchar_t name[16] = {};
    // The buffer holds 15 characters and the terminator, enough for "WorkerW"; a longer class name
    // is cut and cannot match.
    GetClassNameW(window, name, 16);
    return wcscmp(name, L"WorkerW") == 0;
}

} // namespace

int AddFontFile(const std::wstring& path)
{
    return AddFontResourceW(path.c_str());
}

int RemoveFontFile(const std::wstring& path)
{
    return RemoveFontResourceW(path.c_str());
}

std::vector<std::wstring> GetFontFamilyNames()
{
    std::vector<std::wstring> names;
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return names;
    EnumFontFamiliesW(screen, nullptr, AddFamily, reinterpret_cast<LPARAM>(&names));
    ReleaseDC(nullptr, screen);
    return names;
}

RECT GetMonitorsUnion(const ZVMonitorList& monitors)
{
    // UnionRect with an empty rectangle gives the other one, so the first monitor seeds the union;
    // with no monitors the result stays all zero.
    RECT all = {};
    for (int i = 0; i < monitors.GetCount(); ++i) {
        const RECT one = monitors.GetAt(i).enumRect;
        UnionRect(&all, &all, &one);
    }
    return all;
}

RECT GetMonitorsUnion()
{
    return GetMonitorsUnion(ZVMonitorList::GetFirstList());
}

HWND GetWindowRectAtPoint(RECT& rect, POINT point)
{
    rect = RECT{};
    HWND window = WindowFromPoint(point);
    if (window == nullptr)
        return nullptr;
    // Over the desktop worker no window is returned; rect becomes that monitor shrunk by 2 pixels
    // a side, e.g. 0,0,1920,1080 gives 2,2,1918,1078.
    if (IsDesktopWorker(window)) {
        const ZVMonitorList monitors;
        if (const ZVMonitorInfo* monitor = MonitorAt(monitors, point)) {
            rect = monitor->monitorRect;
            InflateRect(&rect, -2, -2);
        }
        return nullptr;
    }
    // Down to the deepest visible, enabled child under the point.
    for (;;) {
        POINT client = point;
        ScreenToClient(window, &client);
        HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        // ChildWindowFromPointEx returns the window itself when no qualifying child holds the
        // point, which ends the descent.
        if (child == nullptr || child == window)
            break;
        window = child;
    }
    GetWindowRect(window, &rect);
    return window;
}

bool LoadSkinResource()
{
    CPaintManagerUI::SetResourceKind(kResourcesFromMemoryZip);
    const int kind = CPaintManagerUI::GetResourceKind();
    const CUIString folder = CPaintManagerUI::GetModuleFolder() + L"installSkin\\";
    if (kind == kResourcesFromFiles) {
        CPaintManagerUI::SetResourceFolder(folder);
        (void)CUIResourceTable::Instance()->LoadFromResource(L"res.xml", nullptr);
        // The folder branch returns false even after loading res.xml; only the memory-zip branch
        // can return true.
        return false;
    }
    if (kind != kResourcesFromMemoryZip)
        return false;
    CPaintManagerUI::SetResourceFolder(folder);
    return SetSkinArchiveFromResource(kAltSkinResourceId, kAltSkinResourceType);
}

} // namespace ZVCore
