// Rich edit sizes: finding the text's size runs, keeping them at 100 % and setting them again at a
// new scale, run by run or through one RTF round trip.
#include "richedit/RichEditSizes.h"

#include <tom.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <set>

#include "richedit/RichEditUI.h"
#include "richedit/TxtWinHost.h"

namespace ZvUI {

namespace {

constexpr LONG kHalfPoint = 10;

// mingw's headers declare it but no library defines it.
constexpr GUID kIIDTextDocument = {0x8CC497C0, 0xA1DF, 0x11CE, {0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE, 0x5D}};

// Formats the program changes behind the user's back: no change notices, the selection kept, and
// nothing for the user's next undo to take back (the text services record a format change like
// typing unless their undo is suspended).
class QuietFormatChange {
public:
    explicit QuietFormatChange(CRichEditUI& edit)
        : m_edit(edit), m_bHadHistory(edit.CanUndo() || edit.CanRedo())
    {
        m_mask = edit.GetEventMask();
        edit.SetEventMask(m_mask & ~static_cast<DWORD>(ENM_CHANGE | ENM_SELCHANGE));
        edit.GetSel(m_sel);
        // Putting the selection back scrolls to it: the view is put back on the text it showed.
        LRESULT first = 0;
        edit.TxSendMessage(EM_GETFIRSTVISIBLELINE, 0, 0, &first);
        m_firstShown = edit.LineIndex(static_cast<int>(first));
        edit.TxSendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&m_scroll), nullptr);
        ITextServices* services = edit.GetTextHost() != nullptr ? edit.GetTextHost()->GetTextServices() : nullptr;
        if (services != nullptr &&
            FAILED(services->QueryInterface(kIIDTextDocument, reinterpret_cast<void**>(&m_pDocument))))
            m_pDocument = nullptr;
        if (m_pDocument != nullptr) {
            long count = 0;
            m_pDocument->Undo(tomSuspend, &count);
        }
    }
    QuietFormatChange(const QuietFormatChange&) = delete;
    QuietFormatChange& operator=(const QuietFormatChange&) = delete;
    ~QuietFormatChange()
    {
        m_edit.SetSel(m_sel);
        KeepView();
        if (m_pDocument != nullptr) {
            long count = 0;
            m_pDocument->Undo(tomResume, &count);
            m_pDocument->Release();
        }
        // Where suspending is not offered, an empty history at least stays empty; a redo that
        // waits is history too, and emptying would drop it.
        if (!m_bHadHistory)
            m_edit.EmptyUndoBuffer();
        m_edit.SetEventMask(m_mask);
    }

private:
    void KeepView() const
    {
        const CTxtWinHost* host = m_edit.GetTextHost();
        if (host == nullptr || m_firstShown < 0)
            return;
        POINT now = {0, 0};
        m_edit.TxSendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&now), nullptr);
        const POINT at = m_edit.GetCharPos(m_firstShown);
        POINT to = {m_scroll.x, std::max<LONG>(now.y + at.y - host->GetClientRect().top, 0)};
        m_edit.TxSendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&to), nullptr);
    }

    CRichEditUI& m_edit;
    bool m_bHadHistory;
    DWORD m_mask = 0;
    CHARRANGE m_sel = {0, 0};
    // The first character in view, and where the view was.
    LONG m_firstShown = -1;
    POINT m_scroll = {0, 0};
    ITextDocument* m_pDocument = nullptr;
};

// --- finding the runs ---

// Characters [start, end) share one size.
struct SizeRun {
    LONG start;
    LONG end;
    LONG height;
};

// The size of [start, end) when all of it has one.
bool UniformSize(CRichEditUI& edit, LONG start, LONG end, LONG& height)
{
    edit.SetSel(start, end);
    CHARFORMAT2W format = {};
    if ((edit.GetSelectionCharFormat(format) & CFM_SIZE) == 0)
        return false;
    height = format.yHeight;
    return true;
}

