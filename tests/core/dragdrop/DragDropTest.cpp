// OLE drag and drop: the data object and its enumerator, the drop target's choices, the manager
// as drop target of real windows, and a drag from a control dropped on another window.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "../../support/BmpFile.h"
#include "../../support/GuiObjectCount.h"
#include "../../support/TimingHangGuard.h"
#include "ManagerTestSupport.h"
#include "control/ButtonUI.h"
#include "dragdrop/DataObject.h"
#include "dragdrop/DropTarget.h"
#include "render/UIImageWork.h"

using namespace ZvUI;
using zvtest::Pump;
using zvtest::TestControl;
using zvtest::TestWindow;

namespace {

// A refused drop takes a few milliseconds alone on an idle machine; the guard stands at ten times
// 100 ms, a hang and not a slow machine.
constexpr ULONGLONG kQuietRefusalsMs = 100;

class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr))); }
    void TearDown() override { ::OleUninitialize(); }
};
const auto* const kOle = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

FORMATETC Format(CLIPFORMAT format, DWORD tymed)
{
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
}

// A counted data object that the test releases at the end of its scope.
struct DataObjectRef {
    CIDataObject* object = new CIDataObject(nullptr);
    DataObjectRef() { object->AddRef(); }
    ~DataObjectRef() { object->Release(); }
    CIDataObject* operator->() const { return object; }
};

HGLOBAL GlobalBytes(const void* bytes, size_t size)
{
    HGLOBAL handle = ::GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(::GlobalLock(handle), bytes, size);
    ::GlobalUnlock(handle);
    return handle;
}

// A packed 4 x 2 DIB of 32-bit pixels; cut bytes are taken off its end.
HGLOBAL MakeDib(size_t cut = 0)
{
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 * 2 * 4, 0x7F);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = 4;
    header.biHeight = 2;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::memcpy(block.data(), &header, sizeof(header));
    return GlobalBytes(block.data(), block.size() - cut);
}

// A CF_HDROP block naming one file.
HGLOBAL MakeFileList(const std::wstring& file)
{
    std::vector<BYTE> block(sizeof(DROPFILES) + (file.size() + 2) * sizeof(wchar_t), 0);
    auto* files = reinterpret_cast<DROPFILES*>(block.data());
    files->pFiles = sizeof(DROPFILES);
    files->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), file.c_str(), file.size() * sizeof(wchar_t));
    return GlobalBytes(block.data(), block.size());
}

void SetGlobal(CIDataObject* data, CLIPFORMAT format, HGLOBAL handle)
{
    FORMATETC fe = Format(format, TYMED_HGLOBAL);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = handle;
    ASSERT_EQ(data->SetData(&fe, &medium, TRUE), S_OK);
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    ::GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// A drop target that keeps what it was handed.
class RecordingTarget : public CIDropTarget {
public:
    bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD*) override
    {
        dropped.push_back(format->cfFormat);
        lastMedium = medium;
        return release;
    }
    std::vector<CLIPFORMAT> dropped;
    STGMEDIUM lastMedium = {};
    bool release = true;
};

// What a drop target window was sent by its manager.
struct WindowRecord {
    std::vector<UINT> messages;
    std::vector<HBITMAP> images;
    LPARAM buttonUp = 0;

    void Watch(TestWindow& window)
    {
        window.hook = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
            if (msg == STM_SETIMAGE) {
                messages.push_back(msg);
                images.push_back(reinterpret_cast<HBITMAP>(lParam));
                result = 0;
                return true;
            }
            if (msg == STM_GETIMAGE) { // it keeps what it was given
                result = images.empty() ? 0 : reinterpret_cast<LRESULT>(images.back());
                return true;
            }
            if (msg == WM_LBUTTONUP) {
                messages.push_back(msg);
                buttonUp = lParam;
            }
            return false;
        };
    }
    ~WindowRecord()
    {
        for (HBITMAP image : images)
            ::DeleteObject(image);
    }
};

// Drops data on window's manager as OLE would, with the given keys and offered effects.
DWORD DropOn(TestWindow& window, IDataObject* data, DWORD keys, DWORD offered, POINTL at = POINTL{0, 0})
{
    DWORD effect = offered;
    CPaintManagerUI& pm = window.manager();
    pm.DragEnter(data, keys, at, &effect);
    effect = offered;
    pm.Drop(data, keys, at, &effect);
    return effect;
}

// Counts its references; the medium's release object of a source that owns its data.
class Owner : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        *object = iid == IID_IUnknown ? this : nullptr;
        if (*object == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
    ULONG count = 1;
};

ULONG References(IUnknown& object)
{
    object.AddRef();
    return object.Release();
}

} // namespace

// --- data object and format enumerator ---

