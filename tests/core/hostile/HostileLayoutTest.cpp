// Hostile layouts: include and child-layout cycles, huge counts, deep nesting and huge values end
// in a clean result, quickly, with the window going on.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>

#include "../scroll/HostWindow.h"
#include "../../support/TimingHangGuard.h"
#include "HostileTestSupport.h"
#include "SkinCostInputs.h"
#include "builder/DialogBuilder.h"
#include "control/ControlUI.h"
#include "control/LayoutCost.h"
#include "layout/ContainerUI.h"
#include "manager/DpiHelper.h"
#include "resource/UIResourceTable.h"

using namespace ZvUI;
using scroll_test::HostWindow;

namespace {

constexpr RECT kArea = {0, 0, 400, 300};
// A megabyte value built, painted and hovered, alone on an idle machine; ten times it is a hang.
constexpr ULONGLONG kQuietHugeMs = 400;

// Builds a layout file into a live window, lays it out and paints it into a bitmap.
class Built {
public:
    explicit Built(LPCWSTR file, int scale = 100) : m_window(kArea.right, kArea.bottom)
    {
        m_window.Manager().GetDpiHelper()->SetScale(scale * 96 / 100);
        CLayoutBuilder builder;
        const WorkSince reading;
        m_root = builder.Create(file, nullptr, nullptr, &m_window.Manager(), nullptr);
        m_fontsRead = reading.Of(work_count::kFontsMade);
        if (m_root != nullptr)
            m_window.SetRoot(m_root, kArea);
    }

    CControlUI* Root() const { return m_root; }
    HostWindow& Window() { return m_window; }
    int Count(LPCWSTR name) { return m_window.Manager().FindSubControlsByClass(m_root, name)->GetSize(); }
    // The controls a paint may show, the root among them, how many of them are containers, and
    // how many a vertical or horizontal layout places, which asks each of them its size.
    struct Shown {
        unsigned long long controls = 0;
        unsigned long long containers = 0;
        unsigned long long stacked = 0;
    };
    Shown Visible() const
    {
        Shown shown;
        m_root->FindControl([](CControlUI* control, LPVOID data) -> CControlUI* {
            auto* counted = static_cast<Shown*>(data);
            ++counted->controls;
            if (control->GetInterface(L"Container") != nullptr)
                ++counted->containers;
            CControlUI* parent = control->GetParent();
            if (parent != nullptr && !control->IsFloat() &&
                (parent->GetInterface(L"VerticalLayout") != nullptr ||
                 parent->GetInterface(L"HorizontalLayout") != nullptr))
                ++counted->stacked;
            return nullptr;
        }, &shown, FindVisible);
        return shown;
    }
    // Fonts made while the file was read, before the window applied its scale to them.
    unsigned long long FontsMadeReading() const { return m_fontsRead; }

    void Paint()
    {
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kArea.right, kArea.bottom);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        m_root->Paint(dc, kArea, nullptr);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
    }

private:
    HostWindow m_window;
    CControlUI* m_root = nullptr;
    unsigned long long m_fontsRead = 0;
};

std::string Window(const std::string& body)
{
    return "<Window size=\"400,300\"><VerticalLayout name=\"root\">" + body + "</VerticalLayout></Window>";
}

} // namespace

// A layout that includes itself, directly, through a second file, through the resource table or
// many times over, is built once per file: the repeated include is skipped.
TEST(HostileLayout, IncludeCyclesAreSkipped)
{
    const ScratchSkin skin;
    skin.WriteText(L"self.xml", Window("<Label/><Include source=\"self.xml\"/>"));
    skin.WriteText(L"selfcount.xml", Window("<Label/><Include source=\"selfcount.xml\" count=\"3\"/>"));
    skin.WriteText(L"a.xml", Window("<Label/><Include source=\"b.xml\"/>"));
    skin.WriteText(L"b.xml", "<Window><Label/><Include source=\"a.xml\"/></Window>");
    skin.WriteText(L"mapped.xml", Window("<Label/><Include source=\"page\"/>"));
    ASSERT_TRUE(CUIResourceTable::Instance()->LoadFromResource(
        L"<Res><Xml id=\"page\" path=\"mapped.xml\"/><Xml id=\"loop\" path=\"loop\"/></Res>", nullptr));
    skin.WriteText(L"loop", Window("<Label/><Include source=\"loop\"/>"));

    const struct {
        const wchar_t* file;
        int labels;
    } cases[] = {{L"self.xml", 1}, {L"selfcount.xml", 1}, {L"a.xml", 2}, {L"page", 1}, {L"loop", 1}};
    for (const auto& c : cases) {
        const WorkSince work;
        Built built(c.file);
        ASSERT_NE(built.Root(), nullptr) << c.file;
        EXPECT_EQ(built.Count(L"LabelUI"), c.labels) << c.file;
        EXPECT_EQ(PastBuildWork(work), "") << c.file;
    }
}

