// Time and peak memory of the costliest skin of each class whose numbers ask for unbounded work
// (huge tiles, huge radii, huge lengths, archive items claiming huge sizes): built into a window,
// laid out and painted twice at 100 % and 200 %. One case a run, so that a case that hangs on an
// older tree ends that run alone (a watchdog prints it and exits).
// Usage: SkinCostBench.exe list | SkinCostBench.exe INDEX | SkinCostBench.exe show INDEX DPI
// (show: the case's window on screen for five seconds, to be looked at)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <objidl.h>
#include <gdiplus.h>

#include "ImageBytes.h"
#include "PeakMemory.h"
#include "builder/DialogBuilder.h"
#include "control/ControlUI.h"
#include "layout/ContainerUI.h"
#include "manager/PaintManagerUI.h"

using namespace ZvUI;

namespace {

constexpr int kWidth = 700;
constexpr int kHeight = 420;
constexpr DWORD kHangMs = 10000;

struct SkinCase {
    const char* name;
    std::string body;
    // A font item in the skin zip whose directory claims this many bytes (0: none).
    unsigned fontClaim = 0;
};

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "{b}line{/b} {i}of{/i} text{n}";
    return text;
}

std::vector<SkinCase> Cases()
{
    return {
        {"tiles: dest 2^31 wide, 1 x 1",
         "<Control height=\"20\" bkimage=\"file='dot.png' source='0,0,1,1' dest='0,0,2147483647,10' xtiled='true'\"/>"},
        {"tiles: 1,000,000 px, 1 x 1 both",
         "<Control height=\"1000000\" maxheight=\"1000000\" bkimage=\"file='dot.png' xtiled='true' ytiled='true'\"/>"},
        {"tiles: window of 1 x 1, faded",
         "<Control bkimage=\"file='dot.png' xtiled='true' ytiled='true' fade='128'\"/>"},
        {"markup: 40,000 lines, 1,000,000 px",
         "<Text height=\"1000000\" maxheight=\"1000000\" showhtml=\"true\" text=\"" + Lines(40000) + "\"/>"},
        {"radius 1,000,000 with a border",
         "<Control height=\"50\" bordersize=\"1\" bordercolor=\"#FF0000FF\" borderround=\"1000000,1000000\"/>"},
        {"pen 1,000,000, rounded",
         "<Control height=\"50\" bordersize=\"1000000\" bordercolor=\"#800000FF\" borderround=\"8,8\"/>"},
        {"lengths at the ends of an int",
         "<Control height=\"20\" padding=\"2147483647,2147483647,2147483647,2147483647\" bkcolor=\"#FF00FF00\"/>"
         "<VerticalLayout inset=\"2147483647,2147483647,2147483647,2147483647\" childpadding=\"2147483647\">"
         "<Control/><Control/></VerticalLayout><Control bkimage=\"file='dot.png' "
         "dest='-2147483648,-2147483648,2147483647,2147483647' xtiled='true'\"/>"},
        {"font item claiming 2 GiB", "<Label text=\"x\" font=\"1\"/>", 0x7FFFFFFFu},
    };
}

std::string Window(const SkinCase& c)
{
    const std::string font = c.fontClaim != 0 ? "<Font id=\"1\" name=\"Tahoma\" size=\"9\" fontfile=\"f.ttf\"/>" : "";
    return "<Window size=\"700,420\">" + font + "<VerticalLayout vscrollbar=\"true\" bkcolor=\"#FFFFFFFF\">" +
           c.body + "</VerticalLayout></Window>";
}

