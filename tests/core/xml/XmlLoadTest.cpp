// Loading markup from memory in each encoding, from files under the resource folder and
// from items of the skin archive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/WorkingFolder.h"
#include "XmlTestSupport.h"
#include "xml/XmlDocument.h"
#include "xml/XmlResourceHooks.h"

extern "C" {
#include "unzip.h"
// After unzip.h, which brings the declarations iowin32.h builds on.
#include "iowin32.h"
}

using ZvUI::CUIString;
using ZvUI::CXmlDocument;
using ZvUI::XmlResourceHooks;
using ZvUITest::CorpusFolder;
using ZvUITest::DumpTree;
using ZvUITest::LastError;
using ZvUITest::LastLocation;
using ZvUITest::ReadLines;
using ZvUITest::TempFolder;

namespace {

// Exercises CXmlDocument loading from three sources: byte buffers in a given or detected encoding,
// files found under a resource folder, and items read from a zip archive. The folder and the
// archive come from XmlResourceHooks, which are process-wide, so each fixture installs its own set
// in SetUp and puts back an empty XmlResourceHooks in TearDown. The hooks read static settings on
// every call, so a test can change those settings mid-test and the next load sees the change.
// After a failed load, the error text and location are read back through LastError and
// LastLocation.
const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

DWORD Size(const std::string& s)
{
    return static_cast<DWORD>(s.size());
}

// --- memory ---

TEST(XmlLoadFromMem, Utf8WithAndWithoutMarkReadAlike)
{
    // Six UTF-8 bytes that decode to two UTF-16 units. The first load gives no encoding and so
    // relies on detection; the second adds the three-byte mark and names UTF-8. Both must yield
    // the same attribute value.
    const std::string plain = "<a t=\"\xE4\xB8\xAD\xE6\x96\x87\"/>";
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMem(Bytes(plain), Size(plain)));
    EXPECT_STREQ(document.GetRoot().GetAttributeValue(L"t"), L"\x4E2D\x6587");
    const std::string marked = "\xEF\xBB\xBF" + plain;
    ASSERT_TRUE(document.LoadFromMem(Bytes(marked), Size(marked), CXmlDocument::kEncodingUtf8));
    EXPECT_STREQ(document.GetRoot().GetAttributeValue(L"t"), L"\x4E2D\x6587");
}

TEST(XmlLoadFromMem, MarkOnlyOrNothingIsAnEmptyDocument)
{
    CXmlDocument document;
    // Both inputs succeed yet leave no root: a buffer holding only the UTF-8 mark, and a
    // zero-length buffer.
    EXPECT_TRUE(document.LoadFromMem(reinterpret_cast<const BYTE*>("\xEF\xBB\xBF"), 3));
    EXPECT_FALSE(document.GetRoot().IsValid());
    EXPECT_TRUE(document.LoadFromMem(reinterpret_cast<const BYTE*>(""), 0));
    EXPECT_FALSE(document.GetRoot().IsValid());
}

TEST(XmlLoadFromMem, Utf16NeedsAByteOrderMark)
{
    // little and big each hold the two-byte mark followed by four UTF-16 units for <a/>, so 2 + 4
    // * 2 = 10 bytes. bare holds the same eight bytes with no mark, which a UTF-16 load refuses.
    const std::string little("\xFF\xFE<\0a\0/\0>\0", 10);
    const std::string big("\xFE\xFF\0<\0a\0/\0>", 10);
    const std::string bare("<\0a\0/\0>\0", 8);
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMem(Bytes(little), Size(little), CXmlDocument::kEncodingUtf16));
    EXPECT_STREQ(document.GetRoot().GetName(), L"a");
    ASSERT_TRUE(document.LoadFromMem(Bytes(big), Size(big), 7));
    EXPECT_STREQ(document.GetRoot().GetName(), L"a");
    EXPECT_FALSE(document.LoadFromMem(Bytes(bare), Size(bare), CXmlDocument::kEncodingUtf16));
    // A failed load also leaves the whole document invalid, not just without a root.
    EXPECT_FALSE(document.IsValid());
    // One byte is too short to hold a mark, so the load fails.
    EXPECT_FALSE(document.LoadFromMem(reinterpret_cast<const BYTE*>("\xFF"), 1, CXmlDocument::kEncodingUtf16));
    // An odd last byte is dropped.
    const std::string odd = little + "x";
    ASSERT_TRUE(document.LoadFromMem(Bytes(odd), Size(odd), CXmlDocument::kEncodingUtf16));
    EXPECT_STREQ(document.GetRoot().GetName(), L"a");
}