// A child layout whose file holds the child layout itself, directly or through a second file,
// attaches once and stops.
TEST(HostileLayout, ChildLayoutCyclesStop)
{
    const ScratchSkin skin;
    skin.WriteText(L"child.xml", Window("<Label/><ChildLayout xmlfile=\"child.xml\"/>"));
    skin.WriteText(L"one.xml", Window("<Label/><ChildLayout xmlfile=\"two.xml\"/>"));
    skin.WriteText(L"two.xml", Window("<Label/><ChildLayout xmlfile=\"one.xml\"/>"));
    skin.WriteText(L"mixed.xml", Window("<Label/><ChildLayout xmlfile=\"inc.xml\"/>"));
    skin.WriteText(L"inc.xml", Window("<Label/><Include source=\"mixed.xml\"/>"));
    const struct {
        const wchar_t* file;
        int labels;
    } cases[] = {{L"child.xml", 2}, {L"one.xml", 3}, {L"mixed.xml", 3}};
    for (const auto& c : cases) {
        const WorkSince work;
        Built built(c.file);
        ASSERT_NE(built.Root(), nullptr) << c.file;
        EXPECT_LE(built.Count(L"LabelUI"), c.labels) << c.file;
        built.Paint();
        EXPECT_EQ(PastBuildWork(work), "") << c.file;
    }
}

// An include count of a million is cut to a bound; so is a chain of counts that multiply.
TEST(HostileLayout, IncludeCountsAreBounded)
{
    const ScratchSkin skin;
    skin.WriteText(L"item.xml", "<Window><Label/></Window>");
    skin.WriteText(L"million.xml", Window("<Include source=\"item.xml\" count=\"1000000\"/>"));
    skin.WriteText(L"negative.xml", Window("<Label/><Include source=\"item.xml\" count=\"-5\"/>"));
    skin.WriteText(L"row.xml", "<Window><Include source=\"item.xml\" count=\"900\"/></Window>");
    skin.WriteText(L"grid.xml", Window("<Include source=\"row.xml\" count=\"900\"/>"));
    const WorkSince work;
    {
        Built built(L"million.xml");
        ASSERT_NE(built.Root(), nullptr);
        const int labels = built.Count(L"LabelUI");
        EXPECT_GT(labels, 0);
        EXPECT_LE(labels, 1000);
    }
    {
        Built built(L"negative.xml");
        ASSERT_NE(built.Root(), nullptr);
        EXPECT_EQ(built.Count(L"LabelUI"), 1);
    }
    {
        Built built(L"grid.xml");
        ASSERT_NE(built.Root(), nullptr);
        EXPECT_LT(built.Count(L"LabelUI"), 900 * 900);
    }
    EXPECT_EQ(PastBuildWork(work, 3), "");
}

