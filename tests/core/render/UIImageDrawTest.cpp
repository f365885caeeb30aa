// Image descriptors (parsing, DPI scaling, the resolution-specific file, the draw-info cache) and
// the nine-slice blit, checked pixel by pixel in memory DIBs.
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/WorkingFolder.h"
#include "ImageTestSupport.h"
#include "RenderCanvas.h"
#include "control/ControlUI.h"
#include "layout/TabLayoutUI.h"
#include "layout/VerticalLayoutUI.h"
#include "manager/DpiHelper.h"
#include "render/UIDrawInfo.h"
#include "render/UIImageWork.h"
#include "utils/UIGeometry.h"
#include "utils/UIWorkMeter.h"

using namespace ZvUI;

namespace {

// grid.png: pixel (x, y) is (x*6, y*6, 100), opaque.
DWORD Grid(int x, int y)
{
    return static_cast<DWORD>((x * 6) << 16 | (y * 6) << 8 | 100);
}

// tile.png: 4 x 3, pixel (x, y) is (x*60, y*80, 7).
DWORD Tile(int x, int y)
{
    return static_cast<DWORD>((x * 60) << 16 | (y * 80) << 8 | 7);
}

constexpr DWORD kWhite = 0x00FFFFFF;

class ImageDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        UseFolder(GeneratedImages());
        CPaintManagerUI::SetGlobalDpi(96);
        m_manager = new CPaintManagerUI();
    }
    void TearDown() override
    {
        delete m_manager;
        CPaintManagerUI::SetGlobalDpi(96);
        UseFolder(L"");
        Gdiplus::GdiplusShutdown(m_token);
    }

    bool Draw(RenderCanvas& canvas, const RECT& item, LPCWSTR descriptor, LPCWSTR modify = nullptr)
    {
        const RECT paint = {0, 0, canvas.Width(), canvas.Height()};
        return CUIRender::DrawImageString(canvas.DC(), m_manager, item, paint, descriptor, modify);
    }

    CPaintManagerUI* m_manager = nullptr;

private:
    ULONG_PTR m_token = 0;
};

struct ParseRow {
    const wchar_t* descriptor;
    const wchar_t* modify;
    const wchar_t* name;
    int fade;
    RECT corner;
    DWORD mask;
    bool hole;
};

const ParseRow kParseRows[] = {
    {L"file='a.png' fade='128'", L"fade='255'", L"a.png", 255, {0, 0, 0, 0}, 0, false},
    {L"file='a.png' fade='128'", L"fade='300'", L"a.png", 44, {0, 0, 0, 0}, 0, false},
    {L"file='a.png'fade='128'", nullptr, L"a.png", 255, {0, 0, 0, 0}, 0, false},
    {L"file=a.png", nullptr, L"file=a.png", 255, {0, 0, 0, 0}, 0, false},
    {L"Install uninstall\\table_bg_install_01.png", nullptr, L"Install uninstall\\table_bg_install_01.png", 255,
     {0, 0, 0, 0}, 0, false},
    {L"file='btn_return.png' corner='20,0,1,0'", nullptr, L"btn_return.png", 255, {20, 0, 1, 0}, 0, false},
    {L"res='7' corner='4,5' mask='#FFFF00FF' hole='TRUE'", nullptr, L"7", 255, {4, 5, 0, 0}, 0xFFFF00FF, true},
    {L"  file  =  'b.png' File='c.png' mask='ff00ff'", nullptr, L"b.png", 255, {0, 0, 0, 0}, 0xFF00FF, false},
    {L"file='a.png' fade=''", L"file='b.png' hole='yes'", L"b.png", 255, {0, 0, 0, 0}, 0, false},
    {L"file='a.png' corner='1,2,3,4", nullptr, L"a.png", 255, {0, 0, 0, 0}, 0, false},
};

} // namespace

TEST(DrawInfoParse, TableOfDescriptors)
{
    for (const ParseRow& row : kParseRows) {
        UIDrawInfo info;
        info.Parse(row.descriptor, row.modify, nullptr);
        EXPECT_STREQ(info.imageName.GetData(), row.name) << row.descriptor;
        EXPECT_EQ(info.fade, row.fade) << row.descriptor;
        EXPECT_TRUE(::EqualRect(&info.corner, &row.corner)) << row.descriptor;
        EXPECT_EQ(info.mask, row.mask) << row.descriptor;
        EXPECT_EQ(info.hole, row.hole) << row.descriptor;
        EXPECT_EQ(info.imageFactor, 1.0);
    }
}