// Every stretch of one size, found by doubling steps and then halving them, so a long text of few
// sizes costs few messages.
std::vector<SizeRun> ReadSizeRuns(CRichEditUI& edit)
{
    std::vector<SizeRun> runs;
    // The whole text with its final paragraph mark, which sizes an empty last line; never more
    // than the text's length says, whatever the selection answers.
    CHARRANGE all = {0, -1};
    edit.SetSel(all);
    edit.GetSel(all);
    all.cpMax = std::min<LONG>(all.cpMax, edit.GetTextLength(GTL_DEFAULT) + 1);
    for (LONG pos = 0; pos < all.cpMax;) {
        CHARFORMAT2W format = {};
        edit.SetSel(pos, pos + 1);
        edit.GetSelectionCharFormat(format);
        const LONG height = format.yHeight;
        LONG good = pos + 1;
        LONG bad = -1;
        for (LONG step = 1; good < all.cpMax; step *= 2) {
            const LONG probe = std::min(all.cpMax, good + step);
            LONG probed = 0;
            if (!UniformSize(edit, pos, probe, probed) || probed != height) {
                bad = probe;
                break;
            }
            good = probe;
        }
        while (bad > good + 1) {
            const LONG mid = good + (bad - good) / 2;
            LONG probed = 0;
            if (UniformSize(edit, pos, mid, probed) && probed == height)
                good = mid;
            else
                bad = mid;
        }
        runs.push_back(SizeRun{pos, good, height});
        pos = good;
    }
    return runs;
}

// --- RTF out and in ---

DWORD CALLBACK AppendRtf(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
{
    auto* rtf = reinterpret_cast<std::string*>(cookie);
    rtf->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::max(0L, count)));
    *done = count;
    return 0;
}

struct RtfReader {
    const std::string* rtf;
    size_t offset;
};

DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
{
    auto* reader = reinterpret_cast<RtfReader*>(cookie);
    const size_t n = std::min(static_cast<size_t>(std::max(0L, count)), reader->rtf->size() - reader->offset);
    std::memcpy(buffer, reader->rtf->data() + reader->offset, n);
    reader->offset += n;
    *done = static_cast<LONG>(n);
    return 0;
}

// The text without its final paragraph mark as RTF, or empty when the services refuse it.
std::string TextAsRtf(CRichEditUI& edit, LONG length)
{
    std::string rtf;
    edit.SetSel(0, length);
    EDITSTREAM out = {reinterpret_cast<DWORD_PTR>(&rtf), 0, AppendRtf};
    if (edit.StreamOut(SF_RTF | SFF_SELECTION, out) <= 0 || out.dwError != 0)
        rtf.clear();
    return rtf;
}

// Calls visit(start, end, value) for each \fsN control word of rtf, [start, end) its whole span.
template <class Visit>
void ForEachRtfSize(const std::string& rtf, Visit visit)
{
    size_t i = 0;
    while (i < rtf.size()) {
        if (rtf[i] != '\\') {
            ++i;
            continue;
        }
        const size_t word = i + 1;
        size_t end = word;
        while (end < rtf.size() && isalpha(static_cast<unsigned char>(rtf[end])))
            ++end;
        if (end == word) {
            // A control symbol: "\\", "\{", "\'hh" and the like.
            i += word < rtf.size() && rtf[word] == '\'' ? 4 : 2;
            continue;
        }
        size_t digits = end;
        if (digits < rtf.size() && rtf[digits] == '-')
            ++digits;
        size_t number = digits;
        // A parameter of at most nine digits: no overflow, and no more than RTF allows.
        while (number < rtf.size() && isdigit(static_cast<unsigned char>(rtf[number])) && number - digits < 9)
            ++number;
        const long value = number > digits ? std::stol(rtf.substr(end, number - end)) : 0;
        if (number > digits && rtf.compare(word, end - word, "fs") == 0)
            visit(i, number, value);
        i = number;
        if (rtf.compare(word, end - word, "bin") == 0 && value > 0) {
            // Binary data follows its delimiting space.
            i += std::min(static_cast<size_t>(value) + 1, rtf.size() - i);
        }
    }
}

// 100 % values compared exactly: a.height / a.scale against b.height / b.scale.
LONGLONG Compare(const KeptSize& a, const KeptSize& b)
{
    return static_cast<LONGLONG>(a.height) * b.scale - static_cast<LONGLONG>(b.height) * a.scale;
}

KeptSize Seen(LONG height, int scale)
{
    return KeptSize{std::clamp<LONG>(height, 1, CRichEditSizes::kMaxHeight), std::max(1, scale)};
}

} // namespace

// --- the arithmetic ---

