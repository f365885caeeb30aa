// Process-wide resource settings: folder, modules, archive, HSL, plug-ins, managers.
#include "manager/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/ZipArchive.h"
#include "builder/ControlFactory.h"
#include "manager/DpiHelper.h"
#include "render/UIRender.h"
#include "resource/UIResourceTable.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNode.h"

using ZvUI::CPaintManagerUI;
using ZvUI::CUIString;

namespace {

// A zip with "skin.xml" and "img/a.txt" ("hello archive"), made with Python's zipfile.
const unsigned char kSkinZip[] = {
0x50, 0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 0x2d, 0x2d, 0x89, 0x5d, 0xe7, 0xfb,
0x74, 0xe0, 0x19, 0x00, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x73, 0x6b,
0x69, 0x6e, 0x2e, 0x78, 0x6d, 0x6c, 0xb3, 0x09, 0xcf, 0xcc, 0x4b, 0xc9, 0x2f, 0x57, 0x28, 0xce,
0xac, 0x4a, 0xb5, 0x55, 0x32, 0x34, 0x30, 0xd0, 0x31, 0x35, 0x50, 0xd2, 0xb7, 0x03, 0x00, 0x50,
0x4b, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 0x2d, 0x2d, 0x89, 0x5d, 0x69, 0x1a, 0x5c,
0x48, 0x0f, 0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x69, 0x6d, 0x67,
0x2f, 0x61, 0x2e, 0x74, 0x78, 0x74, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x57, 0x48, 0x2c, 0x4a, 0xce,
0xc8, 0x2c, 0x4b, 0x05, 0x00, 0x50, 0x4b, 0x01, 0x02, 0x14, 0x03, 0x14, 0x00, 0x00, 0x00, 0x08,
0x00, 0x2d, 0x2d, 0x89, 0x5d, 0xe7, 0xfb, 0x74, 0xe0, 0x19, 0x00, 0x00, 0x00, 0x17, 0x00, 0x00,
0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00,
0x00, 0x00, 0x00, 0x73, 0x6b, 0x69, 0x6e, 0x2e, 0x78, 0x6d, 0x6c, 0x50, 0x4b, 0x01, 0x02, 0x14,
0x03, 0x14, 0x00, 0x00, 0x00, 0x08, 0x00, 0x2d, 0x2d, 0x89, 0x5d, 0x69, 0x1a, 0x5c, 0x48, 0x0f,
0x00, 0x00, 0x00, 0x0d, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
0x00, 0x00, 0x00, 0x80, 0x01, 0x3f, 0x00, 0x00, 0x00, 0x69, 0x6d, 0x67, 0x2f, 0x61, 0x2e, 0x74,
0x78, 0x74, 0x50, 0x4b, 0x05, 0x06, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x6d, 0x00,
0x00, 0x00, 0x75, 0x00, 0x00, 0x00, 0x00, 0x00};

// Makes a folder under the user's temp path and returns it with a trailing backslash, so callers
// append a file name directly; if the folder is left from an earlier run, CreateDirectoryW fails
// and that failure is ignored, so the tests can run again.
std::wstring TempFolder(const wchar_t* leaf)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + leaf;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

// CREATE_ALWAYS truncates any file left by an earlier run. The ASSERT macros here return only from
// this helper, so a failure is recorded but the calling test carries on.
void WriteFile(const std::wstring& path, const void* data, DWORD size)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, data, size, &written, nullptr);
    ::CloseHandle(file);
    // Checked after CloseHandle so the handle is closed even when the write came up short.
    ASSERT_EQ(written, size);
}

// A null handle, as left by an archive that failed to open, answers false before ZipFindItem is
// reached; a hit needs both ZR_OK and a non-negative index.
bool ArchiveHas(ZvUI::ZipHandle* zip, const wchar_t* name)
{
    int index = -1;
    return zip != nullptr && ZvUI::ZipFindItem(zip, name, true, &index, nullptr) == ZvUI::ZR_OK &&
           index >= 0;
}

} // namespace