// Nesting far beyond any real skin is refused as a failed build; a deep but sane one builds, lays
// out and paints.
TEST(HostileLayout, DeepNestingIsRefused)
{
    const ScratchSkin skin;
    const auto nested = [](int depth) {
        std::string open;
        std::string close;
        for (int i = 0; i < depth; ++i) {
            open += "<VerticalLayout>";
            close += "</VerticalLayout>";
        }
        return "<Window>" + open + "<Label/>" + close + "</Window>";
    };
    skin.WriteText(L"d2000.xml", nested(2000));
    skin.WriteText(L"d20000.xml", nested(20000));
    skin.WriteText(L"d250.xml", nested(250));
    // Two files each within the bound whose include makes the whole too deep.
    skin.WriteText(L"half.xml", nested(150));
    std::string outer = nested(150);
    outer.replace(outer.find("<Label/>"), 8, "<Include source=\"half.xml\"/>");
    skin.WriteText(L"outer.xml", outer);

    const WorkSince work;
    for (const wchar_t* file : {L"d2000.xml", L"d20000.xml"}) {
        Built built(file);
        EXPECT_EQ(built.Root(), nullptr) << file;
    }
    {
        Built built(L"d250.xml");
        ASSERT_NE(built.Root(), nullptr);
        EXPECT_EQ(built.Count(L"LabelUI"), 1);
        built.Paint();
    }
    {
        Built built(L"outer.xml");
        ASSERT_NE(built.Root(), nullptr);
        EXPECT_EQ(built.Count(L"LabelUI"), 0) << "the include that goes too deep is skipped";
        built.Paint();
    }
    EXPECT_EQ(PastBuildWork(work, 4), "");
}

// A chain of distinct files, each including the next at its root level, is cut where the stack
// would run out: a short chain builds whole, a long one builds its first links and the window
// goes on.
TEST(HostileLayout, IncludeChainsAreBoundedByTheStack)
{
    const ScratchSkin skin;
    const auto chain = [&skin](const std::wstring& prefix, int links) {
        for (int i = 0; i < links; ++i) {
            const std::string next = i + 1 < links ? "<Include source=\"" + std::string(prefix.begin(), prefix.end()) +
                                                         std::to_string(i + 1) + ".xml\"/>"
                                                   : "";
            skin.WriteText(prefix + std::to_wstring(i) + L".xml", "<Window><Label/>" + next + "</Window>");
        }
        skin.WriteText(prefix + L".xml", Window("<Include source=\"" + std::string(prefix.begin(), prefix.end()) +
                                                "0.xml\"/>"));
    };
    chain(L"short", 12);
    chain(L"long", 2000);
    const WorkSince work;
    {
        Built built(L"short.xml");
        ASSERT_NE(built.Root(), nullptr);
        EXPECT_EQ(built.Count(L"LabelUI"), 12);
    }
    {
        Built built(L"long.xml");
        ASSERT_NE(built.Root(), nullptr);
        const int labels = built.Count(L"LabelUI");
        EXPECT_GT(labels, 12);
        EXPECT_LT(labels, 100);
        built.Paint();
    }
    EXPECT_EQ(PastBuildWork(work, 2), "");
}