TEST(DataObject, QueryGetDataTellsTymedFromFormatAndKeepsTheFirstMatch)
{
    DataObjectRef data;
    FORMATETC none = Format(CF_BITMAP, TYMED_GDI);
    EXPECT_EQ(data->QueryGetData(&none), DV_E_TYMED);
    SetGlobal(data.object, CF_DIB, MakeDib());
    SetGlobal(data.object, CF_TEXT, MakeDib());

    FORMATETC dib = Format(CF_DIB, TYMED_HGLOBAL);
    EXPECT_EQ(data->QueryGetData(&dib), S_OK); // a later CF_TEXT entry must not overturn it
    FORMATETC otherFormat = Format(CF_HDROP, TYMED_HGLOBAL);
    EXPECT_EQ(data->QueryGetData(&otherFormat), DV_E_CLIPFORMAT);
    FORMATETC otherTymed = Format(CF_DIB, TYMED_GDI);
    EXPECT_EQ(data->QueryGetData(&otherTymed), DV_E_TYMED);
    FORMATETC thumbnail = Format(CF_DIB, TYMED_HGLOBAL);
    thumbnail.dwAspect = DVASPECT_THUMBNAIL;
    EXPECT_EQ(data->QueryGetData(&thumbnail), DV_E_DVASPECT);
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
}

// A copy handed out with the source's release object was never freed by ReleaseStgMedium.
TEST(DataObject, ACopiedHandleIsTheReceiversToFree)
{
    Owner owner;
    {
        DataObjectRef data;
        FORMATETC fe = Format(CF_DIB, TYMED_HGLOBAL);
        STGMEDIUM stored = {};
        stored.tymed = TYMED_HGLOBAL;
        stored.hGlobal = MakeDib();
        stored.pUnkForRelease = &owner;
        ASSERT_EQ(data->SetData(&fe, &stored, FALSE), S_OK); // the object keeps a copy
        STGMEDIUM copy = {};
        ASSERT_EQ(data->GetData(&fe, &copy), S_OK);
        EXPECT_NE(copy.hGlobal, stored.hGlobal);
        EXPECT_EQ(copy.pUnkForRelease, nullptr);
        ::ReleaseStgMedium(&copy);
        ::GlobalFree(stored.hGlobal);
    }
    EXPECT_EQ(owner.count, 1u);
}

TEST(DataObject, EnumeratorNeedsAFetchedCountAndSkipsOnlyShortOfTheEnd)
{
    DataObjectRef data;
    SetGlobal(data.object, CF_DIB, MakeDib());
    SetGlobal(data.object, CF_HDROP, MakeFileList(L"C:\\a.bmp"));
    SetGlobal(data.object, CF_TEXT, MakeDib());
    IEnumFORMATETC* formats = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);

    FORMATETC got[3] = {};
    EXPECT_EQ(formats->Next(2, got, nullptr), S_FALSE); // two need a fetched count
    EXPECT_EQ(formats->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_DIB);
    EXPECT_EQ(formats->Skip(2), S_FALSE); // exactly the rest: no move
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(3, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[1].cfFormat, CF_TEXT);
    formats->Release();
}

// --- drop target ---

TEST(DropTarget, KeysChooseTheEffectAmongThoseOffered)
{
    RecordingTarget target;
    target.AddSupportedFormat(Format(CF_DIB, TYMED_HGLOBAL));
    DataObjectRef data;
    SetGlobal(data.object, CF_DIB, MakeDib());
    DWORD effect = DROPEFFECT_COPY;
    ASSERT_EQ(target.DragEnter(data.object, 0, POINTL{0, 0}, &effect), S_OK);
    ASSERT_TRUE(target.IsDropAllowed());

    struct Case {
        DWORD keys;
        DWORD offered;
        DWORD expected;
    };
    const Case cases[] = {
        {0, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE},
        {0, DROPEFFECT_LINK, DROPEFFECT_LINK},
        {MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_NONE},
        {MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_COPY},
        {MK_SHIFT, DROPEFFECT_COPY | DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK | DROPEFFECT_COPY, DROPEFFECT_LINK},
    };
    for (const Case& c : cases) {
        effect = c.offered;
        EXPECT_EQ(target.QueryDrop(c.keys, &effect), c.expected != DROPEFFECT_NONE);
        EXPECT_EQ(effect, c.expected) << "keys " << c.keys << " offered " << c.offered;
    }

    EXPECT_EQ(target.DragLeave(), S_OK);
    effect = DROPEFFECT_COPY;
    EXPECT_FALSE(target.QueryDrop(0, &effect));
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
}