TEST(XmlLoadFromMem, BigEndianInputIsSwappedInTheCopyOnly)
{
    // The FE FF mark is followed by ten big-endian units for <a k="?"/>, with the attribute value
    // a single unit: 2 + 10 * 2 = 22 bytes.
    const std::string big("\xFE\xFF\0<\0a\0 \0k\0=\0\"\x4E\x2D\0\"\0/\0>", 22);
    // The caller's bytes are kept so they can be compared after the load, showing that the swap
    // happened in the parser's own copy.
    std::vector<BYTE> caller(big.begin(), big.end());
    const std::vector<BYTE> before = caller;
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMem(caller.data(), static_cast<DWORD>(caller.size()), CXmlDocument::kEncodingUtf16));
    EXPECT_STREQ(document.GetRoot().GetAttributeValue(L"k"), L"\x4E2D");
    EXPECT_EQ(caller, before);
    // Loading the same bytes twice gives the same tree, as it would not after an in-place swap.
    ASSERT_TRUE(document.LoadFromMem(caller.data(), static_cast<DWORD>(caller.size()), CXmlDocument::kEncodingUtf16));
    EXPECT_STREQ(document.GetRoot().GetAttributeValue(L"k"), L"\x4E2D");
}

TEST(XmlLoadFromMem, AnsiUsesTheProcessCodePage)
{
    // Pure ASCII reads the same in every ANSI code page, so the result does not depend on how the
    // machine is set up.
    const std::string text = "<a k=\"plain ascii\"/>";
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMem(Bytes(text), Size(text), CXmlDocument::kEncodingAnsi));
    EXPECT_STREQ(document.GetRoot().GetAttributeValue(L"k"), L"plain ascii");
    // No byte-order mark is skipped for ANSI.
    const std::string marked = "\xEF\xBB\xBF" + text;
    // Under ANSI the three mark bytes are plain text ahead of '<', so the parser fails at its very
    // first token.
    EXPECT_FALSE(document.LoadFromMem(Bytes(marked), Size(marked), CXmlDocument::kEncodingAnsi));
    EXPECT_EQ(LastError(document), L"Expected start tag");
}

TEST(XmlLoadFromMem, TextEndsAtAnEmbeddedTerminator)
{
    // These 14 bytes are "<a/>", a NUL, and then more text. Parsing stops at the NUL, so the stray
    // angle brackets after it never produce an error or a second root.
    const std::string text("<a/>\0<<garbage", 14);
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromMem(Bytes(text), Size(text)));
    EXPECT_STREQ(document.GetRoot().GetName(), L"a");
    // No sibling follows the root, which shows that nothing after the terminator was parsed.
    EXPECT_FALSE(document.GetRoot().HasSiblings());
}

// --- files under the resource folder ---

struct FolderSettings {
    // The GetResourceFolder hook reads this on every load. Tests overwrite it to change the folder
    // that the next load sees.
    static CUIString folder;
    static CUIString Folder() { return folder; }
};
CUIString FolderSettings::folder;

class XmlLoadFromFile : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary folder, and its path becomes the resource folder that
        // the hook reports.
        FolderSettings::folder = m_folder.Path().c_str();
        XmlResourceHooks hooks;
        hooks.GetResourceFolder = &FolderSettings::Folder;
        ZvUI::SetXmlResourceHooks(hooks);
    }
    // Puts back the default hooks, which report no folder, so later tests are not affected.
    void TearDown() override { ZvUI::SetXmlResourceHooks(XmlResourceHooks()); }

    TempFolder m_folder;
};

TEST_F(XmlLoadFromFile, ReadsUnderTheResourceFolder)
{
    // The file carries a UTF-8 mark. LoadFromFile gets only the bare name, so the folder has to
    // come from the hook.
    m_folder.Write(L"main.xml", "\xEF\xBB\xBF<Window><Button text=\"\xE7\xA1\xAE\xE5\xAE\x9A\"/></Window>");
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromFile(L"main.xml"));
    EXPECT_STREQ(document.GetRoot().GetChild().GetAttributeValue(L"text"), L"\x786E\x5B9A");
}

