// Damaged and oversized images: refused as a failed load, quickly, through every loading path.
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostileTestSupport.h"
#include "ImageBytesWork.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIDrawInfo.h"
#include "render/UIImageInfo.h"
#include "render/UIRender.h"

using namespace ZvUI;

namespace {

class HostileImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

    // Both decoders: the cached-bitmap loader and the GDI+ one used for animations. Refused by
    // the check, or by our decoder once on each path: no picture is decoded, and the check
    // inflates no more than a chunk of data.
    static void ExpectRefused(const ScratchSkin& skin, const wchar_t* name, const Bytes& bytes)
    {
        skin.Write(name, bytes);
        const ImageWorkSince work;
        ImagePtr image(CUIRender::LoadImage(name, nullptr, 0, nullptr));
        EXPECT_EQ(image, nullptr) << name;
        std::unique_ptr<Gdiplus::Image> gdip(
            CUIRender::GdiplusImageFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
        EXPECT_EQ(gdip, nullptr) << name;
        std::unique_ptr<Gdiplus::Image> named(CUIRender::LoadGdiplusImage(name));
        EXPECT_EQ(named, nullptr) << name;
        EXPECT_LE(work.Get().decodes, 3) << name;
        EXPECT_EQ(work.Get().decodedPixels, 0) << name;
        EXPECT_LE(work.Get().inflatedBytes, 3 * kInflateChunk) << name;
    }

private:
    ULONG_PTR m_token = 0;
};

} // namespace

TEST_F(HostileImage, DamagedAndOversizedImagesAreRefused)
{
    const ScratchSkin skin;
    Bytes bmpPastEnd = MakeBmp(4, 4);
    bmpPastEnd[10] = 0xF0;
    bmpPastEnd[11] = 0xFF;
    bmpPastEnd[12] = 0xFF;
    bmpPastEnd[13] = 0x7F;
    ExpectRefused(skin, L"notable.gif", MakeGif(false));
    ExpectRefused(skin, L"pastend.bmp", bmpPastEnd);
    ExpectRefused(skin, L"zeros.png", MakePng(20000, 20000, false));
    ExpectRefused(skin, L"wide.png", MakePng(16385, 1, false));
    ExpectRefused(skin, L"area.png", MakePng(8193, 8193, false));
    ExpectRefused(skin, L"cut.jpg", MakeJpegHeader(8000, 8000));
    ExpectRefused(skin, L"huge.bmp", MakeBmp(20000, -20000, false));
    // Sound pixels, then a chunk that runs past the end of the file: the system's PNG decoder
    // read past its buffer.
    Bytes runaway = MakePng(6, 5, true);
    runaway.resize(runaway.size() - 12);
    runaway.insert(runaway.end(), {0x00, 0x00, 0x26, 0x33, 0x40, 0x00, 0x1C, 0x29});
    ExpectRefused(skin, L"runaway.png", runaway);
    ExpectRefused(skin, L"empty.png", Bytes());
    ExpectRefused(skin, L"garbage.png", Bytes(64, 0xFF));
}

// Sound images load through both loaders, and each counts the work it did: the bytes checked, a
// PNG's rows inflated, and one decode of the picture's pixels for each decoder it went through
// (the GDI+ path decodes with ours first). A count gone quiet would let every bound above pass.
TEST_F(HostileImage, SoundImagesStillLoad)
{
    const ScratchSkin skin;
    const struct {
        const wchar_t* name;
        Bytes bytes;
        int width;
        int height;
        // What a PNG's rows inflate to (a filter byte and four bytes a pixel); 0 for the others.
        long long rows;
    } images[] = {
        {L"ok.png", MakePng(16, 8, true), 16, 8, 8 * (1 + 16 * 4)},
        {L"ok.bmp", MakeBmp(5, 3), 5, 3, 0},
        {L"ok.gif", MakeGifPixels(30, 20), 30, 20, 0},
        {L"ok.jpg", MakeJpeg(24, 16, false), 24, 16, 0},
    };
    for (const auto& image : images) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(image.name)));
        skin.Write(image.name, image.bytes);
        const long long size = static_cast<long long>(image.bytes.size());
        const long long pixels = static_cast<long long>(image.width) * image.height;

        const ImageWorkSince ours;
        ImagePtr loaded(CUIRender::LoadImage(image.name, nullptr, 0, nullptr));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->width, image.width);
        EXPECT_EQ(loaded->height, image.height);
        EXPECT_GE(ours.Get().checkedBytes, size);
        EXPECT_GE(ours.Get().inflatedBytes, image.rows);
        EXPECT_EQ(ours.Get().decodes, 1);
        EXPECT_EQ(ours.Get().decodedPixels, pixels);

        const ImageWorkSince both;
        const std::wstring descriptor = L"file='" + std::wstring(image.name) + L"'";
        std::unique_ptr<Gdiplus::Image> gdip(CUIRender::LoadGdiplusImage(descriptor.c_str()));
        ASSERT_NE(gdip, nullptr);
        EXPECT_EQ(gdip->GetWidth(), static_cast<UINT>(image.width));
        EXPECT_GE(both.Get().checkedBytes, size);
        EXPECT_GE(both.Get().inflatedBytes, image.rows);
        EXPECT_EQ(both.Get().decodes, 2) << "ours, then GDI+ opening it";
        EXPECT_EQ(both.Get().decodedPixels, 2 * pixels);
    }
}