// Each row shows the stored form: a backslash is added only when the path does not already end in
// a separator, a forward slash counts as one, and an empty folder stays empty instead of becoming
// a lone separator.
TEST(ResourceSettings, FolderGetsOneTrailingSeparator)
{
    struct Row {
        const wchar_t* in;
        const wchar_t* stored;
    };
    const Row rows[] = {
        {L"C:\\skin", L"C:\\skin\\"}, {L"C:\\skin\\", L"C:\\skin\\"}, {L"skin/", L"skin/"},
        {L"", L""},                   {L"a", L"a\\"},
    };
    for (const Row& row : rows) {
        CPaintManagerUI::SetResourceFolder(row.in);
        EXPECT_STREQ(CPaintManagerUI::GetResourceFolder(), row.stored) << row.in;
    }
    // Null is accepted and reads back as empty, which also clears the process-wide folder for the
    // tests that follow.
    CPaintManagerUI::SetResourceFolder(nullptr);
    EXPECT_STREQ(CPaintManagerUI::GetResourceFolder(), L"");
}

// With no resource module set, GetResourceModule answers the instance; setting one changes only
// GetResourceModule, never GetModule.
TEST(ResourceSettings, ResourceModuleFallsBackToInstance)
{
    HINSTANCE self = ::GetModuleHandleW(nullptr);
    CPaintManagerUI::SetInstance(self);
    CPaintManagerUI::SetResourceModule(nullptr);
    EXPECT_EQ(CPaintManagerUI::GetModule(), self);
    EXPECT_EQ(CPaintManagerUI::GetResourceModule(), self);
    HINSTANCE kernel = ::GetModuleHandleW(L"kernel32.dll");
    CPaintManagerUI::SetResourceModule(kernel);
    EXPECT_EQ(CPaintManagerUI::GetResourceModule(), kernel);
    EXPECT_EQ(CPaintManagerUI::GetModule(), self);
    CPaintManagerUI::SetResourceModule(nullptr);
}

TEST(ResourceSettings, ModuleFolderIsTheExecutablesFolder)
{
    // Without an instance the module folder is empty, not the folder of the running executable.
    CPaintManagerUI::SetInstance(nullptr);
    EXPECT_STREQ(CPaintManagerUI::GetModuleFolder(), L"");
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring expected(path);
    // Erasing after the last backslash keeps the separator itself, which is the form
    // GetModuleFolder returns.
    expected.erase(expected.rfind(L'\\') + 1);
    EXPECT_EQ(std::wstring(CPaintManagerUI::GetModuleFolder()), expected);
}

TEST(ResourceSettings, KindAndCurrentPathRoundTrip)
{
    // Kind is a plain process-wide integer, so it is put back to 0 for later tests.
    CPaintManagerUI::SetResourceKind(3);
    EXPECT_EQ(CPaintManagerUI::GetResourceKind(), 3);
    CPaintManagerUI::SetResourceKind(0);

    const CUIString before = CPaintManagerUI::GetCurrentPath();
    const std::wstring folder = TempFolder(L"zv_curpath");
    CPaintManagerUI::SetCurrentPath(folder.c_str());
    std::wstring now(CPaintManagerUI::GetCurrentPath());
    // GetCurrentPath answers without a trailing separator, so TempFolder's backslash is added
    // before comparing.
    EXPECT_EQ(now + L"\\", folder);
    // Restores the process working directory so later relative lookups are not moved.
    CPaintManagerUI::SetCurrentPath(before);
}

// Rows show the clamp ranges: hue to 0..360, saturation and lightness to 0..200; for example 400
// becomes 360, -5 becomes 0, 250 becomes 200 and 201 becomes 200, while the in-range row passes
// unchanged.
TEST(ResourceSettings, HslIsClampedAndOffStaysOff)
{
    struct Row {
        short h, s, l;
        short eh, es, el;
    };
    const Row rows[] = {
        {400, -5, 250, 360, 0, 200}, {-1, 201, 0, 0, 200, 0}, {90, 50, 150, 90, 50, 150},
    };
    short h = 0, s = 0, l = 0;
    for (const Row& row : rows) {
        CPaintManagerUI::SetHSL(true, row.h, row.s, row.l);
        EXPECT_TRUE(CPaintManagerUI::GetHSL(h, s, l));
        EXPECT_EQ(h, row.eh);
        EXPECT_EQ(s, row.es);
        EXPECT_EQ(l, row.el);
    }
    // Turning HSL off still records the values given, since hue reads 180 afterwards, while GetHSL
    // reports false.
    CPaintManagerUI::SetHSL(false, 180, 100, 100);
    EXPECT_FALSE(CPaintManagerUI::GetHSL(h, s, l));
    EXPECT_EQ(h, 180);
    // Both off: the values are not touched.
    CPaintManagerUI::SetHSL(false, 10, 10, 10);
    // GetHSL fills its out parameters even while HSL is off.
    CPaintManagerUI::GetHSL(h, s, l);
    EXPECT_EQ(h, 180);
    EXPECT_EQ(s, 100);
}