TEST_F(XmlLoadFromFile, ReportsMissingEmptyAndOversizedFiles)
{
    // exact is exactly kMaxFileSize bytes, because "<a>" and "</a>" take seven and the run of x
    // fills the rest; a limit of 100 would give 93 x characters. big is exact plus one byte.
    const std::string exact = "<a>" + std::string(CXmlDocument::kMaxFileSize - 7, 'x') + "</a>";
    m_folder.Write(L"empty.xml", "");
    m_folder.Write(L"exact.xml", exact);
    m_folder.Write(L"big.xml", exact + " ");
    // broken.xml leaves its tag open and still loads, as the table below expects. bad.xml closes a
    // different tag and fails.
    m_folder.Write(L"broken.xml", "<a>");
    m_folder.Write(L"bad.xml", "<a></b>");
    struct Row {
        const wchar_t* name;
        bool loads;
        const wchar_t* message;
    };
    const Row rows[] = {
        {L"missing.xml", false, L"Error opening file"},
        {L"empty.xml", false, L"File is empty"},
        {L"big.xml", false, L"File too large"},
        {L"exact.xml", true, L""},
        {L"broken.xml", true, L""},
        {L"bad.xml", false, L"Unmatched closing tag"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CXmlDocument document;
        EXPECT_EQ(document.LoadFromFile(row.name), row.loads);
        EXPECT_EQ(LastError(document), row.message);
        EXPECT_EQ(document.IsValid(), row.loads);
        // Failures at file level (open, empty, size) carry no location. The mismatched-tag case
        // comes from the parser, so it is left out of this check.
        if (!row.loads && std::wstring(row.message) != L"Unmatched closing tag") {
            EXPECT_EQ(LastLocation(document), L"");
        }
    }
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromFile(L"exact.xml"));
    // The root's text is the whole run of x, which shows that a file at exactly the limit is read
    // to its end.
    EXPECT_EQ(wcslen(document.GetRoot().GetValue()), CXmlDocument::kMaxFileSize - 7);
}

TEST_F(XmlLoadFromFile, FolderIsAPlainPrefix)
{
    const std::wstring path = m_folder.Write(L"plain.xml", "<p/>");
    // With an empty folder, the full path returned by Write is used as given, because the folder
    // is only prepended to the name.
    FolderSettings::folder = L"";
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromFile(path.c_str()));
    EXPECT_STREQ(document.GetRoot().GetName(), L"p");
    // With no hooks installed a full path still loads, and a null name simply fails.
    ZvUI::SetXmlResourceHooks(XmlResourceHooks());
    ASSERT_TRUE(document.LoadFromFile(path.c_str()));
    EXPECT_FALSE(document.LoadFromFile(nullptr));
}

// Without a folder that is a full path a relative name reads nothing, even where the current
// folder holds a file of that name: a program started from the downloads folder has it there.
TEST_F(XmlLoadFromFile, ARelativeNameIsNeverReadFromTheCurrentFolder)
{
    m_folder.Write(L"plain.xml", "<p/>");
    // WorkingFolder makes the temporary folder current, so a plain.xml really is present in the
    // current folder.
    const WorkingFolder working(m_folder.Path());
    ASSERT_TRUE(working.IsSet());
    // An empty folder, a dot-relative folder and a root-relative folder are all short of a full
    // path, so each load must fail to open the file.
    for (const wchar_t* folder : {L"", L".\\", L"\\"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(folder)));
        FolderSettings::folder = folder;
        CXmlDocument document;
        EXPECT_FALSE(document.LoadFromFile(L"plain.xml"));
        EXPECT_EQ(LastError(document), L"Error opening file");
    }
}

// --- items of the skin archive ---

// Stands in for the archive reader: minizip over the generated skin.zip.
struct ZipSettings {
    static CUIString folder;
    static CUIString archive;
    static CUIString password;
    static bool cached;
    static void* handle;
    // opens and closes count the calls to Open and Close. Tests use them to check that every
    // archive opened for a load is closed, and that a cached handle causes no opens at all.
    static int opens;
    static int closes;
    // Holds the narrow password the loader passed to Open, or "(null)" when it passed none.
    static std::string lastPassword;
    // When nonzero, Unzip returns this value at once instead of reading, which simulates a failed
    // unzip.
    static DWORD unzipResult;