TEST(DrawInfoParse, AllKeysWithoutManagerStayUnscaled)
{
    UIDrawInfo info;
    info.Parse(L"file='x.png' restype='PNG' dest='1,2,3,4' source='5,6,7,8' xtiled='true' ytiled='True' "
               L"hsl='true' size='16,12' align='right bottom' padding='1,2,3,4'",
               nullptr, nullptr);
    EXPECT_STREQ(info.resourceType.GetData(), L"PNG");
    EXPECT_EQ(info.dest.right, 3);
    EXPECT_EQ(info.source.bottom, 8);
    EXPECT_TRUE(info.xtiled);
    EXPECT_TRUE(info.ytiled);
    EXPECT_TRUE(info.hsl);
    EXPECT_EQ(info.size.cx, 16);
    EXPECT_EQ(info.size.cy, 12);
    EXPECT_STREQ(info.align.GetData(), L"right bottom");
    EXPECT_EQ(info.padding.bottom, 4);
}

TEST_F(ImageDraw, ManagerScalesRectanglesButNotSize)
{
    m_manager->GetDpiHelper()->SetScale(144);
    UIDrawInfo info;
    info.Parse(L"file='none.png' dest='10,5,30,25' corner='20,0,1,0' size='16,16'", nullptr, m_manager);
    // Origin and extent scale apart: 5 -> 8 (7.5 rounded), height 20 -> 30.
    EXPECT_EQ(info.dest.left, 15);
    EXPECT_EQ(info.dest.top, 8);
    EXPECT_EQ(info.dest.right, 45);
    EXPECT_EQ(info.dest.bottom, 38);
    // Corners scale as a rectangle too: right = 30 + Scale(1 - 20) = 30 - 29.
    EXPECT_EQ(info.corner.left, 30);
    EXPECT_EQ(info.corner.right, 1);
    EXPECT_EQ(info.size.cx, 16);
}

namespace {

struct VariantRow {
    int dpi;
    const wchar_t* name;
    const wchar_t* found;
    double factor;
};

// btn has @1.5x and @2x; only has @1.25x alone.
const VariantRow kVariantRows[] = {
    {96, L"btn.png", L"btn.png", 1.0},           {144, L"btn.png", L"btn@1.5x.png", 1.5},
    {192, L"btn.png", L"btn@2x.png", 2.0},       {168, L"btn.png", L"btn@1.5x.png", 1.5},
    {120, L"btn.png", L"btn.png", 1.0},          {192, L"only.png", L"only@1.25x.png", 1.25},
    {144, L"only.png", L"only@1.25x.png", 1.25}, {72, L"btn.png", L"btn.png", 1.0},
    {144, L"missing.png", L"missing.png", 1.0},
    // No twin for the scale itself: the nearest the folder has, nearer than the plain file.
    {110, L"only.png", L"only@1.25x.png", 1.25}, {182, L"btn.png", L"btn@2x.png", 2.0},
    {110, L"btn.png", L"btn.png", 1.0},
};

} // namespace

TEST_F(ImageDraw, ResolutionSpecificFileSearch)
{
    for (const VariantRow& row : kVariantRows) {
        m_manager->GetDpiHelper()->SetScale(row.dpi);
        UIDrawInfo info;
        info.Parse(CUIString(L"file='") + row.name + L"'", nullptr, m_manager);
        EXPECT_STREQ(info.imageName.GetData(), row.found) << row.dpi << " " << row.name;
        EXPECT_EQ(info.imageFactor, row.factor) << row.dpi << " " << row.name;
        // Finding the file reads headers only: nothing is decoded until it is drawn.
        EXPECT_EQ(m_manager->FindImage(row.found), nullptr) << row.dpi << " " << row.name;
        EXPECT_EQ(m_manager->FindImage(L"btn@1.25x.png"), nullptr);
    }
}