LONG CRichEditSizes::SizeAt(const KeptSize& kept, int scale, LONG quantum)
{
    const LONG largest = kMaxHeight / quantum * quantum;
    const LONG exact = ::MulDiv(std::max<LONG>(kept.height, 0), std::max(scale, 1), std::max(kept.scale, 1));
    if (exact < 0)
        return largest;
    return std::clamp<LONG>((exact + quantum / 2) / quantum * quantum, quantum, largest);
}

std::vector<LONG> CRichEditSizes::Place(const std::vector<KeptSize>& kept, int scale, LONG quantum)
{
    // Groups of one size at 100 %, in its order.
    std::vector<size_t> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Compare(kept[a], kept[b]) < 0; });
    std::vector<std::vector<size_t>> groups;
    for (size_t index : order) {
        if (groups.empty() || Compare(kept[groups.back().front()], kept[index]) != 0)
            groups.emplace_back();
        groups.back().push_back(index);
    }
    // Sizes seen at this scale choose first: they come back as they were seen.
    const auto seenHere = [&](const std::vector<size_t>& group) {
        return std::any_of(group.begin(), group.end(), [&](size_t i) { return kept[i].scale == scale; });
    };
    std::stable_partition(groups.begin(), groups.end(), seenHere);

    const LONG largest = kMaxHeight / quantum * quantum;
    std::set<LONG> taken;
    std::vector<LONG> sizes(kept.size(), 0);
    for (const std::vector<size_t>& group : groups) {
        const LONG ideal = SizeAt(kept[group.front()], scale, quantum);
        LONG size = ideal;
        // The nearest free size, above first; every size taken means one shared.
        for (LONG step = 0; step <= largest; step += quantum) {
            if (ideal + step <= largest && taken.count(ideal + step) == 0) {
                size = ideal + step;
                break;
            }
            if (ideal - step >= quantum && taken.count(ideal - step) == 0) {
                size = ideal - step;
                break;
            }
        }
        taken.insert(size);
        for (size_t index : group)
            sizes[index] = size;
    }
    return sizes;
}

// --- the RTF ---

std::vector<long> CRichEditSizes::RtfSizes(const std::string& rtf)
{
    std::vector<long> sizes;
    ForEachRtfSize(rtf, [&](size_t, size_t, long value) { sizes.push_back(value); });
    return sizes;
}

std::string CRichEditSizes::RewriteRtfSizes(const std::string& rtf, const std::map<long, long>& halfPoints)
{
    std::string out;
    out.reserve(rtf.size() + rtf.size() / 16);
    size_t copied = 0;
    ForEachRtfSize(rtf, [&](size_t start, size_t end, long value) {
        const auto it = halfPoints.find(value);
        if (it == halfPoints.end())
            return;
        out.append(rtf, copied, start - copied);
        out += "\\fs" + std::to_string(it->second);
        copied = end;
    });
    out.append(rtf, copied, std::string::npos);
    return out;
}

// --- the text's sizes ---

KeptSize CRichEditSizes::KeptForHeight(LONG height, int scale) const
{
    for (const Shown& shown : m_shown) {
        if (shown.height == height)
            return shown.kept;
    }
    return Seen(height, scale);
}

KeptSize CRichEditSizes::KeptForHalfPoints(long halfPoints, int scale, LONG defaultHeight) const
{
    for (const Shown& shown : m_shown) {
        if (shown.height / kHalfPoint == halfPoints)
            return shown.kept;
    }
    // Text typed since in the default format, which need not be a whole half point.
    if (defaultHeight / kHalfPoint == halfPoints)
        return Seen(defaultHeight, scale);
    return Seen(halfPoints * kHalfPoint, scale);
}