    static CUIString Folder() { return folder; }
    static CUIString Archive() { return archive; }
    static CUIString Password() { return password; }
    static bool Cached() { return cached; }
    static void* Handle() { return handle; }

    // Opens the archive through minizip using the Win32 wide file functions, so the path is taken
    // as UTF-16.
    static void* Open(LPCWSTR path, const char* pw)
    {
        ++opens;
        lastPassword = pw != nullptr ? pw : "(null)";
        zlib_filefunc64_def io;
        fill_win32_filefunc64W(&io);
        return unzOpen2_64(path, &io);
    }
    static void Close(void* zip)
    {
        ++closes;
        unzClose(zip);
    }
    static bool Find(void* zip, LPCWSTR name, int* index, DWORD* size)
    {
        // The buffer allows three bytes per character, which is the most that UTF-8 needs for any
        // single UTF-16 unit. The name is converted because unzLocateFile takes narrow names.
        char narrow[MAX_PATH * 3] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
        // A case-sensitivity argument of 2 asks minizip for a name match that ignores case.
        if (unzLocateFile(zip, narrow, 2) != UNZ_OK) {
            return false;
        }
        // Only the uncompressed size is reported. The index is always 0 because Unzip reads
        // whichever item the last locate left current.
        unz_file_info64 info = {};
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        *index = 0;
        *size = static_cast<DWORD>(info.uncompressed_size);
        return true;
    }
    // Reads the item that Find located last.
    static DWORD Unzip(void* zip, int, void* buffer, DWORD size)
    {
        if (unzipResult != 0) {
            return unzipResult;
        }
        // The loader treats any nonzero return as failure; the archive table below checks two
        // different nonzero values.
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            return 0x5000000;
        }
        const int read = unzReadCurrentFile(zip, buffer, size);
        unzCloseCurrentFile(zip);
        // A short read counts as failure, so a truncated item never loads.
        return read == static_cast<int>(size) ? 0 : 0x5000000;
    }

    // Points every archive hook at these functions, so each load reads the current static settings
    // through them.
    static XmlResourceHooks Hooks()
    {
        XmlResourceHooks hooks;
        hooks.GetResourceFolder = &Folder;
        hooks.GetResourceArchive = &Archive;
        hooks.GetResourceArchivePassword = &Password;
        hooks.IsResourceArchiveCached = &Cached;
        hooks.GetResourceArchiveHandle = &Handle;
        hooks.ZipOpenFile = &Open;
        hooks.ZipClose = &Close;
        hooks.ZipFindItem = &Find;
        hooks.ZipUnzipToMemory = &Unzip;
        return hooks;
    }
};
CUIString ZipSettings::folder;
CUIString ZipSettings::archive;
CUIString ZipSettings::password;
bool ZipSettings::cached = false;
void* ZipSettings::handle = nullptr;
int ZipSettings::opens = 0;
int ZipSettings::closes = 0;
std::string ZipSettings::lastPassword;
DWORD ZipSettings::unzipResult = 0;

class XmlLoadFromArchive : public testing::Test {
protected:
    void SetUp() override
    {
        // The corpus folder holds the generated skin.zip. Every test starts with no password, no
        // cached handle, zeroed counters and an Unzip that succeeds.
        ZipSettings::folder = CorpusFolder().c_str();
        ZipSettings::archive = L"skin.zip";
        ZipSettings::password = L"";
        ZipSettings::cached = false;
        ZipSettings::handle = nullptr;
        ZipSettings::opens = 0;
        ZipSettings::closes = 0;
        ZipSettings::unzipResult = 0;
        ZvUI::SetXmlResourceHooks(ZipSettings::Hooks());
    }
    void TearDown() override { ZvUI::SetXmlResourceHooks(XmlResourceHooks()); }
};

TEST_F(XmlLoadFromArchive, FindsItemsByBackslashNamesInAnyCase)
{
    const std::vector<std::string> expected = ReadLines(CorpusFolder() + L"mainframe.tree");
    ASSERT_FALSE(expected.empty());
    // Forward slashes, backslashes and mixed case must all reach the same item. Find asks minizip
    // for a match that ignores case.
    for (const wchar_t* name : {L"Skin/Main.XML", L"skin\\main.xml", L"SKIN\\MAIN.xml"}) {
        SCOPED_TRACE(testing::Message() << ZvUITest::Escape(name));
        CXmlDocument document;
        ASSERT_TRUE(document.LoadFromFile(name)) << ZvUITest::Escape(LastError(document).c_str());
        EXPECT_EQ(DumpTree(document), expected);
    }
    CXmlDocument document;
    ASSERT_TRUE(document.LoadFromFile(L"skin\\sub\\res.XML"));
    EXPECT_EQ(DumpTree(document), ReadLines(CorpusFolder() + L"res.tree"));
}

