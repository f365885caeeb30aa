// Strips and nine-slice frames drawn at every scale a screen may have, with and without an "@2x"
// twin: the frame drawn is the one named, in its own colours, whatever file was chosen.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "RenderCanvas.h"
#include "control/ButtonUI.h"
#include "control/ProgressUI.h"
#include "manager/DpiHelper.h"
#include "render/UIDrawInfo.h"

using namespace ZvUI;

namespace {

// The colours make_images.py draws: strip frames, nine-slice rings and centres.
constexpr DWORD kStrip[] = {0xC81E1E, 0x1EA028, 0x283CD2, 0xE6C814};
constexpr DWORD kRing[] = {0x780078, 0x007878, 0xFA8200};
constexpr DWORD kCentre[] = {0x5A5A5A, 0xFAFAFA, 0x141414};
constexpr DWORD kWhite = 0x00FFFFFF;

constexpr int kPercents[] = {100, 115, 125, 150, 175, 200, 216, 225, 240, 250, 300};

// Over white at fade 254 a colour moves by about one step in each channel.
DWORD Faded(DWORD rgb, bool fade)
{
    if (!fade)
        return rgb;
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= static_cast<DWORD>((Channel(rgb, shift) * 254 + 255 * 1) / 255) << shift;
    return out;
}

using ImagePtr = std::unique_ptr<UIImageInfo, ImageDeleter>;

struct FileRow {
    const wchar_t* strip;
    const wchar_t* nine;
};

// Plain only; with a twin at factor 2; with a twin whose header is sound and whose data are not.
const FileRow kFiles[] = {
    {L"strip.png", L"nine.png"},
    {L"twin_strip.png", L"twin_nine.png"},
    {L"refused.png", nullptr},
};

class DrawAtScale : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete m_manager;
        CPaintManagerUI::SetGlobalDpi(96);
    }

    // A fresh manager (no image or descriptor kept from another scale) at this percent.
    void AtPercent(int percent)
    {
        delete m_manager;
        const int dpi = static_cast<int>(std::lround(percent * 96 / 100.0));
        CPaintManagerUI::SetGlobalDpi(dpi);
        m_manager = new CPaintManagerUI();
        m_manager->GetDpiHelper()->SetScale(dpi);
        ASSERT_EQ(m_manager->GetDpiHelper()->GetScale(), percent);
    }
    int Scale(int value) const { return m_manager->GetDpiHelper()->Scale(value); }

    // Every pixel of the item against the colour expected there; the first miss is named.
    template <typename Expected>
    ::testing::AssertionResult Check(const RenderCanvas& canvas, const RECT& item, Expected expected, int tolerance)
    {
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                const POINT pt = {x, y};
                const DWORD want = ::PtInRect(&item, pt) ? expected(x - item.left, y - item.top) : kWhite;
                if (!Near(canvas.Rgb(x, y), want, tolerance)) {
                    char colours[40] = {};
                    std::snprintf(colours, sizeof(colours), "%06lx, not %06lx",
                                  static_cast<unsigned long>(canvas.Rgb(x, y)), static_cast<unsigned long>(want));
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " of an item of "
                                                         << item.right - item.left << " x "
                                                         << item.bottom - item.top << " is " << colours;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The body once per file and scale, each on a fresh manager at that scale.
    template <typename Body>
    void AtEveryScale(Body body)
    {
        for (const FileRow& file : kFiles) {
            for (const int percent : kPercents) {
                SCOPED_TRACE(::testing::Message() << file.strip << " at " << percent << " %");
                AtPercent(percent);
                body(file);
            }
        }
    }

    CPaintManagerUI* m_manager = nullptr;

private:
    const GeneratedImageFolder m_folder;
};

} // namespace

TEST_F(DrawAtScale, OnlyTheNamedFrameOfAStripIsDrawn)
{
    AtEveryScale([&](const FileRow& file) {
        for (const bool fade : {false, true}) {
            SCOPED_TRACE(fade ? "faded" : "opaque");
            // Frame 2 of four, stretched to twice its size.
            const std::wstring descriptor = std::wstring(L"file='") + file.strip + L"' source='20,0,30,8'" +
                                            (fade ? L" fade='254'" : L"");
            const RECT item = {3, 2, 3 + Scale(20), 2 + Scale(16)};
            RenderCanvas canvas(item.right + 3, item.bottom + 3, kWhite);
            ASSERT_TRUE(CUIRender::DrawImageString(canvas.DC(), m_manager, item,
                                                   RECT{0, 0, canvas.Width(), canvas.Height()}, descriptor.c_str()));
            EXPECT_TRUE(Check(canvas, item, [&](int, int) { return Faded(kStrip[2], fade); }, fade ? 2 : 0));
        }
    });
}

// Frames of 3 pixels in twins at 1.25, 1.5 and 2.25 (300 % takes the 2.25 twin): a frame's edges
// are scaled, not its width, so frames meet and each one shows its own colour alone.
TEST_F(DrawAtScale, FramesOfAStripMeetInEveryTwin)
{
    const struct {
        int percent;
        double factor;
    } rows[] = {{125, 1.25}, {150, 1.5}, {225, 2.25}, {300, 2.25}};
    for (const auto& row : rows) {
        AtPercent(row.percent);
        for (int frame = 0; frame < 4; ++frame) {
            for (const bool fade : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "frame " << frame << " at " << row.percent << " %"
                                                  << (fade ? " faded" : ""));
                const std::wstring descriptor = L"file='fine_strip.png' source='" + std::to_wstring(3 * frame) +
                                                L",0," + std::to_wstring(3 * frame + 3) + L",4'" +
                                                (fade ? L" fade='254'" : L"");
                const UIDrawInfo* info = m_manager->GetCachedDrawInfo(descriptor.c_str());
                ASSERT_NE(info, nullptr);
                ASSERT_EQ(info->imageFactor, row.factor) << "the twin drawn";
                const RECT item = {2, 2, 2 + Scale(12), 2 + Scale(8)};
                RenderCanvas canvas(item.right + 2, item.bottom + 2, kWhite);
                ASSERT_TRUE(CUIRender::DrawImageString(canvas.DC(), m_manager, item,
                                                       RECT{0, 0, canvas.Width(), canvas.Height()},
                                                       descriptor.c_str()));
                EXPECT_TRUE(Check(canvas, item, [&](int, int) { return Faded(kStrip[frame], fade); }, fade ? 2 : 0));
            }
        }
    }
}