// A BMP file is held to what it holds, not to where its pixels start: the decoders read the rows
// its header declares, past the end of the bytes.
TEST_F(HostileImage, BmpFilesCutShortOfTheirRowsAreRefused)
{
    const ScratchSkin skin;
    Bytes cut = MakeBmp(3840, 2160);
    cut.resize(54 + 64);
    ExpectRefused(skin, L"cut4k.bmp", cut);
    Bytes lastRow = MakeBmp(7, 5);
    lastRow.pop_back();
    ExpectRefused(skin, L"lastrow.bmp", lastRow);
    Bytes table = MakeBmp(7, 5);
    table[46] = 0xFF; // 255 colours used, their table past the end of the file
    ExpectRefused(skin, L"table.bmp", table);
}

// Byte-flipped files either load as a sane image or fail; none may crash or take long.
TEST_F(HostileImage, FlippedBytesNeverCrash)
{
    const ScratchSkin skin;
    const Bytes sources[] = {MakePng(12, 9, true), MakeBmp(7, 5), MakeGif(false),
                             MakeJpegHeader(16, 16)};
    const ImageWorkSince work;
    int inputs = 0;
    // The pictures that came out, and their pixels: each was decoded and counted on its way.
    long long pictures = 0;
    long long pixels = 0;
    for (const Bytes& valid : sources) {
        for (unsigned seed = 1; seed <= 150; ++seed) {
            const Bytes bytes = FlipBits(valid, seed, 1 + static_cast<int>(seed % 6));
            ++inputs;
            skin.Write(L"flip.img", bytes);
            ImagePtr image(CUIRender::LoadImage(L"flip.img", nullptr, 0, nullptr));
            if (image != nullptr) {
                EXPECT_GT(image->width, 0);
                EXPECT_LE(image->width, kMaxImageSide);
                ++pictures;
                pixels += static_cast<long long>(image->width) * image->height;
            }
            std::unique_ptr<Gdiplus::Image> gdip(
                CUIRender::GdiplusImageFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())));
            if (gdip != nullptr) {
                EXPECT_LE(gdip->GetWidth(), static_cast<UINT>(kMaxImageSide));
                ++pictures;
                pixels += static_cast<long long>(gdip->GetWidth()) * gdip->GetHeight();
            }
        }
    }
    // Each input decoded at most three times (our decoder for each loader, then GDI+), each
    // decode no larger than the largest source.
    EXPECT_LE(work.Get().decodes, 3 * inputs);
    EXPECT_LE(work.Get().decodedPixels, 3LL * inputs * 16 * 16);
    // And at least one decode of each picture that came out, with all its pixels.
    ASSERT_GT(pictures, 0);
    EXPECT_GE(work.Get().decodes, pictures);
    EXPECT_GE(work.Get().decodedPixels, pixels);
}

// At 200 % the "@2x" twin is chosen only when its header is sound; a damaged or oversized
// twin falls back to the plain file without being decoded.
TEST_F(HostileImage, ScaledTwinIsCheckedWithoutDecoding)
{
    const ScratchSkin skin;
    CPaintManagerUI manager;
    manager.GetDpiHelper()->SetScale(192);
    ASSERT_EQ(manager.GetDpiHelper()->GetScale(), 200);
    skin.Write(L"good.png", MakePng(4, 4, true));
    const Bytes twins[] = {MakePng(8, 8, true), MakePng(20000, 20000, false), Bytes(40, 0x11)};
    skin.Write(L"good@2x.png", twins[0]);
    skin.Write(L"big.png", MakePng(4, 4, true));
    skin.Write(L"big@2x.png", twins[1]);
    skin.Write(L"bad.png", MakePng(4, 4, true));
    skin.Write(L"bad@2x.png", twins[2]);

    UIDrawInfo info;
    const ImageWorkSince work;
    info.Parse(L"file='good.png'", nullptr, &manager);
    EXPECT_EQ(info.imageName, L"good@2x.png");
    EXPECT_DOUBLE_EQ(info.imageFactor, 2.0);
    info.Parse(L"file='big.png'", nullptr, &manager);
    EXPECT_EQ(info.imageName, L"big.png");
    info.Parse(L"file='bad.png'", nullptr, &manager);
    EXPECT_EQ(info.imageName, L"bad.png");
    EXPECT_DOUBLE_EQ(info.imageFactor, 1.0);
    // Three twins' starts read, none decoded. Each twin is shorter than a start: read whole.
    EXPECT_EQ(work.Get().decodes, 0);
    EXPECT_LE(work.Get().checkedBytes, 3 * 64 * 1024);
    long long twinBytes = 0;
    for (const Bytes& twin : twins) {
        ASSERT_LT(twin.size(), 64u * 1024);
        twinBytes += static_cast<long long>(twin.size());
    }
    EXPECT_GE(work.Get().checkedBytes, twinBytes);
}