// The working folder holds red pictures under the names of the twins the skin lacks and of an
// image it lacks altogether, as a downloads folder may: what is drawn comes from the skin alone.
TEST_F(ImageDraw, NothingIsTakenFromTheWorkingFolder)
{
    using ImagePtr = std::unique_ptr<UIImageInfo, ImageDeleter>;
    const CUIString images = GeneratedImages();
    const WorkingFolder working((images + L"planted").GetData());
    ASSERT_TRUE(working.IsSet());
    const struct {
        int dpi;
        const wchar_t* archive;
        const wchar_t* name;
        const wchar_t* found;
        double factor;
        DWORD colour;
    } rows[] = {
        {110, L"", L"only.png", L"only@1.25x.png", 1.25, 0x080808},
        {240, L"", L"btn.png", L"btn@2x.png", 2.0, 0x0000FF},
        {110, L"skin.zip", L"twin/pic.png", L"twin/pic@1.25x.png", 1.25, 0x00C800},
        {240, L"skin.zip", L"twin\\pic.png", L"twin\\pic@2x.png", 2.0, 0xC8C800},
        {96, L"skin.zip", L"twin/pic.png", L"twin/pic.png", 1.0, 0x0000C8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.dpi << " " << ::testing::PrintToString(std::wstring(row.name)));
        CPaintManagerUI::SetResourceArchive(row.archive, false);
        delete m_manager;
        m_manager = new CPaintManagerUI();
        m_manager->GetDpiHelper()->SetScale(row.dpi);
        const CUIString descriptor = CUIString(L"file='") + row.name + L"'";
        const UIDrawInfo* info = m_manager->GetCachedDrawInfo(descriptor, nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->imageName.GetData(), row.found);
        EXPECT_EQ(info->imageFactor, row.factor);
        RenderCanvas canvas(20, 20, kWhite);
        EXPECT_TRUE(Draw(canvas, RECT{0, 0, 20, 20}, descriptor));
        EXPECT_EQ(canvas.Rgb(10, 10), row.colour);
    }

    // A name the skin lacks is read as written only when it is a full path.
    const CUIString fullPath = images + L"planted\\stray.png";
    for (const wchar_t* folder : {images.GetData(), L"", L"planted"}) {
        for (const wchar_t* archive : {L"", L"skin.zip"}) {
            SCOPED_TRACE(::testing::PrintToString(std::wstring(folder) + L"|" + archive));
            UseFolder(folder);
            CPaintManagerUI::SetResourceArchive(archive, false);
            for (const wchar_t* name : {L"stray.png", L"twin\\stray.png", L"pic@1.15x.png"}) {
                ImagePtr image(CUIRender::LoadImage(name));
                EXPECT_EQ(image, nullptr) << ::testing::PrintToString(std::wstring(name));
                EXPECT_FALSE(CUIRender::ProbeImage(name));
                std::unique_ptr<Gdiplus::Image> animated(CUIRender::LoadGdiplusImage(name));
                EXPECT_EQ(animated, nullptr);
            }
            ImagePtr named(CUIRender::LoadImage(fullPath));
            EXPECT_NE(named, nullptr);
        }
    }
    UseFolder(images);
}

TEST_F(ImageDraw, DrawInfoCacheJoinsBothStrings)
{
    const UIDrawInfo* joined = m_manager->GetCachedDrawInfo(L"ab", L"");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(m_manager->GetCachedDrawInfo(L"a", L"b"), joined);
    EXPECT_EQ(m_manager->GetCachedDrawInfo(L"ab", nullptr), joined);
    EXPECT_EQ(m_manager->GetCachedDrawInfo(L"", nullptr), nullptr);
    EXPECT_EQ(m_manager->GetCachedDrawInfo(nullptr, nullptr), nullptr);
    m_manager->ClearDrawInfoCache();
    const UIDrawInfo* again = m_manager->GetCachedDrawInfo(L"a", L"b");
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->imageName.GetData(), L"a");
}

TEST_F(ImageDraw, OneToOneCopyAndMissingImage)
{
    RenderCanvas canvas(50, 50, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{5, 5, 45, 45}, L"grid.png"));
    for (int y = 0; y < 40; y += 3) {
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(canvas.Rgb(5 + x, 5 + y), Grid(x, y)) << x << "," << y;
    }
    EXPECT_EQ(canvas.Rgb(4, 4), kWhite);
    EXPECT_EQ(canvas.Rgb(45, 45), kWhite);
    EXPECT_FALSE(Draw(canvas, RECT{0, 0, 10, 10}, L"missing.png"));
    EXPECT_FALSE(Draw(canvas, RECT{0, 0, 10, 10}, L""));
}

TEST_F(ImageDraw, DestIsRelativeToTheItemAndClippedByPaint)
{
    RenderCanvas canvas(200, 100, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{100, 50, 180, 100}, L"file='grid.png' dest='10,5,30,25' source='0,0,20,20'"));
    EXPECT_EQ(canvas.Rgb(110, 55), Grid(0, 0));
    EXPECT_EQ(canvas.Rgb(129, 74), Grid(19, 19));
    EXPECT_EQ(canvas.Rgb(109, 55), kWhite);
    EXPECT_EQ(canvas.Rgb(130, 75), kWhite);

    // Only the part inside the paint rectangle is copied.
    RenderCanvas partial(50, 50, kWhite);
    const RECT paint = {0, 0, 20, 50};
    EXPECT_TRUE(CUIRender::DrawImageString(partial.DC(), m_manager, RECT{0, 0, 40, 40}, paint, L"grid.png"));
    EXPECT_EQ(partial.Rgb(19, 10), Grid(19, 10));
    EXPECT_EQ(partial.Rgb(20, 10), kWhite);

    // A dest given by a caller's own record, reaching the end of an int: it ends where GDI's
    // coordinates end, it does not wrap round to before the item.
    UIDrawInfo reaching;
    reaching.Parse(L"file='grid.png' source='0,0,1,1'", nullptr, m_manager);
    reaching.dest = RECT{0, 0, INT_MAX, INT_MAX};
    RenderCanvas huge(50, 50, kWhite);
    EXPECT_TRUE(
        CUIRender::DrawImageInfo(huge.DC(), m_manager, RECT{10, 10, 40, 40}, RECT{0, 0, 50, 50}, &reaching));
    EXPECT_EQ(huge.Rgb(10, 10), Grid(0, 0));
    EXPECT_EQ(huge.Rgb(39, 39), Grid(0, 0));
    EXPECT_EQ(huge.Rgb(9, 9), kWhite);
}

