// How list and tree work grows from 10,000 to 100,000 rows at 300 %: building the rows, Ctrl+A,
// RemoveAll with its delayed deletion, End, one wheel notch and one Down, each with the repaint it
// causes (medians of five, build and RemoveAll once), the steps of per-item searches and moves the
// framework counted, and the memory a row or a node takes. Prints both sizes and their ratio.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <type_traits>
#include <vector>

#include "BenchMedian.h"

#include "list/ListHeaderItemUI.h"
#include "list/ListTextElementUI.h"
#include "list/ListUI.h"
#include "manager/PaintManagerUI.h"
#include "tree/TreeNodeUI.h"
#include "tree/TreeViewUI.h"
#include "utils/UIWorkMeter.h"
#include "BenchWindow.h"

using namespace ZvUI;

namespace {

constexpr int kDpi = 288;
// At 100 %; the window is three times as large at 300 %.
constexpr int kWidth = 800;
constexpr int kHeight = 520;
constexpr int kNodesPerFolder = 100;
// Runs of each case after the build; the median is reported.
constexpr int kRepeats = 5;
constexpr double kBudgetMs = 1000;
constexpr double kBuildBudgetMs = 2000;

// The commit, which Wine reports as the page-file usage.
// The UI thread's own processor time: what the work costs whatever else the machine runs.
double ThreadMs()
{
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

SIZE_T Commit()
{
    PROCESS_MEMORY_COUNTERS counters = {};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void Repaint(HWND hwnd)
{
    ::UpdateWindow(hwnd);
}

void Key(HWND hwnd, UINT vk, bool ctrl = false)
{
    BYTE state[256] = {};
    if (ctrl)
        state[VK_CONTROL] = 0x80;
    ::SetKeyboardState(state);
    ::SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
    ::SendMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
    BYTE none[256] = {};
    ::SetKeyboardState(none);
}

enum Case { Build, CtrlA, RemoveAll, End, Wheel, Down, CaseCount };
const char* const kCaseNames[CaseCount] = {"build", "Ctrl+A", "RemoveAll", "End", "wheel notch", "Down"};

struct Figures {
    double ms[CaseCount] = {};
    // The same in the UI thread's processor time.
    double cpu[CaseCount] = {};
    // Steps of the framework's per-item searches and moves (work_meter) in each case.
    unsigned long long steps[CaseCount] = {};
    double bytesPerRow = 0;
};

// The list of text rows or the tree of folders, in a window of its own at 300 %.
class Host {
public:
    explicit Host(HWND hwnd) : m_hwnd(hwnd)
    {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_pm));
        m_pm.AttachWindow(hwnd);
    }
    ~Host() { ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0); }
    CPaintManagerUI& Manager() { return m_pm; }

    // Runs the cases on list (the root once fill has added its rows) and returns their times.
    Figures Run(CListUI* list, int rows, void (*fill)(CListUI*, int))
    {
        Figures f;
        m_pm.SetRootControl(list);
        Pump();
        const SIZE_T before = Commit();
        Measure(f, Build, 1, nullptr, [&] { fill(list, rows); });
        f.bytesPerRow = static_cast<double>(Commit() - before) / rows;
        ::InvalidateRect(m_hwnd, nullptr, FALSE);
        Repaint(m_hwnd);

        // Down from the last row wholly in view scrolls the rows by one.
        Measure(
            f, Down, kRepeats,
            [&] {
                list->SelectItem(0, true);
                const RECT view = list->GetList()->GetPos();
                int last = 0;
                while (last + 1 < list->GetCount() && list->GetItemAt(last + 1)->GetPos().bottom <= view.bottom)
                    ++last;
                list->SelectItem(last, true);
            },
            [&] { Key(m_hwnd, VK_DOWN); });

        const RECT rc = list->GetPos();
        POINT centre = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
        ::ClientToScreen(m_hwnd, &centre);
        Measure(f, Wheel, kRepeats, nullptr, [&] {
            ::SendMessageW(m_hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(centre.x, centre.y));
        });
        Measure(f, End, kRepeats, [&] { list->SelectItem(0, true); }, [&] { Key(m_hwnd, VK_END); });
        Measure(f, CtrlA, kRepeats, [&] { list->SelectItem(0, true); }, [&] { Key(m_hwnd, 'A', true); });
        Measure(f, RemoveAll, 1, nullptr, [&] {
            list->RemoveAll();
            // The removed rows are deleted on the manager's next WM_APP+1.
            Pump();
        });
        return f;
    }

private:
    // The median of repeats runs of act and the repaint it causes, each after an untimed prepare.
    template <class Prepare, class Act>
    void Measure(Figures& f, Case c, int repeats, Prepare prepare, Act act)
    {
        std::vector<double> times;
        std::vector<double> cpu;
        for (int r = 0; r < repeats; ++r) {
            if constexpr (!std::is_same_v<Prepare, std::nullptr_t>)
                prepare();
            Repaint(m_hwnd);
            const unsigned long long steps = work_meter::Read();
            const double t = BenchNowMs();
            const double c0 = ThreadMs();
            act();
            Repaint(m_hwnd);
            times.push_back(BenchNowMs() - t);
            cpu.push_back(ThreadMs() - c0);
            f.steps[c] = work_meter::Read() - steps;
        }
        f.ms[c] = BenchMedian(times);
        f.cpu[c] = BenchMedian(cpu);
    }

