// The layout budget counts what a window holds now: a page removed gives back what it cost, so a
// window that builds pages on demand builds the same page every time; a window that really holds
// too much is still refused; every kind of work a layout asks for is charged.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../scroll/HostWindow.h"
#include "HostileTestSupport.h"
#include "builder/DialogBuilder.h"
#include "control/LayoutCost.h"
#include "layout/ChildLayoutUI.h"
#include "layout/ContainerUI.h"

using namespace ZvUI;
using scroll_test::HostWindow;

namespace {

constexpr RECT kArea = {0, 0, 400, 300};
constexpr int kPageLabels = 300;

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A page of 300 labels (about 5,100 units: some 97 of them fit the budget at once) with a font of
// its own, as a wizard page or a row template might have.
std::string PageFile()
{
    return "<Window><Font id=\"5\" name=\"Tahoma\" size=\"12\"/><VerticalLayout>" +
           Repeat("<Label text=\"row\"/>", kPageLabels) + "</VerticalLayout></Window>";
}

// A live window of one label, its layout built from main.xml; pages come from page.xml.
class PageWindow {
public:
    PageWindow() : m_window(kArea.right, kArea.bottom)
    {
        m_skin.WriteText(L"main.xml", "<Window><VerticalLayout><Label text=\"title\"/></VerticalLayout></Window>");
        m_skin.WriteText(L"page.xml", PageFile());
        CLayoutBuilder builder;
        m_root = static_cast<CContainerUI*>(builder.Create(L"main.xml", nullptr, nullptr, &Manager(), nullptr));
        if (m_root != nullptr)
            m_window.SetRoot(m_root, kArea);
    }