TEST_F(ImageDraw, NineSliceKeepsCornersAndStretchesTheMiddle)
{
    // corner 20,0,1,0 on a 40-pixel-wide image drawn 80 wide: columns 0..19 and 39 keep their size.
    RenderCanvas canvas(80, 40, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{0, 0, 80, 40}, L"file='grid.png' corner='20,0,1,0'"));
    for (int y = 0; y < 40; y += 7) {
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(canvas.Rgb(x, y), Grid(x, y)) << x << "," << y;
        EXPECT_EQ(canvas.Rgb(79, y), Grid(39, y));
        // The middle stretches columns 20..38 over 20..78.
        const DWORD mid = canvas.Rgb(49, y);
        EXPECT_TRUE(Near(mid, Grid(29, y), 12)) << std::hex << mid;
    }
}

TEST_F(ImageDraw, HoleLeavesTheCentreAndOverlappingCornersStayWhole)
{
    RenderCanvas canvas(40, 40, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{0, 0, 40, 40}, L"file='grid.png' corner='4,4,4,4' hole='true'"));
    EXPECT_EQ(canvas.Rgb(0, 0), Grid(0, 0));
    EXPECT_EQ(canvas.Rgb(20, 2), Grid(20, 2));
    EXPECT_EQ(canvas.Rgb(39, 39), Grid(39, 39));
    EXPECT_EQ(canvas.Rgb(2, 20), Grid(2, 20));
    EXPECT_EQ(canvas.Rgb(4, 4), kWhite);
    EXPECT_EQ(canvas.Rgb(35, 35), kWhite);

    // corner 8,8,8,8 on 10 x 10: four 8 x 8 corner pieces overlap, no centre or edges.
    RenderCanvas small(10, 10, kWhite);
    EXPECT_TRUE(Draw(small, RECT{0, 0, 10, 10}, L"file='grid.png' corner='8,8,8,8'"));
    EXPECT_EQ(small.Rgb(0, 0), Grid(0, 0));
    EXPECT_EQ(small.Rgb(9, 0), Grid(39, 0));
    EXPECT_EQ(small.Rgb(0, 9), Grid(0, 39));
    // The bottom-right piece comes last and covers the overlap.
    EXPECT_EQ(small.Rgb(5, 5), Grid(35, 35));
    EXPECT_EQ(small.Rgb(9, 9), Grid(39, 39));
}

TEST_F(ImageDraw, TilingRepeatsAndCutsTheLastTiles)
{
    RenderCanvas both(10, 7, kWhite);
    EXPECT_TRUE(Draw(both, RECT{0, 0, 10, 7}, L"file='tile.png' xtiled='true' ytiled='true'"));
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(both.Rgb(x, y), Tile(x % 4, y % 3)) << x << "," << y;
    }
    RenderCanvas across(10, 3, kWhite);
    EXPECT_TRUE(Draw(across, RECT{0, 0, 10, 3}, L"file='tile.png' xtiled='true'"));
    for (int x = 0; x < 10; ++x)
        ASSERT_EQ(across.Rgb(x, 2), Tile(x % 4, 2)) << x;
    RenderCanvas down(4, 8, kWhite);
    EXPECT_TRUE(Draw(down, RECT{0, 0, 4, 8}, L"file='tile.png' ytiled='true'"));
    for (int y = 0; y < 8; ++y)
        ASSERT_EQ(down.Rgb(3, y), Tile(3, y % 3)) << y;
    // A tiled border image: corners fixed, tiles of the inner part.
    RenderCanvas framed(12, 3, kWhite);
    EXPECT_TRUE(Draw(framed, RECT{0, 0, 12, 3}, L"file='tile.png' corner='1,0,1,0' xtiled='true'"));
    EXPECT_EQ(framed.Rgb(0, 1), Tile(0, 1));
    EXPECT_EQ(framed.Rgb(11, 1), Tile(3, 1));
    EXPECT_EQ(framed.Rgb(1, 1), Tile(1, 1));
    EXPECT_EQ(framed.Rgb(3, 1), Tile(1, 1));
    EXPECT_EQ(framed.Rgb(4, 1), Tile(2, 1));
}