// Both archives hold the same bytes, so a switch shows in the handle, not in the items found.
TEST(ResourceSettings, CachedArchiveOpensOnceAndSwitchesCleanly)
{
    const std::wstring folder = TempFolder(L"zv_archive");
    WriteFile(folder + L"skin.zip", kSkinZip, sizeof(kSkinZip));
    WriteFile(folder + L"other.zip", kSkinZip, sizeof(kSkinZip));
    CPaintManagerUI::SetResourceFolder(folder.c_str());

    CPaintManagerUI::SetResourceArchive(L"skin.zip", true, nullptr);
    ZvUI::ZipHandle* first = CPaintManagerUI::GetResourceArchiveHandle();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ArchiveHas(first, L"skin.xml"));
    EXPECT_TRUE(CPaintManagerUI::IsResourceArchiveCached());
    EXPECT_STREQ(CPaintManagerUI::GetResourceArchive(), L"skin.zip");

    // Asking again for the same cached archive keeps the handle already open instead of reopening
    // it.
    CPaintManagerUI::SetResourceArchive(L"skin.zip", true, nullptr);
    EXPECT_EQ(CPaintManagerUI::GetResourceArchiveHandle(), first);

    CPaintManagerUI::SetResourceArchive(L"other.zip", true, L"secret");
    ZvUI::ZipHandle* second = CPaintManagerUI::GetResourceArchiveHandle();
    // The item is stored as "img/a.txt", and this lookup by an upper-case name is expected to
    // succeed.
    EXPECT_TRUE(ArchiveHas(second, L"IMG/A.TXT"));
    EXPECT_STREQ(CPaintManagerUI::GetResourceArchivePassword(), L"secret");

    // Not cached: readers open it themselves; nothing stays open.
    CPaintManagerUI::SetResourceArchive(L"skin.zip", false, nullptr);
    EXPECT_EQ(CPaintManagerUI::GetResourceArchiveHandle(), nullptr);
    EXPECT_FALSE(CPaintManagerUI::IsResourceArchiveCached());

    // A missing archive leaves the handle null and readers fall back.
    CPaintManagerUI::SetResourceArchive(L"missing.zip", true, nullptr);
    EXPECT_EQ(CPaintManagerUI::GetResourceArchiveHandle(), nullptr);

    // Term drops the cached handle; the folder is cleared afterwards because it is process-wide.
    CPaintManagerUI::Term();
    CPaintManagerUI::SetResourceFolder(L"");
}

TEST(ResourceSettings, FirstMemoryArchiveStays)
{
    // An archive taken from memory reports the name "membuffer" and counts as cached.
    CPaintManagerUI::SetResourceArchive(kSkinZip, static_cast<int>(sizeof(kSkinZip)), nullptr);
    ZvUI::ZipHandle* first = CPaintManagerUI::GetResourceArchiveHandle();
    EXPECT_STREQ(CPaintManagerUI::GetResourceArchive(), L"membuffer");
    EXPECT_TRUE(CPaintManagerUI::IsResourceArchiveCached());
    EXPECT_TRUE(ArchiveHas(first, L"skin.xml"));

    static const unsigned char junk[16] = {};
    // Once a memory archive is held, a second buffer, here sixteen zero bytes that are no zip at
    // all, leaves the first handle in place.
    CPaintManagerUI::SetResourceArchive(junk, static_cast<int>(sizeof(junk)), nullptr);
    EXPECT_EQ(CPaintManagerUI::GetResourceArchiveHandle(), first);

    CPaintManagerUI::Term();
    EXPECT_EQ(CPaintManagerUI::GetResourceArchiveHandle(), nullptr);
    // Clears the archive name, which Term alone does not reset here.
    CPaintManagerUI::SetResourceArchive(L"", false, nullptr);
}

namespace {
// The factory callback only needs to exist for registration; the control is never created.
ZvUI::CControlUI* CreateNothing()
{
    return nullptr;
}
} // namespace

