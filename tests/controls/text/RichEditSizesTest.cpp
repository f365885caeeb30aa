// Rich edit sizes: every run's font size through DPI changes there and back, run by run and in
// one RTF pass; text typed or pasted between changes; the arithmetic that places the sizes and the
// RTF sizes read and rewritten.
#include "richedit/RichEditSizes.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "RichEditTestSupport.h"
#include "richedit/RichEditUI.h"
#include "richedit/TxtWinHost.h"
#include "utils/UIWorkCounts.h"

using texttest::FormatOf;
using texttest::StreamRtf;
using texttest::Watchdog;
using ZvUI::CRichEditSizes;
using ZvUI::CRichEditUI;
using ZvUI::KeptSize;
namespace work_count = ZvUI::work_count;

namespace {

class RichEditSizes : public texttest::RichEditFixture {
protected:
    // Words "w0 ", "w1 ", ... of the given sizes (half points) in turn; the start of each word and,
    // last, the end of the text.
    std::vector<long> FillRuns(CRichEditUI* edit, int runs, const std::vector<int>& halfPoints, int flags = 0)
    {
        std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 ";
        std::vector<long> starts;
        long at = 0;
        if (flags & SFF_SELECTION)
            edit->GetSel(at, at);
        for (int i = 0; i < runs; ++i) {
            const std::string word = "w" + std::to_string(i) + " ";
            rtf += "\\fs" + std::to_string(halfPoints[i % halfPoints.size()]) + " " + word;
            starts.push_back(at);
            at += static_cast<long>(word.size());
        }
        starts.push_back(at);
        EXPECT_GT(StreamRtf(edit, rtf + "}", flags), 0);
        return starts;
    }
    void Scale(int dpi)
    {
        m_host->pm.ApplyDpi(dpi);
        m_host->Settle();
    }
    LONG Height(CRichEditUI* edit, long start, long end)
    {
        const CHARFORMAT2W format = FormatOf(edit, start, end);
        return (format.dwMask & CFM_SIZE) != 0 ? format.yHeight : -1;
    }
};

std::wstring Str(const ZvUI::CUIString& s)
{
    return s.GetData();
}

// Twips to the nearest half point, as RTF holds a size.
LONG NearestHalfPoint(LONG twips)
{
    return (twips + 5) / 10 * 10;
}

} // namespace

// --- trips through scales ---