// Small tiles over a large item are drawn in bricks of repeated tiles, and only inside the paint
// rectangle: the pattern keeps its phase across the bricks' edges and nothing outside is touched.
TEST_F(ImageDraw, TilesKeepTheirPhaseInsideAPartOfTheItem)
{
    RenderCanvas canvas(200, 150, kWhite);
    const RECT item = {-5, -7, 1000000, 1000000};
    const RECT paint = {37, 29, 171, 141};
    ASSERT_TRUE(CUIRender::DrawImageString(canvas.DC(), m_manager, item, paint,
                                           L"file='tile.png' xtiled='true' ytiled='true'", nullptr));
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= paint.left && x < paint.right && y >= paint.top && y < paint.bottom;
            ASSERT_EQ(canvas.Rgb(x, y), inside ? Tile((x + 5) % 4, (y + 7) % 3) : kWhite) << x << "," << y;
        }
    }
    // Tiled across only, the tile stretched down the item's height.
    RenderCanvas across(200, 6, kWhite);
    ASSERT_TRUE(CUIRender::DrawImageString(across.DC(), m_manager, RECT{-1, 0, 199, 3}, RECT{0, 0, 200, 6},
                                           L"file='tile.png' xtiled='true'", nullptr));
    for (int x = 0; x < 199; ++x)
        ASSERT_EQ(across.Rgb(x, 1), Tile((x + 1) % 4, 1)) << x;
    EXPECT_EQ(across.Rgb(199, 1), kWhite);
}

namespace {

int CALLBACK CollectBlit(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM out)
{
    if (record->iType == EMR_BITBLT || record->iType == EMR_STRETCHBLT || record->iType == EMR_ALPHABLEND) {
        // The three records share their layout up to the destination's size.
        const auto* blit = reinterpret_cast<const EMRBITBLT*>(record);
        reinterpret_cast<std::vector<RECT>*>(out)->push_back(
            RECT{blit->xDest, blit->yDest, blit->xDest + blit->cxDest, blit->yDest + blit->cyDest});
    }
    return 1;
}

// Where each blit of one draw lands, read back from a metafile the draw was recorded into.
std::vector<RECT> BlitsOf(const std::function<void(HDC)>& draw)
{
    HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    draw(recorder);
    HENHMETAFILE file = ::CloseEnhMetaFile(recorder);
    std::vector<RECT> blits;
    ::EnumEnhMetaFile(nullptr, file, CollectBlit, &blits, nullptr);
    ::DeleteEnhMetaFile(file);
    return blits;
}

} // namespace