    HWND m_hwnd;
    CPaintManagerUI m_pm;
};

void FillList(CListUI* list, int rows)
{
    wchar_t text[32];
    for (int i = 0; i < rows; ++i) {
        auto* row = new CListTextElementUI;
        list->Add(row);
        swprintf(text, 32, L"file-%06d.pdf", i);
        row->SetText(0, text);
        swprintf(text, 32, L"%d KB", (i * 37) % 1000);
        row->SetText(1, text);
        row->SetText(2, L"PDF");
    }
}

CListUI* MakeList()
{
    auto* list = new CListUI;
    list->SetAttribute(L"vscrollbar", L"true");
    list->SetAttribute(L"multiselect", L"true");
    const wchar_t* captions[] = {L"Name", L"Size", L"Type"};
    for (const wchar_t* caption : captions) {
        auto* item = new CListHeaderItemUI;
        item->SetText(caption);
        item->SetFixedWidth(160);
        list->Add(item);
    }
    return list;
}

// Folders of a hundred nodes: each folder joins the view, then its nodes join it one by one.
void FillTree(CListUI* list, int rows)
{
    auto* tree = static_cast<CTreeViewUI*>(list);
    wchar_t text[32];
    for (int folder = 0; folder < rows / kNodesPerFolder; ++folder) {
        auto* top = new CTreeNodeUI;
        swprintf(text, 32, L"folder %d", folder);
        top->SetItemText(text);
        tree->AddNode(top);
        for (int i = 1; i < kNodesPerFolder; ++i) {
            auto* node = new CTreeNodeUI;
            swprintf(text, 32, L"document %d.pdf", i);
            node->SetItemText(text);
            top->AddChildNode(node);
        }
    }
}

CListUI* MakeTree()
{
    auto* tree = new CTreeViewUI;
    tree->SetAttribute(L"vscrollbar", L"true");
    tree->SetAttribute(L"multiselect", L"true");
    tree->SetAttribute(L"visiblecheckbtn", L"true");
    return tree;
}

HWND MakeWindow(LPCWSTR className)
{
    HWND hwnd = ::CreateWindowExW(0, className, L"list growth bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    return hwnd;
}

bool Report(const char* what, const Figures& small, const Figures& large, int smallRows, int largeRows)
{
    bool ok = true;
    std::printf("%s: %d and %d rows at 300 %%\n", what, smallRows, largeRows);
    std::printf("  %-12s %12s %12s %8s %10s %10s %14s %14s\n", "case", "10,000 ms", "100,000 ms", "ratio",
                "10,000 cpu", "100,000 cpu", "10,000 steps", "100,000 steps");
    for (int c = 0; c < CaseCount; ++c) {
        const double ratio = small.ms[c] > 0 ? large.ms[c] / small.ms[c] : 0;
        const double budget = c == Build || c == RemoveAll ? kBuildBudgetMs : kBudgetMs;
        const bool within = ratio <= 10 && large.ms[c] <= budget;
        ok = ok && within;
        std::printf("  %-12s %12.1f %12.1f %8.2f %10.1f %10.1f %14llu %14llu%s\n", kCaseNames[c], small.ms[c],
                    large.ms[c], ratio, small.cpu[c], large.cpu[c], small.steps[c], large.steps[c], within ? "" : "  !");
    }
    std::printf("  memory per row: %.0f bytes (10,000), %.0f bytes (100,000)\n", small.bytesPerRow,
                large.bytesPerRow);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    CPaintManagerUI::SetGlobalDpi(kDpi);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = BenchManagerProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZvListGrowthBench";
    ::RegisterClassExW(&wc);

    // "list" or "tree" alone runs one of them.
    const bool lists = argc < 2 || std::strcmp(argv[1], "tree") != 0;
    const bool trees = argc < 2 || std::strcmp(argv[1], "list") != 0;
    const int sizes[] = {10000, 100000};
    bool ok = true;
    for (int kind = 0; kind < 2; ++kind) {
        if ((kind == 0 && !lists) || (kind == 1 && !trees))
            continue;
        Figures figures[2];
        for (int s = 0; s < 2; ++s) {
            HWND hwnd = MakeWindow(wc.lpszClassName);
            {
                Host host(hwnd);
                figures[s] = host.Run(kind == 0 ? MakeList() : MakeTree(), sizes[s], kind == 0 ? FillList : FillTree);
            }
            ::DestroyWindow(hwnd);
            Pump();
        }
        ok = Report(kind == 0 ? "list of text rows" : "tree of 100-node folders", figures[0], figures[1], sizes[0],
                    sizes[1]) &&
             ok;
    }
    std::printf("%s\n", ok ? "every case within 10x and its budget" : "! marks a case over 10x or its budget");
    return ok ? 0 : 1;
}