TEST_F(RichEditSizes, TripsThroughScalesGiveEveryRunItsSizeBack)
{
    // 9, 10.5, 12 and 14 pt; ten runs are set one by one, two hundred in one RTF pass.
    const std::vector<int> halfPoints = {18, 21, 24, 28};
    struct Row {
        int runs;
        std::vector<int> dpis;
    };
    const Row rows[] = {
        {10, {120, 144, 96}},
        {10, {144, 192, 96}},
        {200, {120, 144, 96}},
        {200, {144, 192, 96}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.runs) + " runs through " + std::to_string(row.dpis[0]) + " and " +
                     std::to_string(row.dpis[1]) + " dpi");
        CRichEditUI* edit = AddEdit({}, RECT{10, 10, 400, 280});
        const std::vector<long> starts = FillRuns(edit, row.runs, halfPoints);
        // The final paragraph mark, which sizes an empty last line, at 10.5 pt.
        const long mark = starts.back();
        edit->SetSel(mark, mark + 1);
        CHARFORMAT2W format = {};
        format.dwMask = CFM_SIZE;
        format.yHeight = 210;
        ASSERT_TRUE(edit->SetSelectionCharFormat(format));
        for (int trip = 0; trip < 6; ++trip) {
            for (const int dpi : row.dpis) {
                Scale(dpi);
                const int scale = dpi * 100 / 96;
                int wrong = 0;
                std::string first;
                for (int i = 0; i < row.runs; ++i) {
                    const int size = halfPoints[i % halfPoints.size()];
                    const LONG height = Height(edit, starts[i], starts[i + 1]);
                    // Exact at 100 %; elsewhere within the half point RTF rounds to.
                    const bool right = scale == 100 ? height == size * 10 : std::abs(height * 100 - size * 10 * scale) <= 500;
                    if (!right && wrong++ == 0)
                        first = "run " + std::to_string(i) + " of " + std::to_string(size * 10) + " twips reads " +
                                std::to_string(height) + " at " + std::to_string(scale) + " %";
                }
                EXPECT_EQ(wrong, 0) << "trip " << trip << ": " << first;
            }
            EXPECT_EQ(Height(edit, mark, mark + 1), 210) << "the final mark, trip " << trip;
        }
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEditSizes, TextTypedOrPastedBetweenChangesKeepsItsSize)
{
    for (const int runs : {10, 200}) {
        SCOPED_TRACE(std::to_string(runs) + " runs");
        CRichEditUI* edit = AddEdit({}, RECT{10, 10, 400, 280});
        const std::vector<long> starts = FillRuns(edit, runs, {18, 21, 24, 28});
        Scale(120);
        // At 125 %: typed into the middle of a 10.5 pt run, and 13.5 pt pasted as RTF into the next.
        m_host->pm.SetFocus(edit);
        edit->SetSel(starts[1] + 1, starts[1] + 1);
        Type(L"ab");
        const long typed = starts[1] + 1;
        const long pasted = starts[2] + 3;
        edit->SetSel(pasted, pasted);
        ASSERT_GT(StreamRtf(edit, "{\\rtf1\\ansi \\fs27 pp}", SFF_SELECTION), 0);
        ASSERT_EQ(Str(edit->GetTextRange(typed, typed + 2)), L"ab");
        ASSERT_EQ(Str(edit->GetTextRange(pasted, pasted + 2)), L"pp");
        const LONG typedAt125 = Height(edit, typed, typed + 2);
        EXPECT_EQ(typedAt125, Height(edit, starts[1], typed)) << "typed in its run's size";
        for (int trip = 0; trip < 3; ++trip) {
            Scale(144);
            Scale(96);
            EXPECT_EQ(Height(edit, typed, typed + 2), 210) << "the run's size at 100 %, trip " << trip;
            EXPECT_NEAR(Height(edit, pasted, pasted + 2), 270 * 100 / 125, 5) << "trip " << trip;
            EXPECT_EQ(Height(edit, starts[0], starts[1]), 180);
            Scale(120);
            EXPECT_EQ(Height(edit, typed, typed + 2), typedAt125) << "trip " << trip;
            EXPECT_EQ(Height(edit, pasted, pasted + 2), 270) << "as it was pasted, trip " << trip;
        }
        Scale(96);
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

TEST_F(RichEditSizes, TextGivenAtAScaleComesBackThere)
{
    for (const int runs : {0, 200}) {
        SCOPED_TRACE(std::to_string(runs) + " runs after it");
        // A window that starts at 150 %: the skin's text takes the default format there, which
        // need not be a whole half point.
        Scale(144);
        CRichEditUI* edit = AddEdit({{L"text", L"abc"}}, RECT{10, 10, 400, 280});
        const LONG given = Height(edit, 0, 3);
        ASSERT_EQ(given, edit->GetTextHost()->GetCharFormat().yHeight) << "the default format at 150 %";
        if (runs > 0) {
            edit->SetSel(-1, -1);
            FillRuns(edit, runs, {18, 21, 24, 28}, SFF_SELECTION);
        }
        for (int trip = 0; trip < 3; ++trip) {
            // Scaled from the size as typed, not from the whole half points RTF wrote of it.
            Scale(192);
            const LONG at200 = ::MulDiv(given, 200, 150);
            EXPECT_EQ(Height(edit, 0, 3), runs > 0 ? NearestHalfPoint(at200) : at200) << "trip " << trip;
            Scale(96);
            Scale(144);
            if (runs == 0)
                EXPECT_EQ(Height(edit, 0, 3), given) << "trip " << trip;
            else
                EXPECT_EQ(Height(edit, 0, 3), NearestHalfPoint(given)) << "trip " << trip;
        }
        Scale(96);
        m_host->root->Remove(edit);
        m_host->Settle();
    }
}

// --- what a DPI change leaves alone ---

TEST_F(RichEditSizes, PlainTextTakesTheRescaledFontOnADpiChange)
{
    CRichEditUI* edit = AddEdit({{L"rich", L"false"}});
    ASSERT_NE(edit->GetTextHost(), nullptr);
    edit->SetText(L"Velmora 安装\rsecond line");
    edit->EmptyUndoBuffer();
    const auto heightOfText = [&] {
        edit->SetSelAll();
        CHARFORMAT2W format = {};
        format.cbSize = sizeof(format);
        edit->GetSelectionCharFormat(format);
        edit->SetSelNone();
        return format.yHeight;
    };
    const LONG before = heightOfText();
    m_host->log.Clear();
    m_host->pm.ApplyDpi(192);
    m_host->Settle();
    EXPECT_EQ(heightOfText(), 2 * before) << "the text keeps the size of the old scale";
    EXPECT_EQ(m_host->log.Count(L"textchanged", edit), 0);
    EXPECT_FALSE(edit->CanUndo()) << "a DPI change is nothing to undo";
}

TEST_F(RichEditSizes, RichTextKeepsItsRunsThroughADpiChange)
{
    CRichEditUI* edit = AddEdit();
    ASSERT_TRUE(edit->IsRich());
    edit->SetText(L"Velmora text");
    // "Velmora" bold, red and 14 pt; " text" in the default format.
    edit->SetSel(0, 7);
    CHARFORMAT2W strong = {};
    strong.cbSize = sizeof(strong);
    strong.dwMask = CFM_BOLD | CFM_COLOR | CFM_SIZE;
    strong.dwEffects = CFE_BOLD;
    strong.crTextColor = RGB(200, 0, 0);
    strong.yHeight = 280;
    ASSERT_TRUE(edit->SetSelectionCharFormat(strong));
    edit->SetSel(2, 5);
    edit->EmptyUndoBuffer();
    const LONG plainBefore = FormatOf(edit, 8, 12).yHeight;
    m_host->log.Clear();

    m_host->pm.ApplyDpi(192);
    m_host->Settle();
    const CHARFORMAT2W word = FormatOf(edit, 0, 7);
    EXPECT_NE(word.dwMask & CFM_SIZE, 0u) << "one size over the run";
    EXPECT_EQ(word.yHeight, 560);
    EXPECT_NE(word.dwEffects & CFE_BOLD, 0u);
    EXPECT_EQ(word.crTextColor, RGB(200, 0, 0));
    const CHARFORMAT2W rest = FormatOf(edit, 8, 12);
    EXPECT_EQ(rest.yHeight, 2 * plainBefore);
    EXPECT_EQ(rest.dwEffects & CFE_BOLD, 0u);
    EXPECT_EQ(rest.yHeight, edit->GetTextHost()->GetCharFormat().yHeight) << "as the host's default";
    long start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(Str(edit->GetText()), L"Velmora text");
    EXPECT_EQ(m_host->log.Count(L"textchanged", edit), 0);
    EXPECT_FALSE(edit->CanUndo()) << "a DPI change is nothing to undo";

    // Back to 100 %: the sizes come back exactly.
    m_host->pm.ApplyDpi(96);
    m_host->Settle();
    EXPECT_EQ(FormatOf(edit, 0, 7).yHeight, 280);
    EXPECT_EQ(FormatOf(edit, 8, 12).yHeight, plainBefore);
}

TEST_F(RichEditSizes, UndoAfterADpiChangeTakesBackTheTypingNotTheScale)
{
    CRichEditUI* edit = AddEdit();
    Focus(edit);
    Type(L"abc");
    ASSERT_TRUE(edit->CanUndo());
    const LONG before = FormatOf(edit, 0, 3).yHeight;
    m_host->pm.ApplyDpi(192);
    m_host->Settle();
    EXPECT_EQ(FormatOf(edit, 0, 3).yHeight, 2 * before);
    EXPECT_TRUE(edit->Undo());
    EXPECT_EQ(Str(edit->GetText()), L"") << "the typing goes";
    Type(L"d");
    EXPECT_EQ(FormatOf(edit, 0, 1).yHeight, 2 * before) << "the scale stays";
}

TEST_F(RichEditSizes, ARedoWaitingThroughADpiChangeStillComesBack)
{
    CRichEditUI* edit = AddEdit();
    Focus(edit);
    Type(L"abc");
    ASSERT_TRUE(edit->Undo());
    ASSERT_EQ(Str(edit->GetText()), L"");
    ASSERT_TRUE(edit->CanRedo());
    m_host->pm.ApplyDpi(192);
    m_host->Settle();
    EXPECT_TRUE(edit->CanRedo());
    EXPECT_TRUE(edit->Redo());
    EXPECT_EQ(Str(edit->GetText()), L"abc");
}

// Through RTF in one pass the change asks the text services a few dozen things; run by run it
// asks a few for every run, and each shapes and wraps the whole paragraph again (44 ms a run
// under Wine, three minutes in all).
TEST_F(RichEditSizes, FourThousandSizeRunsRescaleInOnePass)
{
    const Watchdog watchdog("a DPI change over 4,000 size runs");
    CRichEditUI* edit = AddEdit({}, RECT{10, 10, 400, 280});
    // Words of 10 and 14 points in turn: 4,000 runs of one size each.
    const std::vector<long> starts = FillRuns(edit, 4000, {20, 28});
    ASSERT_EQ(FormatOf(edit, starts[0], starts[1]).yHeight, 200);
    ASSERT_EQ(FormatOf(edit, starts[3999], starts[4000]).yHeight, 280);
    m_host->Settle();

    const unsigned long long calls = work_count::Read(work_count::kTextCalls);
    ::SendMessageW(m_host->Get(), WM_DPICHANGED, MAKEWPARAM(192, 192), 0);
    m_host->Settle();
    EXPECT_LT(work_count::Read(work_count::kTextCalls) - calls, 1000u) << "calls for 4,000 runs";
    // At least the pass itself: the text streamed out as RTF and in again.
    EXPECT_GE(work_count::Read(work_count::kTextCalls) - calls, 2u) << "the text out and in";
    for (const int run : {0, 1, 2, 1999, 2000, 3998, 3999})
        EXPECT_EQ(FormatOf(edit, starts[run], starts[run + 1]).yHeight, run % 2 == 0 ? 400 : 560) << "run " << run;
    ::SendMessageW(m_host->Get(), WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
    m_host->Settle();
    for (const int run : {0, 1, 3999})
        EXPECT_EQ(FormatOf(edit, starts[run], starts[run + 1]).yHeight, run % 2 == 0 ? 200 : 280) << "run " << run;
}

// --- placing sizes ---

TEST(RichEditSizePlacement, SizesAtAScaleKeepApartWhatDiffersAtOneHundredPercent)
{
    struct Row {
        const char* what;
        std::vector<KeptSize> kept;
        int scale;
        LONG quantum;
        std::vector<LONG> sizes;
    };
    const Row rows[] = {
        {"scaled and rounded once", {{180, 100}, {210, 100}}, 125, 1, {225, 263}},
        {"to half points", {{180, 100}, {210, 100}}, 125, 10, {230, 260}},
        {"one size at 100 %, from three scales", {{180, 100}, {225, 125}, {270, 150}}, 200, 10, {360, 360, 360}},
        {"two sizes that round to one half point", {{180, 100}, {183, 100}}, 125, 10, {230, 240}},
        {"two sizes that round to one twip below 100 %", {{182, 100}, {183, 100}}, 75, 1, {137, 138}},
        {"a size seen at this scale keeps it", {{175, 100}, {263, 150}}, 150, 1, {264, 263}},
        {"held to what the services take", {{30000, 100}, {1, 100}}, 200, 10, {32760, 10}},
        {"a product past a LONG", {{LONG_MAX, 1}}, 1000, 1, {32760}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CRichEditSizes::Place(row.kept, row.scale, row.quantum), row.sizes);
    }
}

// --- RTF sizes ---

TEST(RichEditRtfSizes, OnlySizeControlWordsAreFound)
{
    struct Row {
        const char* rtf;
        std::vector<long> sizes;
    };
    const Row rows[] = {
        {"{\\rtf1\\f0\\fs24 a\\fs20 b}", {24, 20}},
        {"text \\\\fs24 after an escaped backslash", {}},
        {"\\'5cfs24 after a backslash written in hexadecimal", {}},
        {"{\\bin6 \\fs24 }\\fs30 binary data passed over", {30}},
        {"\\fs-4 \\fs \\fsx \\fsoo12 \\fs1234567890", {-4, 123456789}},
        {"ends in a half control word \\'", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rtf);
        EXPECT_EQ(CRichEditSizes::RtfSizes(row.rtf), row.sizes);
    }
}

TEST(RichEditRtfSizes, RewritingChangesOnlyTheSizesItMaps)
{
    const std::string rtf = "{\\rtf1\\fs24 a\\fs20\\b b \\\\fs24 {\\bin5 \\fs24}\\fs24}";
    EXPECT_EQ(CRichEditSizes::RewriteRtfSizes(rtf, {{24, 31}}),
              "{\\rtf1\\fs31 a\\fs20\\b b \\\\fs24 {\\bin5 \\fs24}\\fs31}");
    EXPECT_EQ(CRichEditSizes::RewriteRtfSizes(rtf, {}), rtf);
}