// However large the item, GDI is handed only what the paint rectangle shows, in few blits:
// stretched pieces of two million pixels are cut to it and small tiles go in bricks. The tiles
// of an item reaching GDI's far corners are found from the paint rectangle, not walked to from
// its corner. What GDI was handed is counted: each blit and its pixels, the brick, each tile.
TEST_F(ImageDraw, GdiIsHandedOnlyWhatThePaintRectangleShows)
{
    m_manager->GetImageDrawCache().SetMemoryLimit(0);
    const RECT paint = {37, 29, 437, 329};
    constexpr int kFar = kMaxGdiCoordinate - 7;
    const struct {
        const char* what;
        RECT item;
        const wchar_t* descriptor;
        size_t most;
    } rows[] = {
        {"nine-slice, copied", {100, 100, 2000100, 2000100}, L"file='grid.png' corner='10,10,10,10'", 4},
        {"nine-slice, blended", {100, 100, 2000100, 2000100}, L"file='grid.png' corner='10,10,10,10' fade='128'", 4},
        {"stretched from far outside", {-1000000, -1000000, 1000000, 1000000}, L"file='grid.png'", 1},
        // 4 x 3 tiles go in bricks of 64 x 66: at most 8 across and 6 down.
        {"tiled both ways", {-1000003, -1000005, 1000000, 1000000}, L"file='tile.png' xtiled='true' ytiled='true'",
         48},
        {"tiled across, stretched down", {-1000003, -1000005, 1000000, 1000000}, L"file='tile.png' xtiled='true'",
         8},
        {"tiled from GDI's far corner", {-kFar, -kFar, kFar, kFar}, L"file='tile.png' xtiled='true' ytiled='true'",
         48},
        // The image's own size, opaque: one plain copy.
        {"copied as it is", {50, 60, 90, 100}, L"file='grid.png'", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const unsigned long long before = work_meter::Read();
        const UIImageWork workBefore = ImageWorkSoFar();
        const std::vector<RECT> blits = BlitsOf([&](HDC dc) {
            ASSERT_TRUE(CUIRender::DrawImageString(dc, m_manager, row.item, paint, row.descriptor, nullptr));
        });
        const UIImageWork work = ImageWorkSoFar() - workBefore;
        const unsigned long long tiles = work_meter::Read() - before;
        // Tiles visited, drawn or not: a walk from the item's edge hands GDI nothing outside the
        // paint rectangle but still takes its time.
        EXPECT_LE(tiles, row.most);
        EXPECT_FALSE(blits.empty());
        EXPECT_LE(blits.size(), row.most);
        long long shown = 0;
        for (const RECT& blit : blits) {
            EXPECT_TRUE(blit.left >= paint.left && blit.top >= paint.top && blit.right <= paint.right &&
                        blit.bottom <= paint.bottom)
                << blit.left << "," << blit.top << "," << blit.right << "," << blit.bottom;
            shown += static_cast<long long>(blit.right - blit.left) * (blit.bottom - blit.top);
        }
        // Each blit GDI was handed was counted with its pixels; a tiled item's blits are tiles
        // visited, drawn from one brick made first (its blit counted too).
        const bool tiled = std::wcsstr(row.descriptor, L"tiled='true'") != nullptr;
        EXPECT_GE(work.blits, static_cast<long long>(blits.size()) + (tiled ? 1 : 0));
        EXPECT_GE(work.blitPixels, shown);
        if (tiled)
            EXPECT_GE(tiles, blits.size());
    }
}

TEST_F(ImageDraw, FadeAndTranslucentPixelsBlendPremultiplied)
{
    RenderCanvas canvas(4, 2, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{0, 0, 2, 2}, L"file='opaque.png' fade='128'"));
    // (1, 2, 3) * 128/255 + 255 * 127/255, give or take AlphaBlend's rounding.
    EXPECT_TRUE(Near(canvas.Rgb(0, 0), 0x7F7F7F, 2)) << std::hex << canvas.Rgb(0, 0);
    EXPECT_EQ(canvas.Rgb(2, 0), kWhite);

    RenderCanvas over(2, 1, kWhite);
    EXPECT_TRUE(Draw(over, RECT{0, 0, 2, 1}, L"half.png"));
    // Premultiplied (100, 50, 25) at alpha 128 over white: 100 + 127, 50 + 127, 25 + 127.
    EXPECT_TRUE(Near(over.Rgb(0, 0), 0xE3B198, 1)) << std::hex << over.Rgb(0, 0);
    EXPECT_EQ(over.Rgb(1, 0), 0x0A141Eu);

    RenderCanvas faded(2, 1, 0x00000000);
    EXPECT_TRUE(Draw(faded, RECT{0, 0, 2, 1}, L"half.png", L"fade='0'"));
    EXPECT_EQ(faded.Rgb(0, 0), 0u);
    EXPECT_EQ(faded.Rgb(1, 0), 0u);
}

namespace {

struct AlignRow {
    const wchar_t* modify;
    RECT expected;
};

const AlignRow kAlignRows[] = {
    {L"align='vcenter'", {12, 12, 28, 28}},
    {L"align='center'", {12, 0, 28, 40}},
    {L"align='right bottom'", {24, 24, 40, 40}},
    {L"align='left top'", {0, 0, 16, 16}},
    {L"align='right bottom' padding='0,0,4,4'", {20, 20, 36, 36}},
    {L"align='left top' padding='30,30,0,0'", {30, 30, 40, 40}},
    {L"", {0, 0, 40, 40}},
};

} // namespace

TEST(AlignImageRect, KeywordsAndPadding)
{
    const RECT item = {0, 0, 40, 40};
    for (const AlignRow& row : kAlignRows) {
        UIDrawInfo info;
        info.Parse(L"file='x.png' size='16,16'", row.modify, nullptr);
        RECT rc = item;
        CUIRender::AlignImageRect(item, info.size, info.align, info.padding, rc);
        EXPECT_TRUE(::EqualRect(&rc, &row.expected))
            << row.modify << ": " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

TEST_F(ImageDraw, AlignedImageLandsWhereAlignSaysAndIsCutAtTheItem)
{
    RenderCanvas canvas(40, 40, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{0, 0, 40, 40}, L"file='grid.png' source='0,0,16,16' size='16,16' align='vcenter'"));
    EXPECT_EQ(canvas.Rgb(12, 12), Grid(0, 0));
    EXPECT_EQ(canvas.Rgb(27, 27), Grid(15, 15));
    EXPECT_EQ(canvas.Rgb(11, 11), kWhite);
    EXPECT_EQ(canvas.Rgb(28, 28), kWhite);
}

TEST_F(ImageDraw, ScaledFileIsDrawnOneToOne)
{
    CPaintManagerUI::SetGlobalDpi(144);
    m_manager->GetDpiHelper()->SetScale(144);
    RenderCanvas canvas(12, 12, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{0, 0, 6, 6}, L"file='btn.png' corner='2,2,2,2'"));
    // btn@1.5x.png (green, 6 x 6) rather than btn.png (red).
    EXPECT_EQ(canvas.Rgb(0, 0), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(3, 3), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(5, 5), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(6, 6), kWhite);
}