// An archive of the layout, the image and, when asked, a font whose entry claims `claim` bytes.
Bytes SkinZip(const SkinCase& c)
{
    const std::string layout = Window(c);
    Bytes zip = MakeZip({{"main.xml", Bytes(layout.begin(), layout.end())}, {"dot.png", MakePng(1, 1, true)},
                         {"f.ttf", Bytes(64, 0)}});
    if (c.fontClaim == 0)
        return zip;
    // The font's local header and central entry: its uncompressed size field.
    for (size_t at = 0; at + 46 <= zip.size(); ++at) {
        const bool local = zip[at] == 0x50 && zip[at + 1] == 0x4B && zip[at + 2] == 0x03 && zip[at + 3] == 0x04;
        const bool central = zip[at] == 0x50 && zip[at + 1] == 0x4B && zip[at + 2] == 0x01 && zip[at + 3] == 0x02;
        const size_t name = at + (local ? 30 : 46);
        if ((local || central) && name + 5 <= zip.size() && std::string(zip.begin() + name, zip.begin() + name + 5) == "f.ttf") {
            const size_t field = at + (local ? 22 : 24);
            for (int i = 0; i < 4; ++i)
                zip[field + i] = static_cast<unsigned char>(c.fontClaim >> (8 * i));
        }
    }
    return zip;
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* manager = reinterpret_cast<CPaintManagerUI*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    LRESULT result = 0;
    if (manager != nullptr && manager->GetWindowHandle() == hwnd &&
        manager->HandleWindowMessage(msg, wParam, lParam, result))
        return result;
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Built, laid out, painted twice into a 32-bit section, scrolled to its end and painted again.
void BuildAndPaint(int dpi)
{
    // The process's DPI: a new root applies it again.
    CPaintManagerUI::SetGlobalDpi(dpi);
    HWND hwnd = ::CreateWindowExW(0, L"ZvSkinCost", L"cost", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    {
        CPaintManagerUI manager;
        manager.AttachWindow(hwnd, L"cost");
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&manager));
        CLayoutBuilder builder;
        CControlUI* root = builder.Create(L"main.xml", nullptr, nullptr, &manager, nullptr);
        if (root != nullptr) {
            manager.SetRootControl(root);
            const RECT rc = {0, 0, kWidth, kHeight};
            root->SetPos(rc, true);
            BITMAPINFO bmi = {};
            bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
            void* bits = nullptr;
            HBITMAP bitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
            HDC dc = ::CreateCompatibleDC(nullptr);
            HGDIOBJ old = ::SelectObject(dc, bitmap);
            root->Paint(dc, rc, nullptr);
            root->Paint(dc, rc, nullptr);
            if (auto* box = dynamic_cast<CContainerUI*>(root)) {
                box->SetScrollPos(box->GetScrollRange());
                root->Paint(dc, rc, nullptr);
            }
            ::SelectObject(dc, old);
            ::DeleteDC(dc);
            ::DeleteObject(bitmap);
        }
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    ::DestroyWindow(hwnd);
    CPaintManagerUI::SetGlobalDpi(96);
}

// The case in a shown window that its manager paints, for five seconds.
void Show(int dpi)
{
    // The process's DPI: a new root applies it again.
    CPaintManagerUI::SetGlobalDpi(dpi);
    HWND hwnd = ::CreateWindowExW(0, L"ZvSkinCost", L"SkinCostBench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    {
        CPaintManagerUI manager;
        manager.AttachWindow(hwnd, L"cost");
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&manager));
        CLayoutBuilder builder;
        CControlUI* root = builder.Create(L"main.xml", nullptr, nullptr, &manager, nullptr);
        if (root != nullptr)
            manager.SetRootControl(root);
        ::ShowWindow(hwnd, SW_SHOWNORMAL);
        const ULONGLONG end = ::GetTickCount64() + 5000;
        while (::GetTickCount64() < end) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            ::Sleep(10);
        }
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    ::DestroyWindow(hwnd);
    CPaintManagerUI::SetGlobalDpi(96);
}

DWORD WINAPI Watchdog(LPVOID)
{
    ::Sleep(kHangMs);
    std::printf(" | hung (over %lu s)\n", kHangMs / 1000);
    std::fflush(stdout);
    ::ExitProcess(3);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info)
{
    std::printf(" | crashed (exception 0x%08lx)\n", info->ExceptionRecord->ExceptionCode);
    std::fflush(stdout);
    ::ExitProcess(2);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<SkinCase> cases = Cases();
    if (argc < 2 || std::string(argv[1]) == "list") {
        for (size_t i = 0; i < cases.size(); ++i)
            std::printf("%zu %s\n", i, cases[i].name);
        return 0;
    }
    const bool show = std::string(argv[1]) == "show";
    const size_t index = std::strtoul(argv[show && argc > 2 ? 2 : 1], nullptr, 10);
    if (index >= cases.size())
        return 1;
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(&OnCrash);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZvSkinCost";
    ::RegisterClassW(&wc);

    const Bytes zip = SkinZip(cases[index]);
    CPaintManagerUI::SetResourceArchive(zip.data(), static_cast<int>(zip.size()));
    if (show) {
        Show(argc > 3 ? std::atoi(argv[3]) : 96);
        return 0;
    }
    zvcost::PeakMemory memory;
    ::CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
    for (int dpi : {96, 192}) {
        memory.Start();
        const ULONGLONG start = ::GetTickCount64();
        try {
            BuildAndPaint(dpi);
        } catch (...) {
            std::printf(" | %s: threw\n", dpi == 96 ? "100 %" : "200 %");
            return 2;
        }
        const ULONGLONG ms = ::GetTickCount64() - start;
        std::printf(" | %s %6llu ms %4zu MiB", dpi == 96 ? "100 %" : "200 %", ms, memory.Growth() >> 20);
        std::fflush(stdout);
    }
    std::printf("\n");
    return 0;
}