// 1 MB markup texts, attribute lists and image descriptors are built, measured, painted and
// hovered in linear time: one long word, tags without closers, font tags that each ask for a
// new font, many escaped quotes.
TEST(HostileLayout, HugeValuesStayLinear)
{
    const ScratchSkin skin;
    const auto repeat = [](const std::string& piece) {
        std::string text;
        while (text.size() < 1000000)
            text += piece;
        return text;
    };
    const std::string texts[] = {
        repeat("&lt;b&gt;x&lt;a&gt;{a}{c #FF00FF}{x 4}&lt;i"), repeat("w"), repeat("{b "), repeat("{"),
        repeat("{b}"), repeat("{a x}w{/a}"), repeat("{f Arial 9 bold}{f Tahoma 11}{f Arial 13}"),
        repeat("{f 1}{i}{u}{p 3}"), repeat("{y -30}ab "), repeat("{x -900}ab{x 900}"), repeat("{b}{c #1}wd "),
        repeat("{p 2}{i}w{/p}")};
    int index = 0;
    for (const std::string& text : texts) {
        const std::wstring file = L"huge" + std::to_wstring(index++) + L".xml";
        skin.WriteText(file, Window("<Text showhtml=\"true\" height=\"100\" text=\"" + text + "\"/>"
                                    "<Label showhtml=\"true\" autocalcwidth=\"true\" height=\"30\" text=\"" +
                                    text.substr(0, 200000) + "\"/>"
                                    "<Text showhtml=\"true\" autocalcheight=\"true\" text=\"" +
                                    text.substr(0, 200000) + "\"/>"));
        const WorkSince work;
        const timing::HangGuard guard(kQuietHugeMs);
        Built built(file.c_str());
        ASSERT_NE(built.Root(), nullptr) << file;
        built.Paint();
        for (int x = 10; x < 390; x += 95)
            ::SendMessageW(built.Window().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 50));
        built.Paint();
        EXPECT_FALSE(guard.Hung("a megabyte of markup")) << file;
        EXPECT_EQ(PastBuildWork(work), "") << file;
    }

    // Attribute lists: a class default with a 1 MB text, and a 1 MB list of escaped quotes.
    std::string quotes;
    while (quotes.size() < 1000000)
        quotes += "&amp;quot;";
    skin.WriteText(L"lists.xml", "<Window><Default name=\"Label\" value=\"text=&quot;" + std::string(1000000, 'z') +
                                     "&quot;\"/><VerticalLayout><Label/><Control innerstyle=\"" + quotes +
                                     "\"/></VerticalLayout></Window>");
    {
        const WorkSince work;
        const timing::HangGuard guard(kQuietHugeMs);
        Built built(L"lists.xml");
        ASSERT_NE(built.Root(), nullptr);
        built.Paint();
        EXPECT_FALSE(guard.Hung("a megabyte of attribute list"));
        EXPECT_EQ(PastBuildWork(work), "");
    }

    std::string descriptor = "file='";
    descriptor.append(1000000, 'q');
    descriptor += "' corner='2,2,2,2'";
    skin.WriteText(L"bkimage.xml", Window("<Control bkimage=\"" + descriptor + "\"/>"));
    const WorkSince work;
    const timing::HangGuard guard(kQuietHugeMs);
    Built built(L"bkimage.xml");
    ASSERT_NE(built.Root(), nullptr);
    built.Paint();
    EXPECT_FALSE(guard.Hung("a megabyte image descriptor"));
    EXPECT_EQ(PastBuildWork(work), "");
}

// --- work out of proportion to the skin's size ---

namespace {

// Builds, lays out and paints the case at 100 % and 200 % (changing the DPI where it asks), tears
// it down, and holds each scale's whole run to a bound a multiplier could not meet.
void RunSkinCost(const skincost::SkinCase& c)
{
    const ScratchSkin skin;
    size_t bytes = 0;
    for (const skincost::SkinFile& file : c.files) {
        skin.WriteText(file.name, file.text);
        bytes += file.text.size();
    }
    for (int scale : {100, 200}) {
        const DebugLog log;
        const WorkSince work;
        {
            Built built(c.files.front().name.c_str(), scale);
            if (c.refused) {
                EXPECT_EQ(built.Root(), nullptr) << c.name << " at " << scale << " %";
                EXPECT_TRUE(log.Has(L"layout")) << c.name << ": one line names the refusal";
            } else {
                ASSERT_NE(built.Root(), nullptr) << c.name << " at " << scale << " %";
                // Whatever is built stays within what a window may build.
                EXPECT_LE(built.Count(L"LabelUI"), 40000) << c.name;
                built.Paint();
                // And no less than it is known to cost: each control it shows charged and placed,
                // each container but the root asked its size by the layout around it, each font
                // it holds, and a default of its own, made as the file was read.
                const Built::Shown shown = built.Visible();
                CPaintManagerUI& manager = built.Window().Manager();
                const auto fonts = static_cast<unsigned long long>(manager.GetFontCount());
                const bool ownDefault =
                    manager.GetDefaultFontInfo() != &CPaintManagerUI::GetSharedResources().defaultFont;
                EXPECT_GE(work.Of(work_count::kCharged), shown.controls * layout_cost::kControl) << c.name;
                EXPECT_GE(work.Of(work_count::kPlaced), shown.controls) << c.name;
                EXPECT_GE(work.Of(work_count::kMeasured), shown.containers > 0 ? shown.containers - 1 : 0) << c.name;
                EXPECT_GE(work.Of(work_count::kMeasured), shown.stacked) << c.name;
                EXPECT_GE(built.FontsMadeReading(), fonts + (ownDefault ? 1 : 0)) << c.name;
                if (c.then == skincost::Then::ChangeDpi) {
                    const WorkSince change;
                    built.Window().Manager().ApplyDpi(scale == 100 ? 192 : 96);
                    built.Paint();
                    built.Window().Manager().ApplyDpi(scale * 96 / 100);
                    // Every font is made again for each of the two scales.
                    EXPECT_GE(change.Of(work_count::kFontsMade), 2 * fonts) << c.name;
                }
            }
        }
        // What one window's budget buys, laid out a few times: a multiplier goes far past it.
        EXPECT_EQ(PastBuildWork(work, 1, bytes), "") << c.name << " at " << scale << " %";
    }
}

} // namespace

