// The costliest skin of each class the layout budget accepts (and, with "refused", the skins it
// refuses), built into a window, laid out, painted at 100 % and 200 % (the DPI changed where the
// case asks) and torn down: the time and the peak memory of each. Not a test; see README.md.
// Runs one case a process, so that LayoutCostBench.sh can bound an older revision's hang.
//
// Usage: LayoutCostBench.exe FOLDER accepted|refused [INDEX] [LABEL]
//        (without INDEX it prints the number of cases)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "HostWindow.h"
#include "PeakMemory.h"
#include "SkinCostInputs.h"
#include "builder/DialogBuilder.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
// The tests judge a skin by the work counted here; an older tree has no counts.
#if __has_include("utils/UIWorkCounts.h")
#include "utils/UIWorkCounts.h"
#define ZV_WORK_COUNTS 1
#endif

using namespace ZvUI;

namespace {

constexpr RECT kArea = {0, 0, 400, 300};

double NowMs()
{
    using Ms = std::chrono::duration<double, std::milli>;
    return Ms(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void WriteText(const std::wstring& path, const std::string& text)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

void Paint(CControlUI* root)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kArea.right, kArea.bottom);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    root->Paint(dc, kArea, nullptr);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}

// Build, layout, paint, the DPI change where asked, teardown; true when the layout was built.
bool Run(const skincost::SkinCase& c, int scale)
{
    scroll_test::HostWindow window(kArea.right, kArea.bottom);
    window.Manager().GetDpiHelper()->SetScale(scale * 96 / 100);
    CLayoutBuilder builder;
    CControlUI* root = builder.Create(c.files.front().name.c_str(), nullptr, nullptr, &window.Manager(), nullptr);
    if (root == nullptr)
        return false;
    window.SetRoot(root, kArea);
    Paint(root);
    if (c.then == skincost::Then::ChangeDpi) {
        window.Manager().ApplyDpi(scale == 100 ? 192 : 96);
        Paint(root);
        window.Manager().ApplyDpi(scale * 96 / 100);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: LayoutCostBench.exe FOLDER accepted|refused [INDEX] [LABEL]\n");
        return 2;
    }
    const bool refusedSet = std::string(argv[2]) == "refused";
    const auto cases = refusedSet ? skincost::FanOutCases() : skincost::CostliestAccepted();
    if (argc < 4) {
        std::printf("%zu\n", cases.size());
        return 0;
    }
    const size_t index = static_cast<size_t>(std::atoi(argv[3]));
    if (index >= cases.size())
        return 2;
    const skincost::SkinCase& c = cases[index];
    const std::string label = argc > 4 ? argv[4] : "";

    std::wstring folder(argv[1], argv[1] + std::strlen(argv[1]));
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    for (const skincost::SkinFile& file : c.files)
        WriteText(folder + file.name, file.text);
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourceFolder(folder.c_str());

    zvcost::PeakMemory memory;
    for (int scale : {100, 200}) {
        std::string counted;
#ifdef ZV_WORK_COUNTS
        unsigned long long before[work_count::kKinds];
        for (int kind = 0; kind < work_count::kKinds; ++kind)
            before[kind] = work_count::Read(static_cast<work_count::Kind>(kind));
#endif
        memory.Start();
        const double start = NowMs();
        const bool built = Run(c, scale);
        const double ms = NowMs() - start;
        const size_t grew = memory.Growth();
#ifdef ZV_WORK_COUNTS
        const auto since = [&before](work_count::Kind kind) {
            return std::to_string(work_count::Read(kind) - before[kind]);
        };
        counted = "  units " + since(work_count::kCharged) + ", placed " + since(work_count::kPlaced) +
                  ", measured " + since(work_count::kMeasured) + ", fonts " + since(work_count::kFontsMade);
#endif
        std::printf("%-14s %-52s %3d %%  %8.1f ms  %6.1f MiB  %s%s\n", label.c_str(), c.name.c_str(), scale, ms,
                    static_cast<double>(grew) / (1 << 20), built ? "built" : "refused", counted.c_str());
        std::fflush(stdout);
    }
    return 0;
}