TEST(ResourceSettings, TermReleasesTablesFactoryAndSharedImages)
{
    ASSERT_TRUE(ZvUI::CUIResourceTable::Instance()->LoadTextTable(
        L"<Root><Text id=\"greeting\" value=\"hello\"/></Root>"));
    ASSERT_EQ(ZvUI::CUIResourceTable::Instance()->GetText(L"greeting"), L"hello");
    ZvUI::CControlFactory::GetInstance()->RegisterControl(L"CTermProbeUI", CreateNothing);
    ASSERT_TRUE(ZvUI::CControlFactory::GetInstance()->IsRegistered(L"CTermProbeUI"));
    {
        // This manager goes out of scope before Term, so the lookup below is made by a fresh
        // manager and can see the image only through process-wide state.
        CPaintManagerUI manager;
        BYTE* bits = nullptr;
        HBITMAP bitmap = ZvUI::CUIRender::CreateARGB32Bitmap(nullptr, 2, 2, &bits);
        ASSERT_NE(manager.AddImage(L"term-shared", bitmap, 2, 2, false, true), nullptr);
    }

    CPaintManagerUI::Term();
    CPaintManagerUI manager;
    EXPECT_EQ(manager.FindImage(L"term-shared"), nullptr);
    EXPECT_EQ(CPaintManagerUI::GetSharedResources().images.GetSize(), 0);
    // A fresh table and factory: the run-time entries are gone, the built-in classes are back.
    EXPECT_EQ(ZvUI::CUIResourceTable::Instance()->GetText(L"greeting"), L"greeting");
    EXPECT_FALSE(ZvUI::CControlFactory::GetInstance()->IsRegistered(L"CTermProbeUI"));
    // A built-in class is registered again after Term, while the class added at run time is gone.
    EXPECT_TRUE(ZvUI::CControlFactory::GetInstance()->IsRegistered(L"CButtonUI"));
}

// plain.xml exists only in the folder and skin.xml only in the archive, so each load shows which
// source was read; while an archive is set, plain.xml is not found even though the folder holds
// it, whether the archive is cached or not.
TEST(ResourceSettings, MarkupReaderFindsTheFolderAndTheArchive)
{
    const std::wstring folder = TempFolder(L"zv_markup");
    const char layout[] = "<Window size=\"30,20\"/>";
    // sizeof minus one leaves the terminating NUL out of the file.
    WriteFile(folder + L"plain.xml", layout, sizeof(layout) - 1);
    WriteFile(folder + L"skin.zip", kSkinZip, sizeof(kSkinZip));
    CPaintManagerUI::SetResourceFolder(folder.c_str());

    ZvUI::CXmlDocument fromFolder;
    ASSERT_TRUE(fromFolder.LoadFromFile(L"plain.xml"));
    EXPECT_STREQ(fromFolder.GetRoot().GetAttributeValue(L"size"), L"30,20");

    for (bool cached : {false, true}) {
        CPaintManagerUI::SetResourceArchive(L"skin.zip", cached, nullptr);
        ZvUI::CXmlDocument fromArchive;
        ASSERT_TRUE(fromArchive.LoadFromFile(L"skin.xml")) << cached;
        EXPECT_STREQ(fromArchive.GetRoot().GetName(), L"Window");
        EXPECT_STREQ(fromArchive.GetRoot().GetAttributeValue(L"size"), L"100,50");
        ZvUI::CXmlDocument missing;
        EXPECT_FALSE(missing.LoadFromFile(L"plain.xml")) << cached;
    }
    CPaintManagerUI::Term();
    CPaintManagerUI::SetResourceArchive(L"", false, nullptr);
    CPaintManagerUI::SetResourceFolder(L"");
}

