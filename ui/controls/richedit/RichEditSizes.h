#pragma once
// The font sizes of a rich edit's text, kept at 100 % so that DPI changes there and back give them back exactly.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace ZvUI {

class CRichEditUI;

// A size (in twips) as it was first seen, and the DPI scale (in percent) it was seen at: its size
// at 100 % without a rounding.
struct KeptSize {
    LONG height = 0;
    int scale = 100;
};

class CRichEditSizes {
public:
    // The largest size the text services take (1638 pt).
    static constexpr LONG kMaxHeight = 32760;
    // Sizes up to this many RTF size changes are set run by run, in twips; more go out as RTF and
    // in again in one pass, in half points.
    static constexpr size_t kRunsSetOneByOne = 64;

    // The text takes a new font or scale: plain text takes the font's size throughout; each run of
    // rich text keeps its own size, scaled from its size at 100 %. Nothing reaches the user's undo
    // history or the change notices.
    void ApplyFont(CRichEditUI& edit, HFONT font, int oldScale, int newScale);

    // --- the arithmetic and the RTF, open to tests ---

    // The size of kept at scale, rounded once to a multiple of quantum (1 twip, or 10 for the half
    // points of RTF) and held within what the text services take.
    static LONG SizeAt(const KeptSize& kept, int scale, LONG quantum);
    // A size for each of kept at scale: equal sizes at 100 % get equal ones, different ones never
    // share one (the size read back must tell them apart), and a size seen at this very scale
    // gets the one it was seen with wherever the quantum lets it.
    static std::vector<LONG> Place(const std::vector<KeptSize>& kept, int scale, LONG quantum);
    // Every font size (\fsN, half points) of an RTF text, in order; text that reads "\fs", escapes,
    // hexadecimal characters and binary data are passed over.
    static std::vector<long> RtfSizes(const std::string& rtf);
    // The RTF with each size the map holds replaced by the size it maps to; other sizes stay.
    static std::string RewriteRtfSizes(const std::string& rtf, const std::map<long, long>& halfPoints);

private:
    struct Shown {
        LONG height;
        KeptSize kept;
    };

    // The kept size of a run now exactly height high; one not set here was given at scale.
    KeptSize KeptForHeight(LONG height, int scale) const;
    // The same for a size RTF wrote as halfPoints: the writer cuts twips to half points.
    KeptSize KeptForHalfPoints(long halfPoints, int scale, LONG defaultHeight) const;
    void RescaleRuns(CRichEditUI& edit, HFONT font, int oldScale, int newScale);
    bool RescaleThroughRtf(CRichEditUI& edit, HFONT font, const std::string& rtf, LONG length, int oldScale,
                           int newScale, LONG oldDefault);

    // Each size as it was last set, with its kept size: only the sizes the text held then.
    std::vector<Shown> m_shown;
};

} // namespace ZvUI