TEST_F(ImageDraw, UnscaledFileDividesTheCornersForTheSource)
{
    // At 200 % with no grid@2x.png the 10-pixel corners read back as 20 and take 10 source pixels.
    CPaintManagerUI::SetGlobalDpi(192);
    m_manager->GetDpiHelper()->SetScale(192);
    RenderCanvas canvas(80, 80, kWhite);
    EXPECT_TRUE(Draw(canvas, RECT{0, 0, 80, 80}, L"file='grid.png' corner='10,10,10,10'"));
    EXPECT_TRUE(Near(canvas.Rgb(0, 0), Grid(0, 0), 6));
    EXPECT_TRUE(Near(canvas.Rgb(79, 79), Grid(39, 39), 6));
    EXPECT_TRUE(Near(canvas.Rgb(19, 0), Grid(9, 0), 6)) << std::hex << canvas.Rgb(19, 0);
    // The centre shows the image's middle (about column 20), not nothing.
    EXPECT_TRUE(Near(canvas.Rgb(40, 40), Grid(20, 20), 12)) << std::hex << canvas.Rgb(40, 40);
}

TEST_F(ImageDraw, ControlBackgroundImageGoesThroughTheDescriptor)
{
    CControlUI control;
    control.SetManager(m_manager, nullptr, false);
    control.SetBkImage(L"file='tile.png' xtiled='true' ytiled='true'");
    control.SetPos(RECT{2, 2, 10, 8}, false);
    RenderCanvas canvas(12, 10, kWhite);
    const RECT paint = {0, 0, 12, 10};
    control.Paint(canvas.DC(), paint, nullptr);
    EXPECT_EQ(canvas.Rgb(2, 2), Tile(0, 0));
    EXPECT_EQ(canvas.Rgb(9, 7), Tile(3, 2));
    EXPECT_EQ(canvas.Rgb(7, 5), Tile(1, 0));
    EXPECT_EQ(canvas.Rgb(1, 1), kWhite);
    EXPECT_EQ(canvas.Rgb(10, 8), kWhite);
    control.SetManager(nullptr, nullptr, false);
}