// Two items give three progress calls, the last one with done equal to count, 2 of 2. The lambda
// captures nothing, so its results travel through statics, and calls is reset before each run.
TEST(ResourceSettings, ExtractWritesEveryItemAndReportsProgress)
{
    const std::wstring src = TempFolder(L"zv_extract_src");
    const std::wstring dst = TempFolder(L"zv_extract_dst");
    WriteFile(src + L"skin.zip", kSkinZip, sizeof(kSkinZip));
    static int calls = 0;
    static int lastDone = -1;
    static int lastCount = -1;
    calls = 0;
    const bool extracted = CPaintManagerUI::ExtractResourceArchive(
        (src + L"skin.zip").c_str(), dst.c_str(),
        [](int done, int count) {
            ++calls;
            lastDone = done;
            lastCount = count;
        },
        nullptr);
    EXPECT_TRUE(extracted);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(lastDone, 2);
    EXPECT_EQ(lastCount, 2);
    EXPECT_NE(::GetFileAttributesW((dst + L"skin.xml").c_str()), INVALID_FILE_ATTRIBUTES);
    // The item named with a forward slash inside the archive lands in a subfolder on disk.
    EXPECT_NE(::GetFileAttributesW((dst + L"img\\a.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ResourceSettings, ExtractReportsADamagedItemAndKeepsItsOldFile)
{
    const std::wstring src = TempFolder(L"zv_extract_bad_src");
    const std::wstring dst = TempFolder(L"zv_extract_bad_dst");
    // The deflated data of "img/a.txt" no longer matches its checksum.
    unsigned char damaged[sizeof(kSkinZip)];
    std::memcpy(damaged, kSkinZip, sizeof(kSkinZip));
    // Flips one bit in the copy only; the original table stays intact for the other tests.
    damaged[0x66 + 5] ^= 0x20;
    WriteFile(src + L"bad.zip", damaged, sizeof(damaged));
    ::CreateDirectoryW((dst + L"img").c_str(), nullptr);
    const char old[] = "the old text";
    // A file already at the damaged item's path shows whether extraction overwrites or keeps it.
    WriteFile(dst + L"img\\a.txt", old, sizeof(old) - 1);

    // The call fails as a whole, yet the undamaged item is still written.
    EXPECT_FALSE(CPaintManagerUI::ExtractResourceArchive((src + L"bad.zip").c_str(), dst.c_str(), nullptr, nullptr));
    EXPECT_NE(::GetFileAttributesW((dst + L"skin.xml").c_str()), INVALID_FILE_ATTRIBUTES) << "the good item";
    HANDLE file = ::CreateFileW((dst + L"img\\a.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char text[64] = {};
    DWORD got = 0;
    ::ReadFile(file, text, sizeof(text), &got, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(text, got), old);
    WIN32_FIND_DATAW found;
    int names = 0;
    HANDLE search = ::FindFirstFileW((dst + L"img\\*").c_str(), &found);
    // Counting only names that do not start with a dot skips "." and "..", so one name means no
    // partial file was left beside the old one.
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileW(search, &found))
        names += found.cFileName[0] != L'.';
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
    EXPECT_EQ(names, 1) << "a partial file stayed beside the old one";

    // A source archive that does not exist also gives false.
    EXPECT_FALSE(CPaintManagerUI::ExtractResourceArchive((src + L"missing.zip").c_str(), dst.c_str(), nullptr, nullptr));
}

// Null, a library that cannot be found and a real library without a CreateControl export are all
// refused, and nothing is added to the plug-in list.
TEST(ResourceSettings, PluginsNeedALibraryWithCreateControl)
{
    EXPECT_FALSE(CPaintManagerUI::LoadPlugin(nullptr));
    EXPECT_FALSE(CPaintManagerUI::LoadPlugin(L"zv_no_such_plugin.dll"));
    EXPECT_FALSE(CPaintManagerUI::LoadPlugin(L"kernel32.dll"));
    EXPECT_EQ(CPaintManagerUI::GetPlugins()->GetSize(), 0);
}

// Two plain popup windows are enough to attach managers to; they are destroyed only after the
// managers have gone.
TEST(ResourceSettings, FindManagerMatchesNameExactly)
{
    HWND w1 = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND w2 = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    {
        CPaintManagerUI a;
        CPaintManagerUI b;
        a.AttachWindow(w1, L"main");
        b.AttachWindow(w2, L"msgbox");
        EXPECT_EQ(CPaintManagerUI::FindManager(L"main"), &a);
        EXPECT_EQ(CPaintManagerUI::FindManager(L"msgbox"), &b);
        // The name match is case-sensitive, and an empty or null name finds nothing.
        EXPECT_EQ(CPaintManagerUI::FindManager(L"MAIN"), nullptr);
        EXPECT_EQ(CPaintManagerUI::FindManager(L""), nullptr);
        EXPECT_EQ(CPaintManagerUI::FindManager(nullptr), nullptr);
        EXPECT_EQ(CPaintManagerUI::GetAllManagers()->GetSize(), 2);
        EXPECT_NE(a.GetWindowDC(), nullptr);
    }
    // A destroyed manager leaves the process list.
    EXPECT_EQ(CPaintManagerUI::FindManager(L"main"), nullptr);
    // Both managers left the process list as they were destroyed, so it is empty again.
    EXPECT_EQ(CPaintManagerUI::GetAllManagers()->GetSize(), 0);
    ::DestroyWindow(w1);
    ::DestroyWindow(w2);
}

// 144 dpi over the base 96 is 1.5, so images scale by 1.5 and a manager made now takes a scale of
// 150.
TEST(ResourceSettings, NewManagersTakeTheProcessDpi)
{
    CPaintManagerUI::SetGlobalDpi(144);
    EXPECT_DOUBLE_EQ(CPaintManagerUI::GetImageScaleFactor(), 1.5);
    CPaintManagerUI pm;
    EXPECT_EQ(pm.GetDpiHelper()->GetScale(), 150);
    // Restores 96 dpi so managers made by later tests start unscaled.
    CPaintManagerUI::SetGlobalDpi(96);
    EXPECT_NE(CPaintManagerUI::GetUpdateRectPen(), nullptr);
}

namespace {

// --- the common controls, loaded beside the first manager ---

// Exit codes of the child below.
constexpr DWORD kLoadedBeside = 0;
// The codes differ from each other and from 99, which the parent keeps if no exit code is read.
constexpr DWORD kLoadedAtStart = 2;
constexpr DWORD kLoadedByTheConstructor = 3;
constexpr DWORD kNeverLoaded = 4;
constexpr DWORD kNoLoaderLock = 5;

// The first manager has the common controls loaded on a thread of their own, not by its
// constructor, and they do get loaded. The child holds the loader lock while it makes the
// manager, so the thread cannot be done first.
TEST(CommonControls, FirstManagerLoadsThemBesideItsCreator)
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The child is this same test executable started with the flag, so the static initializer
    // below runs in it before gtest does.
    std::wstring cmd = std::wstring(L"\"") + self + L"\" --zv-common-controls";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The parent waits up to 60 s, longer than the child's own 30 s poll.
    EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Checked one by one so a failure names the child's exact outcome.
    EXPECT_NE(code, kLoadedAtStart) << "loaded at start: the case is not forced";
    EXPECT_NE(code, kNoLoaderLock);
    EXPECT_NE(code, kLoadedByTheConstructor);
    EXPECT_EQ(code, kLoadedBeside);
}

// The child side: runs before gtest's main and ends the process when the flag is given.
const bool g_commonControlsChild = [] {
    // In the parent the flag is absent, so the initializer returns false and gtest runs normally.
    if (wcsstr(::GetCommandLineW(), L"--zv-common-controls") == nullptr)
        return false;
    // If comctl32 is already loaded at start, nothing can tell who loaded it, so the child stops
    // with its own code.
    if (::GetModuleHandleW(L"comctl32.dll") != nullptr)
        ::ExitProcess(kLoadedAtStart);
    using LockLoader = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    using UnlockLoader = LONG(NTAPI*)(ULONG, ULONG_PTR);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Both loader-lock functions are looked up in ntdll at run time; the cast passes through void*
    // to turn FARPROC into the typed pointer.
    const auto lock = reinterpret_cast<LockLoader>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "LdrLockLoaderLock")));
    const auto unlock =
        reinterpret_cast<UnlockLoader>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
    ULONG_PTR cookie = 0;
    // A missing function or a failed lock gives kNoLoaderLock instead of a run that proves
    // nothing.
    if (lock == nullptr || unlock == nullptr || lock(0, nullptr, &cookie) != 0)
        ::ExitProcess(kNoLoaderLock);
    // Made while this thread holds the loader lock: a load started on another thread has to wait
    // until the unlock, so comctl32 seen right after the constructor was loaded on this thread.
    auto* manager = new CPaintManagerUI();
    const bool loadedByConstructor = ::GetModuleHandleW(L"comctl32.dll") != nullptr;
    unlock(0, cookie);
    if (loadedByConstructor)
        ::ExitProcess(kLoadedByTheConstructor);
    const DWORD start = ::GetTickCount();
    // Polls every 5 ms for up to 30 s; the unsigned DWORD subtraction stays right even if the tick
    // count wraps.
    while (::GetModuleHandleW(L"comctl32.dll") == nullptr && ::GetTickCount() - start < 30000)
        ::Sleep(5);
    const bool loaded = ::GetModuleHandleW(L"comctl32.dll") != nullptr;
    delete manager;
    ::ExitProcess(loaded ? kLoadedBeside : kNeverLoaded);
    // Never reached, since ExitProcess does not return; it gives the lambda its bool result type.
    return true;
}();

} // namespace