    CPaintManagerUI& Manager() { return m_window.Manager(); }
    CContainerUI* Root() const { return m_root; }
    long long Held() { return Manager().GetLayoutBudget()->Total(); }
    // Dispatches what is posted (the manager's deletion pass among it) until the queue is empty.
    void RunDeletionQueue()
    {
        MSG msg;
        while (Manager().GetDelayedCleanupCount() > 0 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

    // A page built on its own, not attached anywhere; null when refused.
    CControlUI* BuildPage()
    {
        CLayoutBuilder builder;
        return builder.Create(L"page.xml", nullptr, nullptr, &Manager(), nullptr);
    }

private:
    ScratchSkin m_skin;
    HostWindow m_window;
    CContainerUI* m_root = nullptr;
};

// The labels of a built page, or -1 when it is missing or empty.
int PageLabels(CControlUI* page)
{
    auto* container = page != nullptr ? static_cast<IContainerUI*>(page->GetInterface(L"IContainer")) : nullptr;
    return container != nullptr ? container->GetCount() : -1;
}

// One way a window takes a page and lets it go again. Add returns the page's labels as built (-1
// when it built empty); Remove lets the page go.
struct PageKind {
    const char* name;
    std::function<int(PageWindow&)> add;
    std::function<void(PageWindow&)> remove;
};

CControlUI* LastItem(PageWindow& w)
{
    return w.Root()->GetItemAt(w.Root()->GetCount() - 1);
}

// A row built from a template and added to the window's root, which takes ownership of it.
int AddRow(PageWindow& w)
{
    CControlUI* row = w.BuildPage();
    if (row != nullptr)
        w.Root()->Add(row);
    return PageLabels(row);
}

void RemoveLast(PageWindow& w)
{
    w.Root()->Remove(LastItem(w));
}

std::vector<PageKind> PageKinds()
{
    return {
        {"a child layout removed",
         [](PageWindow& w) {
             auto* child = new CChildLayoutUI();
             child->SetChildLayoutXML(L"page.xml");
             w.Root()->Add(child);  // the root takes ownership; the page is built as it joins
             return PageLabels(child->GetItemAt(0));
         },
         RemoveLast},
        {"a row built from a template and removed", AddRow, RemoveLast},
        {"rows emptied at once", AddRow, [](PageWindow& w) { w.Root()->RemoveAll(); }},
        {"a page freed by the program that kept it", AddRow,
         [](PageWindow& w) {
             CControlUI* row = LastItem(w);
             w.Root()->SetAutoDestroy(false);
             w.Root()->Remove(row);
             w.Root()->SetAutoDestroy(true);
             delete row;
         }},
        {"the window's root replaced",
         [](PageWindow& w) {
             CControlUI* page = w.BuildPage();
             if (page != nullptr)
                 w.Manager().SetRootControl(page);
             return PageLabels(page);
         },
         [](PageWindow&) {}},
    };
}

} // namespace

// A page added and removed again 200 times builds whole every time, and the window holds after
// each removal exactly what it held before the page came.
TEST(LayoutCost, APageRemovedGivesBackWhatItCost)
{
    for (const PageKind& kind : PageKinds()) {
        PageWindow window;
        ASSERT_NE(window.Root(), nullptr);
        ASSERT_EQ(kind.add(window), kPageLabels) << kind.name;
        kind.remove(window);
        const long long held = window.Held();
        for (int pass = 1; pass < 200; ++pass) {
            ASSERT_EQ(kind.add(window), kPageLabels) << kind.name << ": pass " << pass << " built the page empty";
            kind.remove(window);
            ASSERT_EQ(window.Held(), held) << kind.name << ": pass " << pass;
            // Controls queued to go are freed at the next pass of the queue, and give back nothing more.
            window.RunDeletionQueue();
            ASSERT_EQ(window.Manager().GetDelayedCleanupCount(), 0);
            ASSERT_EQ(window.Held(), held) << kind.name << ": pass " << pass << ", queue run";
        }
    }
}

// Pages that stay are held: past the bound the next one builds empty and says so, and once one
// goes another fits again.
TEST(LayoutCost, AWindowThatHoldsTooMuchIsStillRefused)
{
    PageWindow window;
    ASSERT_NE(window.Root(), nullptr);
    const PageKind kind = PageKinds().front();
    int pages = 0;
    {
        const DebugLog log;
        while (pages < 200 && kind.add(window) == kPageLabels)
            ++pages;
        EXPECT_TRUE(log.Has(L"layout")) << "one line names the refusal";
    }
    // 300 labels cost 16 units and one for their text each, the layout under them 16: some 97
    // pages fit beside the window's own label and font.
    const long long page = kPageLabels * (layout_cost::kControl + 1) + layout_cost::kControl;
    EXPECT_LE(pages, layout_cost::kMaxUnits / page);
    EXPECT_GE(pages, layout_cost::kMaxUnits / page - 2);
    EXPECT_LE(window.Held(), layout_cost::kMaxUnits);
    // Full: even a build that would fit is refused at once, until something goes.
    const auto buildRow = [&] {
        CLayoutBuilder builder;
        CControlUI* row = builder.Create(L"<Window><Label/></Window>", nullptr, nullptr, &window.Manager(), nullptr);
        delete row;
        return row != nullptr;
    };
    EXPECT_FALSE(buildRow());
    RemoveLast(window);  // the empty one
    window.Root()->Remove(window.Root()->GetItemAt(1));
    EXPECT_EQ(kind.add(window), kPageLabels) << "a page that went makes room for one";
    EXPECT_TRUE(buildRow()) << "full again, but not refused since: what fits builds";
}

// Pages each too large for a window are refused, and only the first costs the work of finding
// that out: until something the window holds goes, the next is refused at once.
TEST(LayoutCost, PagesTooLargeEachArePaidForOnce)
{
    const ScratchSkin skin;
    // 30,000 labels cost 510,000 units.
    skin.WriteText(L"big.xml", "<Window><VerticalLayout>" + Repeat("<Label text=\"x\"/>", 30000) +
                                   "</VerticalLayout></Window>");
    skin.WriteText(L"one.xml", "<Window><VerticalLayout>" + Repeat("<ChildLayout xmlfile=\"big.xml\"/>", 1) +
                                   "</VerticalLayout></Window>");
    skin.WriteText(L"ten.xml", "<Window><VerticalLayout>" + Repeat("<ChildLayout xmlfile=\"big.xml\"/>", 10) +
                                   "</VerticalLayout></Window>");
    int refusals[2] = {};
    int index = 0;
    for (LPCWSTR file : {L"one.xml", L"ten.xml"}) {
        HostWindow window(kArea.right, kArea.bottom);
        const DebugLog log;
        CLayoutBuilder builder;
        auto* root = static_cast<CContainerUI*>(builder.Create(file, nullptr, nullptr, &window.Manager(), nullptr));
        ASSERT_NE(root, nullptr) << file;
        window.SetRoot(root, kArea);
        for (int i = 0; i < root->GetCount(); ++i)
            EXPECT_EQ(static_cast<CContainerUI*>(root->GetItemAt(i))->GetCount(), 0) << file << ": page " << i;
        refusals[index++] = log.Count(L"layout");
    }
    EXPECT_GT(refusals[0], 0);
    EXPECT_EQ(refusals[1], refusals[0]) << "ten pages too large are refused after one build";
}

// Attributes, include expansions and fonts cost what they do even when the controls they come with
// are few: a layout past the bound by any one of them is refused.
TEST(LayoutCost, EveryKindOfWorkIsCharged)
{
    const ScratchSkin skin;
    std::string attributes;
    for (int i = 0; i < 60; ++i)
        attributes += " a" + std::to_string(i) + "=\"\"";
    struct Case {
        const char* name;
        std::string body;
        int fonts = 0;
        bool oneId = false;
    } cases[] = {
        // 6,600 controls alone cost 105,600 units; with 60 attributes each, 501,600.
        {"attributes", Repeat("<Label" + attributes + "/>", 6600)},
        // 27,000 controls cost 432,000 units; 5,000 expansions of a file with none, 80,000 more.
        {"includes",
         Repeat("<Include source=\"&lt;Window/&gt;\" count=\"1000\"/>", 5) + Repeat("<Label/>", 27000)},
        // 64 units each: 7,812 fit.
        {"fonts", "", 8000, false},
        // Made again under one id, each costs the build what a new one costs the window.
        {"fonts made again", "", 8000, true},
    };
    for (const Case& c : cases) {
        std::string fonts;
        for (int i = 0; i < c.fonts; ++i)
            fonts += "<Font id=\"" + std::to_string(c.oneId ? 1 : i) + "\" name=\"Tahoma\" size=\"12\"/>";
        skin.WriteText(L"heavy.xml", "<Window>" + fonts +
                                         (c.fonts > 0 ? "" : "<VerticalLayout>" + c.body + "</VerticalLayout>") +
                                         "</Window>");
        HostWindow window(kArea.right, kArea.bottom);
        const DebugLog log;
        CLayoutBuilder builder;
        CControlUI* root = builder.Create(L"heavy.xml", nullptr, nullptr, &window.Manager(), nullptr);
        EXPECT_EQ(root, nullptr) << c.name << " are not charged";
        EXPECT_TRUE(log.Has(L"layout")) << c.name;
        delete root;
        EXPECT_EQ(window.Manager().GetLayoutBudget()->held, 0) << c.name << ": a refused layout holds nothing";
        EXPECT_LE(window.Manager().GetFontCount(), layout_cost::kMaxUnits / layout_cost::kFont) << c.name;
    }
}

// A page kept and moved to another window is held by the window it lives in: the first gives its
// charge back once, when the page leaves for the second, and has room for what fits an empty
// window; the page freed in the second gives back there alone.
TEST(LayoutCost, APageMovedToAnotherWindowIsHeldThere)
{
    PageWindow first;
    PageWindow second;
    ASSERT_NE(first.Root(), nullptr);
    ASSERT_NE(second.Root(), nullptr);
    auto held = [](PageWindow& w) { return w.Manager().GetLayoutBudget()->held; };
    const long long firstBefore = held(first);
    const long long secondBefore = held(second);
    CControlUI* page = first.BuildPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(first.Root()->Add(page));
    const long long cost = held(first) - firstBefore;
    ASSERT_GT(cost, kPageLabels * layout_cost::kControl);

    auto move = [](PageWindow& from, PageWindow& to, CControlUI* control) {
        from.Root()->SetAutoDestroy(false);
        ASSERT_TRUE(from.Root()->Remove(control));
        from.Root()->SetAutoDestroy(true);
        ASSERT_TRUE(to.Root()->Add(control));
    };
    move(first, second, page);
    EXPECT_EQ(held(first), firstBefore);
    EXPECT_EQ(held(second), secondBefore + cost);
    // Back and forth: each window holds it only while it lives there.
    move(second, first, page);
    EXPECT_EQ(held(first), firstBefore + cost);
    EXPECT_EQ(held(second), secondBefore);
    move(first, second, page);

    // The first, holding no page, builds what an empty window builds: all but its own share.
    const std::string most = "<Window><VerticalLayout>" +
                             Repeat("<Label/>", static_cast<int>((layout_cost::kMaxUnits - firstBefore) /
                                                                  layout_cost::kControl) - 200) +
                             "</VerticalLayout></Window>";
    CLayoutBuilder builder;
    CControlUI* big = builder.Create(std::wstring(most.begin(), most.end()).c_str(), nullptr, nullptr,
                                     &first.Manager(), nullptr);
    EXPECT_NE(big, nullptr) << "the first window still pays for the page it gave away";
    delete big;

    second.Root()->Remove(page);
    second.RunDeletionQueue();
    EXPECT_EQ(held(second), secondBefore);
    EXPECT_EQ(held(first), firstBefore);
}