TEST(DropTarget, DropHandsOverTheFirstSupportedFormatAndReportsNoEffect)
{
    RecordingTarget target;
    target.AddSupportedFormat(Format(CF_BITMAP, TYMED_GDI));
    target.AddSupportedFormat(Format(CF_HDROP, TYMED_HGLOBAL));
    target.AddSupportedFormat(Format(CF_DIB, TYMED_HGLOBAL));
    DataObjectRef data;
    SetGlobal(data.object, CF_DIB, MakeDib());
    SetGlobal(data.object, CF_HDROP, MakeFileList(L"C:\\a.bmp"));

    DWORD effect = DROPEFFECT_COPY;
    target.DragEnter(data.object, 0, POINTL{0, 0}, &effect);
    ASSERT_NE(target.GetMatchedFormat(), nullptr);
    EXPECT_EQ(target.GetMatchedFormat()->cfFormat, CF_HDROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target.Drop(data.object, 0, POINTL{0, 0}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    ASSERT_EQ(target.dropped.size(), 1u);
    EXPECT_EQ(target.dropped[0], CF_HDROP);
    EXPECT_EQ(target.GetMatchedFormat(), nullptr);
    EXPECT_FALSE(target.IsDropAllowed());

    // A drop the keys refuse hands nothing over.
    target.DragEnter(data.object, 0, POINTL{0, 0}, &effect);
    effect = DROPEFFECT_MOVE;
    target.Drop(data.object, MK_CONTROL, POINTL{0, 0}, &effect);
    EXPECT_EQ(target.dropped.size(), 1u);
}

// --- the manager as drop target of its window ---

TEST(ManagerDropTarget, DroppedDibBecomesTheWindowsBitmap)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    EXPECT_FALSE(window.manager().EnableDragDrop(true)); // registered once

    DataObjectRef data;
    SetGlobal(data.object, CF_DIB, MakeDib());
    POINT at = {30, 20};
    ::ClientToScreen(window.hwnd(), &at);
    const UIImageWork before = ImageWorkSoFar();
    EXPECT_EQ(DropOn(window, data.object, 0, DROPEFFECT_COPY, POINTL{at.x, at.y}),
              static_cast<DWORD>(DROPEFFECT_NONE));
    ASSERT_EQ(record.messages, (std::vector<UINT>{WM_LBUTTONUP, STM_SETIMAGE}));
    EXPECT_EQ(record.buttonUp, MAKELPARAM(30, 20)) << "the release is where the drop landed, in the window";
    const SIZE size = BitmapSize(record.images[0]);
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 2);
    // GDI's decode of the dropped pixels is counted with the image work.
    const UIImageWork work = ImageWorkSoFar() - before;
    EXPECT_EQ(work.decodes, 1);
    EXPECT_EQ(work.decodedPixels, 4 * 2);
}

TEST(ManagerDropTarget, ATruncatedDibIsRefused)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    for (size_t cut : {size_t{4}, size_t{32}, sizeof(BITMAPINFOHEADER) + 30}) {
        DataObjectRef data;
        SetGlobal(data.object, CF_DIB, MakeDib(cut));
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    EXPECT_TRUE(record.images.empty());
    EXPECT_EQ(record.messages, (std::vector<UINT>(3, WM_LBUTTONUP)));
}

TEST(ManagerDropTarget, ADroppedFileOverTheImageLimitsIsNotDecoded)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    const std::wstring small = WriteBmp(L"zv_drop_small.bmp", 6, 3, GreyPixel);
    const std::wstring wide = WriteBmp(L"zv_drop_wide.bmp", 4097, 1, GreyPixel);
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(wide.empty());
    for (const std::wstring& file : {wide, small}) {
        DataObjectRef data;
        SetGlobal(data.object, CF_HDROP, MakeFileList(file));
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    ASSERT_EQ(record.images.size(), 1u) << "the file of 4097 pixels a side was decoded";
    EXPECT_EQ(BitmapSize(record.images[0]).cx, 6);
    ::DeleteFileW(small.c_str());
    ::DeleteFileW(wide.c_str());
}