void CRichEditSizes::ApplyFont(CRichEditUI& edit, HFONT font, int oldScale, int newScale)
{
    CTxtWinHost* host = edit.GetTextHost();
    if (host == nullptr)
        return;
    if (!edit.IsRich()) {
        host->SetFont(font);
        // Wine's text services ignore a default-format change for the text they hold already, so a
        // DPI change left plain text at the old size. Plain text has one format throughout: it
        // takes the new one whole, without a change notice (the text is the same).
        const QuietFormatChange quiet(edit);
        CHARFORMAT2W format = host->GetCharFormat();
        edit.TxSendMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), nullptr);
        return;
    }
    if (oldScale <= 0 || newScale <= 0 || oldScale == newScale) {
        host->SetFont(font);
        return;
    }
    // Each run keeps its own size: read them before the host's new default reaches any of them.
    const QuietFormatChange quiet(edit);
    const LONG oldDefault = host->GetCharFormat().yHeight;
    const LONG length = edit.GetTextLength(GTL_DEFAULT);
    const std::string rtf = TextAsRtf(edit, length);
    if (RtfSizes(rtf).size() > kRunsSetOneByOne &&
        RescaleThroughRtf(edit, font, rtf, length, oldScale, newScale, oldDefault))
        return;
    RescaleRuns(edit, font, oldScale, newScale);
}

void CRichEditSizes::RescaleRuns(CRichEditUI& edit, HFONT font, int oldScale, int newScale)
{
    const std::vector<SizeRun> runs = ReadSizeRuns(edit);
    edit.GetTextHost()->SetFont(font);
    std::vector<KeptSize> kept;
    kept.reserve(runs.size());
    for (const SizeRun& run : runs)
        kept.push_back(KeptForHeight(run.height, oldScale));
    const std::vector<LONG> sizes = Place(kept, newScale, 1);
    std::vector<Shown> shown;
    for (size_t i = 0; i < runs.size(); ++i) {
        CHARFORMAT2W format = {};
        // The size alone: face, weight, colour and effects stay as the run has them.
        format.dwMask = CFM_SIZE;
        format.yHeight = sizes[i];
        edit.SetSel(runs[i].start, runs[i].end);
        edit.SetSelectionCharFormat(format);
        if (std::none_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.height == sizes[i]; }))
            shown.push_back(Shown{sizes[i], kept[i]});
    }
    m_shown = std::move(shown);
}

// Every size set in one pass: out as RTF, in again over the same text, so the services shape and
// wrap the text once, where a size set run by run (by EM_SETCHARFORMAT or the text object model)
// shapes and wraps the whole paragraph each time, seconds for a few thousand runs. RTF holds sizes
// in half points, and its writer cuts twips to them. False when a step fails.
bool CRichEditSizes::RescaleThroughRtf(CRichEditUI& edit, HFONT font, const std::string& rtf, LONG length,
                                       int oldScale, int newScale, LONG oldDefault)
{
    std::vector<long> halfPoints = RtfSizes(rtf);
    std::sort(halfPoints.begin(), halfPoints.end());
    halfPoints.erase(std::unique(halfPoints.begin(), halfPoints.end()), halfPoints.end());
    std::vector<KeptSize> kept;
    kept.reserve(halfPoints.size() + 1);
    for (long size : halfPoints)
        kept.push_back(KeptForHalfPoints(size, oldScale, oldDefault));
    // The final paragraph mark, outside the RTF, sizes an empty last line.
    CHARFORMAT2W mark = {};
    edit.SetSel(length, length + 1);
    const bool markSized = (edit.GetSelectionCharFormat(mark) & CFM_SIZE) != 0;
    if (markSized)
        kept.push_back(KeptForHeight(mark.yHeight, oldScale));
    const std::vector<LONG> sizes = Place(kept, newScale, kHalfPoint);

    std::map<long, long> rewrite;
    for (size_t i = 0; i < halfPoints.size(); ++i)
        rewrite[halfPoints[i]] = sizes[i] / kHalfPoint;
    const std::string scaled = RewriteRtfSizes(rtf, rewrite);
    edit.GetTextHost()->SetFont(font);
    RtfReader reader = {&scaled, 0};
    EDITSTREAM in = {reinterpret_cast<DWORD_PTR>(&reader), 0, ReadRtf};
    edit.SetSel(0, length);
    if (edit.StreamIn(SF_RTF | SFF_SELECTION, in) <= 0 || in.dwError != 0)
        return false;
    if (markSized) {
        CHARFORMAT2W format = {};
        format.dwMask = CFM_SIZE;
        format.yHeight = sizes.back();
        edit.SetSel(length, length + 1);
        edit.SetSelectionCharFormat(format);
    }
    std::vector<Shown> shown;
    for (size_t i = 0; i < kept.size(); ++i)
        shown.push_back(Shown{sizes[i], kept[i]});
    m_shown = std::move(shown);
    return true;
}

} // namespace ZvUI