TEST_F(XmlLoadFromArchive, ReportsMissingEmptyOversizedAndBrokenItems)
{
    struct Row {
        const wchar_t* name;
        DWORD unzipResult;
        bool loads;
        const wchar_t* message;
    };
    const Row rows[] = {
        {L"nothere.xml", 0, false, L"Could not find ziped file"},
        {L"empty.xml", 0, false, L"File is empty"},
        {L"big.xml", 0, false, L"File too large"},
        {L"exact.xml", 0, true, L""},
        {L"skin/main.xml", 0x5000000, false, L"Could not unzip file"},
        {L"skin/main.xml", 0x1000, false, L"Could not unzip file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(ZvUITest::Escape(row.name));
        // The last two rows do find skin/main.xml, but force Unzip to return a nonzero value, so
        // the failure comes from reading rather than from locating.
        ZipSettings::unzipResult = row.unzipResult;
        CXmlDocument document;
        EXPECT_EQ(document.LoadFromFile(row.name), row.loads);
        EXPECT_EQ(LastError(document), row.message);
        EXPECT_EQ(LastLocation(document), L"");
    }
    // Every archive opened for a load is closed again, failures included.
    EXPECT_EQ(ZipSettings::opens, 6);
    EXPECT_EQ(ZipSettings::closes, 6);
}

TEST_F(XmlLoadFromArchive, MissingArchiveIsReported)
{
    ZipSettings::archive = L"nothere.zip";
    CXmlDocument document;
    EXPECT_FALSE(document.LoadFromFile(L"skin/main.xml"));
    EXPECT_EQ(LastError(document), L"Error opening zip file");
    ZipSettings::cached = true;
    // With the cached flag set but the handle still null, the load reports the same open failure.
    EXPECT_FALSE(document.LoadFromFile(L"skin/main.xml"));
    EXPECT_EQ(LastError(document), L"Error opening zip file");

    // An archive named without a full folder is not opened from the current folder.
    const WorkingFolder working(CorpusFolder());
    ASSERT_TRUE(working.IsSet());
    ZipSettings::cached = false;
    ZipSettings::archive = L"skin.zip";
    ZipSettings::folder = L"";
    // The open count is captured here so that the final check proves Open was never called for an
    // archive name without a full folder.
    const int opens = ZipSettings::opens;
    EXPECT_FALSE(document.LoadFromFile(L"skin/main.xml"));
    EXPECT_EQ(LastError(document), L"Error opening zip file");
    EXPECT_EQ(ZipSettings::opens, opens);
}

TEST_F(XmlLoadFromArchive, CachedArchiveIsUsedAndLeftOpen)
{
    ZipSettings::cached = true;
    // The test opens the archive itself and hands the handle over as the cached one. The counter
    // is reset afterwards so that only the loader's own opens are counted.
    ZipSettings::handle = ZipSettings::Open((CorpusFolder() + L"skin.zip").c_str(), nullptr);
    ASSERT_NE(ZipSettings::handle, nullptr);
    ZipSettings::opens = 0;
    CXmlDocument document;
    EXPECT_TRUE(document.LoadFromFile(L"skin/main.xml"));
    EXPECT_FALSE(document.LoadFromFile(L"nothere.xml"));
    EXPECT_EQ(ZipSettings::opens, 0);
    EXPECT_EQ(ZipSettings::closes, 0);
    // The test owns the cached handle and closes it. This raises closes only after the checks have
    // run.
    ZipSettings::Close(ZipSettings::handle);
}

TEST_F(XmlLoadFromArchive, PasswordIsPassedInTheAnsiCodePage)
{
    // The loader turns the wide password into a narrow one before calling Open. An ASCII password
    // comes out the same in any ANSI code page.
    ZipSettings::password = L"secret";
    CXmlDocument document;
    EXPECT_TRUE(document.LoadFromFile(L"skin/main.xml"));
    EXPECT_EQ(ZipSettings::lastPassword, "secret");
}

} // namespace