// A BMP file of the given header fields and pixel bytes: no colour table unless given, pixels
// right after the headers unless a gap is asked for.
std::vector<BYTE> BmpFileBytes(LONG width, LONG height, WORD bits, const std::vector<BYTE>& pixels,
                               const std::vector<BYTE>& colours = {}, DWORD gap = 0)
{
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = bits;
    info.biClrUsed = static_cast<DWORD>(colours.size() / 4);
    file.bfType = 0x4D42;
    file.bfOffBits = static_cast<DWORD>(sizeof(file) + sizeof(info) + colours.size() + gap);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
    std::vector<BYTE> out(reinterpret_cast<const BYTE*>(&file), reinterpret_cast<const BYTE*>(&file) + sizeof(file));
    out.insert(out.end(), reinterpret_cast<const BYTE*>(&info), reinterpret_cast<const BYTE*>(&info) + sizeof(info));
    out.insert(out.end(), colours.begin(), colours.end());
    out.insert(out.end(), gap, 0xEE);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

std::wstring WriteTempFile(LPCWSTR name, const std::vector<BYTE>& bytes)
{
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (f == nullptr)
        return std::wstring();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return colour;
}

// The system's loader read a dropped BMP again by its path after the check, and read what its
// header declared: 118 bytes declaring 3840 x 2160 at 32 bits with 64 pixel bytes crashed it.
// The bitmap is now made from the bytes that were checked, which must hold what they declare.
TEST(ManagerDropTarget, ADroppedBmpFileIsMadeFromTheBytesItHolds)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    const std::wstring cut = WriteTempFile(L"zv_drop_cut.bmp", BmpFileBytes(3840, 2160, 32, std::vector<BYTE>(64, 0x55)));
    const std::wstring shortRows = WriteTempFile(L"zv_drop_rows.bmp", BmpFileBytes(4, 3, 24, std::vector<BYTE>(16 * 2, 0x55)));
    // Sound files of other shapes: 8 bits with a colour table, pixels after a gap, top-down rows.
    std::vector<BYTE> rows8(4 * 2, 1);
    rows8[4] = 0; // rows are stored bottom first: the top row starts with colour 0, red
    const std::wstring paletted = WriteTempFile(
        L"zv_drop_8.bmp", BmpFileBytes(3, 2, 8, rows8, {0x00, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0}, 20));
    std::vector<BYTE> topDown(2 * 2 * 4, 0);
    topDown[0] = 0xFF; // the first pixel is the top left one: blue
    const std::wstring upright = WriteTempFile(L"zv_drop_down.bmp", BmpFileBytes(2, -2, 32, topDown));
    const UIImageWork before = ImageWorkSoFar();
    for (const std::wstring* file : {&cut, &shortRows, &paletted, &upright}) {
        ASSERT_FALSE(file->empty());
        DataObjectRef data;
        SetGlobal(data.object, CF_HDROP, MakeFileList(*file));
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    ASSERT_EQ(record.images.size(), 2u) << "a BMP file cut short was decoded";
    EXPECT_EQ(BitmapSize(record.images[0]).cx, 3);
    EXPECT_EQ(PixelOf(record.images[0], 0, 0), RGB(0xFF, 0x00, 0x00));
    EXPECT_EQ(PixelOf(record.images[0], 0, 1), RGB(0x00, 0xFF, 0x00));
    EXPECT_EQ(BitmapSize(record.images[1]).cy, 2);
    EXPECT_EQ(PixelOf(record.images[1], 0, 0), RGB(0x00, 0x00, 0xFF));
    EXPECT_EQ(PixelOf(record.images[1], 1, 1), RGB(0, 0, 0));
    // The two that were made were decoded, and counted, with their pixels.
    const UIImageWork work = ImageWorkSoFar() - before;
    EXPECT_GE(work.decodes, 2);
    EXPECT_GE(work.decodedPixels, 3 * 2 + 2 * 2);
    for (const std::wstring* file : {&cut, &shortRows, &paletted, &upright})
        ::DeleteFileW(file->c_str());
}

// A packed 8-bit RLE DIB of one colour whose data are one end-of-bitmap code: 46 bytes, whatever
// size it declares.
HGLOBAL MakeRleDib(LONG width, LONG height)
{
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 4 + 2, 0);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biCompression = BI_RLE8;
    header.biSizeImage = 2;
    header.biClrUsed = 1;
    std::memcpy(block.data(), &header, sizeof(header));
    block[sizeof(header) + 4] = 0x00;
    block[sizeof(header) + 5] = 0x01;
    return GlobalBytes(block.data(), block.size());
}

// The data object takes ownership of the metafile.
void OfferMetafile(CIDataObject* data, HENHMETAFILE metafile)
{
    ASSERT_NE(metafile, nullptr);
    FORMATETC fe = Format(CF_ENHMETAFILE, TYMED_ENHMF);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_ENHMF;
    medium.hEnhMetaFile = metafile;
    ASSERT_EQ(data->SetData(&fe, &medium, TRUE), S_OK);
}

// A metafile whose bounds reach (right, bottom): two pixels, at the origin and there.
void SetMetafile(CIDataObject* data, int right, int bottom)
{
    HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(recorder, nullptr);
    ::SetPixel(recorder, 0, 0, RGB(255, 0, 0));
    ::SetPixel(recorder, right, bottom, RGB(0, 0, 255));
    OfferMetafile(data, ::CloseEnhMetaFile(recorder));
}