namespace skincost {
void PrintTo(const SkinCase& c, std::ostream* out)
{
    *out << c.name;
}
} // namespace skincost

// Each case is its own test, so a run can name the one that multiplies.
class SkinCost : public ::testing::TestWithParam<skincost::SkinCase> {};

std::string CaseName(const ::testing::TestParamInfo<skincost::SkinCase>& info)
{
    std::string name;
    for (char ch : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

TEST_P(SkinCost, BuildsOrIsRefusedInBoundedWork)
{
    RunSkinCost(GetParam());
}

// Styles, class defaults, includes and child layouts that name one another several times multiply
// their work: past one budget for the window and every file it pulls in, the layout is refused
// as a whole (child layouts past it stay empty).
INSTANTIATE_TEST_SUITE_P(FanOut, SkinCost, ::testing::ValuesIn(skincost::FanOutCases()), CaseName);

// Many fonts, styles, defaults and option groups, and list headers nested deep, cost work in
// proportion to their number at a DPI change, a layout and a teardown.
INSTANTIATE_TEST_SUITE_P(Repetition, SkinCost, ::testing::ValuesIn(skincost::RepetitionCases()), CaseName);

// The costliest skin of each class that is still built builds, draws and goes in bounded time.
INSTANTIATE_TEST_SUITE_P(CostliestAccepted, SkinCost, ::testing::ValuesIn(skincost::CostliestAccepted()), CaseName);

// A page removed while a search still lists its controls is torn down, queued or at once, in
// one walk of the manager's lists, not one walk per control; that walk passes every control the
// search listed.
TEST(SkinCostTeardown, ARemovedPageIsForgottenInOneWalk)
{
    const ScratchSkin skin;
    const skincost::SkinCase page = skincost::IncludeFanOut(2000, 14);
    for (const skincost::SkinFile& file : page.files)
        skin.WriteText(file.name, file.text);
    for (bool delayed : {true, false}) {
        std::unique_ptr<WorkSince> work;
        int listed = 0;
        {
            Built built(page.files.front().name.c_str());
            ASSERT_NE(built.Root(), nullptr);
            auto* root = static_cast<CContainerUI*>(built.Root()->GetInterface(L"Container"));
            ASSERT_NE(root, nullptr);
            listed = built.Count(L"LabelUI");
            ASSERT_GT(listed, 20000);
            root->SetDelayedDestroy(delayed);
            work = std::make_unique<WorkSince>();
            root->RemoveAll();
        } // a queued page goes with its window
        EXPECT_LE(work->Of(ZvUI::work_count::kListSteps), 200000u) << (delayed ? "queued" : "at once");
        EXPECT_GE(work->Of(ZvUI::work_count::kListSteps), static_cast<unsigned long long>(listed))
            << (delayed ? "queued" : "at once");
    }
}

// A style applied by hand after the build brings a budget of its own.
TEST(SkinCostByHand, AStyleAppliedLaterIsBounded)
{
    const ScratchSkin skin;
    std::string text = skincost::StyleFanOut(4, 15, false).files.front().text;
    const std::string styled = "<Label style=\"s15\"/>";
    text.replace(text.find(styled), styled.size(), "<Label/>");
    skin.WriteText(L"main.xml", text);
    Built built(L"main.xml");
    ASSERT_NE(built.Root(), nullptr) << "styles that nothing takes cost nothing";
    auto* label = static_cast<CControlUI*>(built.Window().Manager().FindSubControlsByClass(built.Root(), L"LabelUI")->GetAt(0));
    ASSERT_NE(label, nullptr);
    const DebugLog log;
    const WorkSince work;
    label->SetAttribute(L"style", L"s15");
    EXPECT_EQ(PastBuildWork(work), "");
    EXPECT_TRUE(log.Has(L"attribute list"));
}