// rounded.png: 40 x 30, opaque but for its corners; rows 3 to 26 and columns 3 to 36 are opaque.
TEST_F(ImageDraw, OpaqueCoverIsWhereTheImageSurelyPaintsOpaque)
{
    const struct {
        const char* what;
        RECT item;
        const wchar_t* descriptor;
        std::vector<RECT> cover;
    } rows[] = {
        {"one to one, corners left out", {10, 5, 50, 35}, L"rounded.png", {{10, 8, 50, 32}, {13, 5, 47, 35}}},
        {"opaque throughout", {0, 0, 2, 2}, L"opaque.png", {{0, 0, 2, 2}, {0, 0, 2, 2}}},
        {"part of the file", {0, 0, 40, 20}, L"file='rounded.png' source='0,10,40,30'", {{0, 0, 40, 17}, {3, 0, 37, 20}}},
        {"placed by dest", {0, 0, 100, 100}, L"file='rounded.png' dest='5,5,45,35'", {{5, 8, 45, 32}, {8, 5, 42, 35}}},
        {"stretched", {0, 0, 80, 60}, L"rounded.png", {}},
        {"faded", {0, 0, 40, 30}, L"file='rounded.png' fade='200'", {}},
        {"nine-slice", {0, 0, 40, 30}, L"file='rounded.png' corner='4,4,4,4'", {}},
        {"hole", {0, 0, 40, 30}, L"file='rounded.png' corner='4,4,4,4' hole='true'", {}},
        {"tiled", {0, 0, 40, 30}, L"file='rounded.png' xtiled='true'", {}},
        {"translucent throughout", {0, 0, 40, 40}, L"grid_half.png", {}},
        {"missing", {0, 0, 40, 30}, L"missing.png", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RECT cover[2] = {};
        const int count = CUIRender::GetOpaqueCover(m_manager, row.item, row.descriptor, nullptr, cover);
        ASSERT_EQ(count, static_cast<int>(row.cover.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(::EqualRect(&cover[i], &row.cover[i]) != FALSE)
                << cover[i].left << "," << cover[i].top << "," << cover[i].right << "," << cover[i].bottom;
    }
}

namespace {

// Draws its own background only, never its children: not a plain layout.
class BareLayout : public CVerticalLayoutUI {
public:
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override
    {
        return CControlUI::DoPaint(hDC, rcPaint, stopControl);
    }
};

// What holds the page under the root: a tab, a layout drawing no children, or a scrolled layout.
enum class Holder { kTab, kBare, kScrolled };

CContainerUI* MakeHolder(Holder kind)
{
    if (kind == Holder::kTab)
        return new CTabLayoutUI;
    if (kind == Holder::kBare)
        return new BareLayout;
    auto* scrolled = new CVerticalLayoutUI;
    scrolled->SetInset(0, 8, 0, 8);
    scrolled->EnableScrollBar(true, false);
    return scrolled;
}

} // namespace

// The window's background is left out under a page whose background covers it; every pixel, the
// alpha of the corners included, is what the window's background under the page's holder gives
// when both are drawn apart (the holder is not the root, so nothing is left out there).
TEST_F(ImageDraw, RootBackgroundUnderAnOpaquePageKeepsEveryPixel)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"zv_cover_test";
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 60, 50, nullptr, nullptr,
                                    wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    const struct {
        const char* what;
        const wchar_t* page;
        RECT pagePos; // inside the root's 60 x 50; left and top of a floating page
        bool isFloat = false;
        Holder holder = Holder::kTab;
        int round = 0;
        bool stopAtPage = false;
        bool reload = false; // rounded.png replaced by a translucent one after the first paint
    } rows[] = {
        {"page filling the window", L"rounded.png", {0, 0, 40, 30}},
        {"floating page inside", L"rounded.png", {7, 9, 47, 39}, true},
        {"page of a part", L"file='rounded.png' source='0,10,40,30'", {10, 10, 50, 30}, true},
        {"stretched page", L"rounded.png", {0, 0, 60, 50}},
        {"translucent page", L"grid_half.png", {3, 3, 43, 43}, true},
        {"page drawn with a hole", L"file='rounded.png' hole='true'", {0, 0, 40, 30}},
        {"page with rounded corners", L"rounded.png", {0, 0, 40, 30}, false, Holder::kTab, 20},
        {"under a layout that draws no children", L"rounded.png", {0, 0, 40, 30}, false, Holder::kBare},
        {"scrolled partly into the inset", L"file='rounded.png' dest='0,0,40,30'", {0, 0, 40, 80}, false,
         Holder::kScrolled},
        {"image reloaded", L"rounded.png", {0, 0, 40, 30}, false, Holder::kTab, 0, false, true},
        {"paint that stops at the page", L"rounded.png", {0, 0, 40, 30}, false, Holder::kTab, 0, true},
    };
    const RECT whole = {0, 0, 60, 50};
    const wchar_t* const frame = L"file='frame.png' corner='4,4,4,4'";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        {
            CPaintManagerUI manager;
            manager.AttachWindow(window, L"covertest");
            auto* root = new CVerticalLayoutUI;
            root->SetBkImage(frame);
            CContainerUI* holder = MakeHolder(row.holder);
            auto* page = new CVerticalLayoutUI;
            page->SetBkImage(row.page);
            page->SetBorderRound(SIZE{row.round, row.round});
            if (row.isFloat) {
                page->SetFloat(true);
                page->SetFixedXY(SIZE{row.pagePos.left, row.pagePos.top});
            }
            page->SetFixedWidth(row.pagePos.right - row.pagePos.left);
            page->SetFixedHeight(row.pagePos.bottom - row.pagePos.top);
            ASSERT_TRUE(holder->Add(page));
            ASSERT_TRUE(root->Add(holder));
            ASSERT_TRUE(manager.SetRootControl(root));
            root->SetPos(whole, false);
            if (row.holder == Holder::kScrolled) {
                holder->SetScrollPos(SIZE{0, 12});
                ASSERT_EQ(page->GetPos().top, -4);
            }
            RenderCanvas first(60, 50, 0);
            root->Paint(first.DC(), whole, nullptr);
            if (row.reload) {
                UseFolder(GeneratedImages() + L"reloaded\\");
                CPaintManagerUI::ReloadAllImages();
                UseFolder(GeneratedImages());
            }
            CControlUI* stop = row.stopAtPage ? page : nullptr;
            for (const RECT& paint : {whole, RECT{0, 0, 9, 9}, RECT{20, 12, 33, 25}, RECT{36, 26, 60, 50}}) {
                RenderCanvas left(60, 50, 0);
                RenderCanvas apart(60, 50, 0);
                root->Paint(left.DC(), paint, stop);
                RECT clip = {};
                ::IntersectRect(&clip, &paint, &whole);
                ::IntersectClipRect(apart.DC(), clip.left, clip.top, clip.right, clip.bottom);
                CUIRender::DrawImageString(apart.DC(), &manager, whole, clip, frame);
                holder->Paint(apart.DC(), paint, stop);
                int differing = 0;
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 60; ++x)
                        differing += left.Raw(x, y) != apart.Raw(x, y) ? 1 : 0;
                EXPECT_EQ(differing, 0) << "paint " << paint.left << "," << paint.top << "," << paint.right << ","
                                        << paint.bottom;
            }
        }
    }
    ::DestroyWindow(window);
}