// Dropped data that are not files: GDI makes what the header declares, so a DIB or a metafile
// over the image limits is refused before it sees it; the same within the limits is taken.
TEST(ManagerDropTarget, DibsAndMetafilesOverTheImageLimitsAreNotDecoded)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    const timing::HangGuard guard(kQuietRefusalsMs);
    {
        DataObjectRef data;
        SetGlobal(data.object, CF_DIB, MakeRleDib(16384, 16384));
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    {
        DataObjectRef data;
        SetMetafile(data.object, 5000, 5000);
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    EXPECT_FALSE(guard.Hung("two refusals"));
    EXPECT_TRUE(record.images.empty()) << "a bitmap over the limits was made";

    const UIImageWork before = ImageWorkSoFar();
    {
        DataObjectRef data;
        SetGlobal(data.object, CF_DIB, MakeRleDib(16, 12));
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    {
        DataObjectRef data;
        SetMetafile(data.object, 40, 30);
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    ASSERT_EQ(record.images.size(), 2u);
    EXPECT_EQ(BitmapSize(record.images[0]).cx, 16);
    EXPECT_EQ(BitmapSize(record.images[0]).cy, 12);
    EXPECT_EQ(BitmapSize(record.images[1]).cx, 40);
    EXPECT_EQ(BitmapSize(record.images[1]).cy, 30);
    // Both were decoded, the DIB and the metafile's playback, and counted.
    const UIImageWork work = ImageWorkSoFar() - before;
    EXPECT_EQ(work.decodes, 2);
    EXPECT_GE(work.decodedPixels, 16 * 12);
}

// A metafile of `count` records that each cover width x height: filled rectangles, or a 1 x 1
// DIB stretched over the whole bounds; with a negative count, one polygon of that many points.
void SetCoveringMetafile(CIDataObject* data, int width, int height, int count, bool stretchedDibs)
{
    HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(recorder, nullptr);
    BITMAPINFO one = {};
    one.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB};
    const DWORD pixel = 0x00204080;
    if (count < 0) { // one polygon of -count points zig-zagging over the whole height
        std::vector<POINT> points;
        for (int i = 0; i < -count; ++i)
            points.push_back(POINT{width * i / -count, i % 2 == 0 ? 0 : height});
        ::Polygon(recorder, points.data(), -count);
    }
    for (int i = 0; i < count; ++i) {
        if (stretchedDibs)
            ::StretchDIBits(recorder, 0, 0, width, height, 0, 0, 1, 1, &pixel, &one, DIB_RGB_COLORS, SRCCOPY);
        else
            ::Rectangle(recorder, 0, 0, width, height);
    }
    OfferMetafile(data, ::CloseEnhMetaFile(recorder));
}

// The record count was capped, but not what each record draws: 1,003 full-size rectangles took
// over a second, 1,003 stretched 1 x 1 DIBs over three, 99,003 rectangles more than a minute,
TEST(ManagerDropTarget, WhatAMetafilesRecordsDrawIsBounded)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    // a zig-zag polygon of 885 points over 2160 rows two seconds, 1,571 small alpha blends half
    // a second (each record's bitmap is converted on its own; here 4,000 small DIBs stand for them).
    const struct {
        const char* what;
        int width;
        int height;
        int count;
        bool dibs;
    } costly[] = {{"rectangles", 3840, 2160, 1003, false},
                  {"stretched DIBs", 3840, 2160, 1003, true},
                  {"polygon", 265, 2160, -885, false},
                  {"small DIBs", 57, 37, 4000, true}};
    for (const auto& c : costly) {
        DataObjectRef data;
        SetCoveringMetafile(data.object, c.width, c.height, c.count, c.dibs);
        const timing::HangGuard guard(kQuietRefusalsMs);
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
        EXPECT_FALSE(guard.Hung(c.what)) << c.what;
    }
    EXPECT_TRUE(record.images.empty()) << "a metafile over the drawing budget was played";

    // Within the budget: records of nearly full size (the play rectangle, rounded up from the
    // frame, must stay within the limits too), hundreds of small ones, a polygon of 100 points.
    const UIImageWork before = ImageWorkSoFar();
    for (const SIZE size : {SIZE{3800, 2100}, SIZE{64, 48}}) {
        DataObjectRef data;
        SetCoveringMetafile(data.object, size.cx, size.cy, size.cx > 100 ? 4 : 500, true);
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    {
        DataObjectRef data;
        SetCoveringMetafile(data.object, 400, 300, -100, false);
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
    }
    ASSERT_EQ(record.images.size(), 3u);
    EXPECT_EQ(PixelOf(record.images[0], 100, 100), RGB(0x20, 0x40, 0x80));
    EXPECT_EQ(PixelOf(record.images[1], 10, 10), RGB(0x20, 0x40, 0x80));
    // Each playback was counted, with at least what its records cover.
    const UIImageWork work = ImageWorkSoFar() - before;
    EXPECT_EQ(work.decodes, 3);
    EXPECT_GE(work.decodedPixels, 4LL * 3800 * 2100 + 500LL * 64 * 48);
}

// A metafile of one alpha blend of a width x 1 DIB section, its record handed to `patch` first.
void SetAlphaBlendMetafile(CIDataObject* data, int width, const std::function<void(EMRALPHABLEND&, BYTE*)>& patch)
{
    HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(recorder, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, 1, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    std::memset(bits, 0x80, static_cast<size_t>(width) * 4);
    HDC source = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(source, section);
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, 0};
    ::GdiAlphaBlend(recorder, 0, 0, 40, 30, source, 0, 0, width, 1, blend);
    ::SelectObject(source, old);
    ::DeleteDC(source);
    ::DeleteObject(section);
    HENHMETAFILE made = ::CloseEnhMetaFile(recorder);
    ASSERT_NE(made, nullptr);
    std::vector<BYTE> bytes(::GetEnhMetaFileBits(made, 0, nullptr));
    ::GetEnhMetaFileBits(made, static_cast<UINT>(bytes.size()), bytes.data());
    ::DeleteEnhMetaFile(made);
    bool found = false;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        EMR head;
        std::memcpy(&head, bytes.data() + at, sizeof(head));
        if (head.iType == EMR_ALPHABLEND && head.nSize >= sizeof(EMRALPHABLEND) && at + head.nSize <= bytes.size()) {
            EMRALPHABLEND r;
            std::memcpy(&r, bytes.data() + at, sizeof(r));
            patch(r, bytes.data() + at);
            std::memcpy(bytes.data() + at, &r, sizeof(r));
            found = true;
        }
        if (head.nSize < 8)
            break;
        at += head.nSize;
    }
    ASSERT_TRUE(found) << "the recorder made no alpha blend record";
    OfferMetafile(data, ::SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
}

// Wine plays an alpha blend by making a DIB section from the record's header and copying as many
// bits as the record says into it: a header it cannot make a section from, or more bits than the
// picture, crashed the process inside that copy. Such a record is refused; a sound one is played.
TEST(ManagerDropTarget, AnAlphaBlendRecordIsPlayedOnlyWhenItsBitmapFitsItsHeader)
{
    TestWindow window(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(window);
    ASSERT_TRUE(window.manager().EnableDragDrop(true));
    const struct {
        const char* what;
        std::function<void(EMRALPHABLEND&, BYTE*)> patch;
    } refused[] = {
        {"colours used in no known way", [](EMRALPHABLEND& r, BYTE*) { r.iUsageSrc = 0xFE0000; }},
        {"an RLE bitmap",
         [](EMRALPHABLEND& r, BYTE* at) {
             auto* header = reinterpret_cast<BITMAPINFOHEADER*>(at + r.offBmiSrc);
             header->biBitCount = 8;
             header->biCompression = BI_RLE8;
             header->biSizeImage = r.cbBitsSrc;
         }},
        {"more bits than its picture",
         [](EMRALPHABLEND& r, BYTE* at) { reinterpret_cast<BITMAPINFOHEADER*>(at + r.offBmiSrc)->biWidth = 1; }},
    };
    for (const auto& c : refused) {
        DataObjectRef data;
        SetAlphaBlendMetafile(data.object, 1024, c.patch);
        DropOn(window, data.object, 0, DROPEFFECT_COPY);
        EXPECT_TRUE(record.images.empty()) << c.what << ": played";
    }
    DataObjectRef data;
    SetAlphaBlendMetafile(data.object, 1024, [](EMRALPHABLEND&, BYTE*) {});
    DropOn(window, data.object, 0, DROPEFFECT_COPY);
    EXPECT_EQ(record.images.size(), 1u) << "a sound alpha blend was refused";
}

// --- a real drag between two windows ---

TEST(DragAndDrop, AControlDraggedOntoAnotherWindowHandsItsImageOver)
{
    TestWindow source(20, 20, 200, 120);
    TestWindow target(300, 20, 200, 120);
    WindowRecord record;
    record.Watch(target);
    auto* tile = new TestControl(L"tile");
    tile->SetBkColor(0xFF2040C0);
    tile->SetDragEnabled(true);
    zvtest::InstallRoot(source, {{tile, RECT{10, 10, 70, 50}}});
    Pump(30);
    ASSERT_TRUE(source.manager().EnableDragDrop(true));
    ASSERT_TRUE(target.manager().EnableDragDrop(true));

    // Other programs' windows must not cover the drop point.
    ::SetWindowPos(target.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The real cursor waits over the target; no button is really down, so OLE drops at once.
    POINT over = {100, 60};
    ::ClientToScreen(target.hwnd(), &over);
    ::SetCursorPos(over.x, over.y);
    ::SendMessageW(source.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    ::SendMessageW(source.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 35));
    Pump(30);

    ASSERT_EQ(record.images.size(), 1u);
    EXPECT_EQ(record.messages, (std::vector<UINT>{WM_LBUTTONUP, STM_SETIMAGE}));
    EXPECT_EQ(record.buttonUp, MAKELPARAM(100, 60));
    const SIZE size = BitmapSize(record.images[0]);
    EXPECT_EQ(size.cx, 60);
    EXPECT_EQ(size.cy, 40);
    // The dropped image is the control as it was painted.
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, record.images[0]);
    EXPECT_EQ(::GetPixel(dc, 30, 20), RGB(0x20, 0x40, 0xC0));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);

    // The drag is over: another move starts nothing.
    ::SendMessageW(source.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 40));
    EXPECT_EQ(record.images.size(), 1u);
    ::SendMessageW(source.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    ::SetWindowPos(target.hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// OLE holds the manager while its window is registered; the target was once revoked only in the
// manager's destructor, after the window was gone, so OLE kept a pointer to a freed manager.
TEST(ManagerDropTarget, DestroyingTheWindowRevokesTheTarget)
{
    TestWindow window(40, 40, 120, 80);
    CPaintManagerUI& pm = window.manager();
    ASSERT_TRUE(pm.EnableDragDrop(true));
    EXPECT_GT(References(pm), 1u);
    ::DestroyWindow(window.hwnd());
    EXPECT_FALSE(pm.IsDragDropEnabled());
    EXPECT_EQ(References(pm), 0u) << "OLE still holds the manager of a destroyed window";
}

// A dropped bitmap of a source that owns it (a release object) once kept the source's bitmap in
// the window and never released the medium; an image the window does not keep was never deleted.
TEST(ManagerDropTarget, EveryDroppedMediumAndImageIsReleased)
{
    TestWindow keeper(40, 40, 120, 80);
    WindowRecord record;
    record.Watch(keeper);
    ASSERT_TRUE(keeper.manager().EnableDragDrop(true));
    Owner owner;
    const HBITMAP bitmap = ::CreateBitmap(5, 3, 1, 32, nullptr);
    FORMATETC fe = Format(CF_BITMAP, TYMED_GDI);
    STGMEDIUM medium = {};
    medium.tymed = TYMED_GDI;
    medium.hBitmap = bitmap;
    medium.pUnkForRelease = &owner;
    owner.AddRef(); // handed over with the medium
    DWORD effect = DROPEFFECT_COPY;
    const bool release = keeper.manager().OnDrop(&fe, medium, &effect);
    EXPECT_TRUE(release) << "the medium is never released";
    if (release)
        ::ReleaseStgMedium(&medium);
    EXPECT_EQ(owner.count, 1u);
    ASSERT_EQ(record.images.size(), 1u);
    EXPECT_NE(record.images[0], bitmap) << "the window keeps a copy of its own";
    EXPECT_EQ(BitmapSize(record.images[0]).cx, 5);
    EXPECT_NE(::GetObjectType(bitmap), 0u) << "the source's bitmap is the source's";
    ::DeleteObject(bitmap);

    // The manager's own window keeps no image.
    TestWindow plain(200, 40, 120, 80);
    ASSERT_TRUE(plain.manager().EnableDragDrop(true));
    const DWORD before = guicount::GdiObjects();
    for (int i = 0; i < 40; ++i) {
        DataObjectRef data;
        SetGlobal(data.object, CF_DIB, MakeDib());
        DropOn(plain, data.object, 0, DROPEFFECT_COPY);
    }
    EXPECT_LT(guicount::GdiObjects(), before + 10) << "dropped images the window does not keep were leaked";
}

// --- where a drag ends, and what it leaves ---

namespace {

class ClickCounter : public INotifyUI {
public:
    void Notify(UINotifyMessage& msg) override { clicks += wcscmp(msg.type.GetData(), L"click") == 0 ? 1 : 0; }
    int clicks = 0;
};

// A drag-enabled button at (20, 20)-(100, 60) of a window at (300, 200), away from the origin
// of the screen: a point given in screen coordinates misses the button.
struct DragSource {
    TestWindow window{300, 200, 200, 120};
    CButtonUI* button = new CButtonUI;
    ClickCounter counter;

    DragSource()
    {
        button->SetDragEnabled(true);
        button->SetBkColor(0xFF3060A0);
        zvtest::InstallRoot(window, {{button, RECT{20, 20, 100, 60}}});
        window.manager().AddNotifyListener(&counter);
        Pump(30);
    }
    ~DragSource() { window.manager().RemoveNotifyListener(&counter); }

    // Presses the button, moves with the button down, and lets OLE drop wherever the real
    // cursor rests (no button is really down, so the drag ends at once).
    void DragTo(POINT screen)
    {
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 35));
        ::SendMessageW(window.hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(56, 38));
        Pump(30);
    }
    POINT Screen(int x, int y) const
    {
        POINT pt = {x, y};
        ::ClientToScreen(window.hwnd(), &pt);
        return pt;
    }
};

// A BMP at a path of 343 characters, made one folder at a time in the temp folder; the
// folders go again one level at a time (see the long-path note in the platform facts).
class LongPathBmp {
public:
    LongPathBmp()
    {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        std::wstring folder = temp;
        folder += L"zv_long_drop";
        while (folder.size() < 320) {
            ::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr);
            m_folders.push_back(folder);
            folder += L"\\" + std::wstring(40, L'd');
        }
        path = m_folders.back() + L"\\";
        path += std::wstring(343 - path.size() - 4, L'f') + L".bmp";
        WriteBmpAt(L"\\\\?\\" + path, 7, 5, GreyPixel);
    }
    ~LongPathBmp()
    {
        ::DeleteFileW((L"\\\\?\\" + path).c_str());
        for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
            ::RemoveDirectoryW((L"\\\\?\\" + *it).c_str());
    }
    std::wstring path;

private:
    std::vector<std::wstring> m_folders;
};

} // namespace

TEST(DragAndDrop, ADragEndsWhereItIsDroppedAndLeavesNothingBehind)
{
    const struct {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"the release of a drop comes in client coordinates, wherever the window is",
         [] {
             TestWindow window(300, 200, 200, 120);
             WindowRecord record;
             record.Watch(window);
             ASSERT_TRUE(window.manager().EnableDragDrop(true));
             DataObjectRef data;
             SetGlobal(data.object, CF_DIB, MakeDib());
             POINT at = {120, 35};
             ::ClientToScreen(window.hwnd(), &at);
             DropOn(window, data.object, 0, DROPEFFECT_COPY, POINTL{at.x, at.y});
             EXPECT_EQ(record.buttonUp, MAKELPARAM(120, 35));
         }},
        {"a button dragged and dropped back on itself is clicked",
         [] {
             DragSource source;
             ASSERT_TRUE(source.window.manager().EnableDragDrop(true));
             source.DragTo(source.Screen(60, 40));
             EXPECT_EQ(source.counter.clicks, 1);
             EXPECT_EQ(source.button->GetButtonState() & (ButtonStatePushed | ButtonStateCaptured), 0u);
         }},
        {"a drag dropped outside the window releases its button, without a click",
         [] {
             DragSource source;
             ASSERT_TRUE(source.window.manager().EnableDragDrop(true));
             source.DragTo(POINT{5, 5});
             EXPECT_EQ(source.button->GetButtonState() & (ButtonStatePushed | ButtonStateCaptured), 0u)
                 << "state " << source.button->GetButtonState();
             EXPECT_FALSE(source.window.manager().IsCaptured());
             // The pointer crossing the button later does not draw it pushed.
             ::SendMessageW(source.window.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 35));
             EXPECT_EQ(source.button->GetButtonState() & ButtonStatePushed, 0u);
             EXPECT_EQ(source.counter.clicks, 0);
         }},
        {"a drag cancelled with Escape over its own button releases it, without a click",
         [] {
             DragSource source;
             ASSERT_TRUE(source.window.manager().EnableDragDrop(true));
             // Waiting in the queue, the key is read by OLE's drag loop, which cancels at once.
             ::PostMessageW(source.window.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
             source.DragTo(source.Screen(60, 40));
             EXPECT_EQ(source.counter.clicks, 0) << "the cancelled drag clicked its button";
             EXPECT_EQ(source.button->GetButtonState() & (ButtonStatePushed | ButtonStateCaptured), 0u)
                 << "state " << source.button->GetButtonState();
             EXPECT_FALSE(source.window.manager().IsCaptured());
         }},
        {"drags leave no GDI object behind",
         [] {
             DragSource source;
             ASSERT_TRUE(source.window.manager().EnableDragDrop(true));
             source.DragTo(POINT{5, 5}); // the first drag may set up what OLE keeps
             const DWORD before = guicount::GdiObjects();
             ASSERT_NE(before, 0u) << "no way to count GDI objects here";
             for (int i = 0; i < 10; ++i)
                 source.DragTo(POINT{5, 5});
             EXPECT_LE(guicount::GdiObjects(), before + 3) << "GDI objects after 10 drags";
         }},
        {"a disabled window refuses drops",
         [] {
             TestWindow window(40, 40, 120, 80);
             WindowRecord record;
             record.Watch(window);
             CPaintManagerUI& pm = window.manager();
             ASSERT_TRUE(pm.EnableDragDrop(true));
             DataObjectRef data;
             SetGlobal(data.object, CF_DIB, MakeDib());
             ::EnableWindow(window.hwnd(), FALSE);
             DWORD effect = DROPEFFECT_COPY;
             pm.DragEnter(data.object, 0, POINTL{50, 50}, &effect);
             EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "DragEnter";
             effect = DROPEFFECT_COPY;
             pm.DragOver(0, POINTL{50, 50}, &effect);
             EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "DragOver";
             effect = DROPEFFECT_COPY;
             pm.Drop(data.object, 0, POINTL{50, 50}, &effect);
             EXPECT_TRUE(record.messages.empty()) << "the drop reached the window";
             ::EnableWindow(window.hwnd(), TRUE);
             DropOn(window, data.object, 0, DROPEFFECT_COPY);
             EXPECT_EQ(record.images.size(), 1u) << "enabled again, it takes them";
         }},
        {"a dropped file name longer than MAX_PATH is read whole",
         [] {
             TestWindow window(40, 40, 120, 80);
             WindowRecord record;
             record.Watch(window);
             ASSERT_TRUE(window.manager().EnableDragDrop(true));
             LongPathBmp file;
             ASSERT_EQ(file.path.size(), 343u);
             DataObjectRef data;
             SetGlobal(data.object, CF_HDROP, MakeFileList(file.path));
             DropOn(window, data.object, 0, DROPEFFECT_COPY);
             ASSERT_EQ(record.images.size(), 1u) << "the file was not shown";
             EXPECT_EQ(BitmapSize(record.images[0]).cx, 7);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}