TEST_F(DrawAtScale, NineSliceEdgesStayWhereTheyBelong)
{
    AtEveryScale([&](const FileRow& file) {
        if (file.nine == nullptr)
            return;
        for (const bool fade : {false, true}) {
            SCOPED_TRACE(::testing::Message() << file.nine << (fade ? " faded" : " opaque"));
            // The middle frame of three, its 3-pixel ring kept at 3 units on every side.
            const std::wstring descriptor = std::wstring(L"file='") + file.nine +
                                            L"' source='12,0,24,12' corner='3,3,3,3'" + (fade ? L" fade='254'" : L"");
            const RECT item = {2, 3, 2 + Scale(40), 3 + Scale(30)};
            RenderCanvas canvas(item.right + 2, item.bottom + 2, kWhite);
            ASSERT_TRUE(CUIRender::DrawImageString(canvas.DC(), m_manager, item,
                                                   RECT{0, 0, canvas.Width(), canvas.Height()}, descriptor.c_str()));
            const int w = item.right - item.left;
            const int h = item.bottom - item.top;
            const int ring = Scale(3);
            EXPECT_TRUE(Check(canvas, item,
                              [&](int x, int y) {
                                  const bool inside = x >= ring && x < w - ring && y >= ring && y < h - ring;
                                  return Faded(inside ? kCentre[1] : kRing[1], fade);
                              },
                              fade ? 2 : 0));
        }
    });
}

// The button cuts its strip in the plain file's pixels; each state shows its own frame.
TEST_F(DrawAtScale, ButtonStatesShowTheirOwnFrames)
{
    AtEveryScale([&](const FileRow& file) {
        CButtonUI button;
        button.SetManager(m_manager, nullptr, false);
        button.SetAttribute(L"stateimage", (std::wstring(L"file='") + file.strip + L"'").c_str());
        button.SetAttribute(L"statecount", L"4");
        const RECT item = {0, 0, Scale(30), Scale(12)};
        button.SetPos(item, false);
        RenderCanvas canvas(item.right, item.bottom, kWhite);
        button.Paint(canvas.DC(), item, nullptr);
        EXPECT_TRUE(Check(canvas, item, [](int, int) { return kStrip[0]; }, 0)) << "normal";
        button.SetEnabled(false);
        canvas.Fill(kWhite);
        button.Paint(canvas.DC(), item, nullptr);
        EXPECT_TRUE(Check(canvas, item, [](int, int) { return kStrip[3]; }, 0)) << "disabled";
        button.SetManager(nullptr, nullptr, false);
    });
}

// The shadow's image: insets in the bitmap's pixels, drawn at the process-wide scale.
TEST_F(DrawAtScale, ImageWithInsetsInItsOwnPixelsKeepsItsRing)
{
    ImagePtr nine(CUIRender::LoadImage((GeneratedImages() + L"nine.png").GetData(), nullptr, 0, nullptr));
    ASSERT_NE(nine, nullptr);
    for (const int percent : kPercents) {
        SCOPED_TRACE(::testing::Message() << percent << " %");
        AtPercent(percent);
        const RECT item = {0, 0, Scale(40), Scale(30)};
        RenderCanvas canvas(item.right, item.bottom, kWhite);
        CUIRender::DrawImage(canvas.DC(), nine->bitmap, item, item, RECT{24, 0, 36, 12}, RECT{3, 3, 3, 3}, true);
        const int ring = Scale(3);
        EXPECT_TRUE(Check(canvas, item,
                          [&](int x, int y) {
                              const bool inside =
                                  x >= ring && x < item.right - ring && y >= ring && y < item.bottom - ring;
                              return inside ? kCentre[2] : kRing[2];
                          },
                          0));
    }
}

// A progress bar cuts its fore image to the value: half of a strip shows frames 0 and 1 only.
TEST_F(DrawAtScale, ProgressForeImageShowsTheFilledPartOfTheFile)
{
    AtEveryScale([&](const FileRow& file) {
        CProgressUI bar;
        bar.SetManager(m_manager, nullptr, false);
        bar.SetStretchForeImage(false);
        bar.SetAttribute(L"foreimage", (std::wstring(L"file='") + file.strip + L"'").c_str());
        bar.SetValue(50);
        const RECT item = {0, 0, Scale(40), Scale(8)};
        bar.SetPos(item, false);
        RenderCanvas canvas(item.right, item.bottom, kWhite);
        bar.Paint(canvas.DC(), item, nullptr);
        // The stretch smooths a few columns where the two frames meet, inside the image.
        const int half = item.right / 2;
        for (int x = 0; x < item.right; ++x) {
            const DWORD want = x < half / 2 - 3 ? kStrip[0] : x > half / 2 + 3 && x < half - 1 ? kStrip[1]
                               : x >= half + 1                                      ? kWhite
                                                                                    : canvas.Rgb(x, 4);
            ASSERT_EQ(canvas.Rgb(x, 4), want) << "column " << x << " of " << item.right;
        }
        bar.SetManager(nullptr, nullptr, false);
    });
}
