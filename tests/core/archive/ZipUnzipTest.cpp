// Unpacking to memory, files and handles; passwords; damaged archives.

#include "ArchiveFixtures.h"

#include "archive/ZipArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ZvUI;
using namespace ZvTest;

namespace {

struct ZipCloser {
    // The result of ZipClose is dropped, so this can serve as a unique_ptr deleter. It closes the
    // archive on every way out of a test, including a failed ASSERT.
    void operator()(ZipHandle* zip) const { (void)ZipClose(zip); }
};
using ZipPtr = std::unique_ptr<ZipHandle, ZipCloser>;

ZipPtr Open(const std::wstring& archive, const char* password = nullptr)
{
    // A null password, the default, opens without one. If the open fails, the returned pointer is
    // empty, which the tests check with ASSERT_TRUE.
    return ZipPtr(ZipOpenFile(ArchivePath(archive).c_str(), password));
}

// Whole item in one call into a buffer of its uncompressed size, the way the skin loaders read.
ZipResult UnzipWhole(ZipHandle* zip, const std::wstring& name, std::string* data)
{
    // ZipFindItem fills e with the item's index and uncompressed size. The buffer gets exactly
    // that size, so a single ZipUnzipToMemory call can deliver everything.
    ZipEntry e;
    ZipResult r = ZipFindItem(zip, name.c_str(), true, nullptr, &e);
    if (r != ZR_OK)
        return r;
    data->assign(static_cast<size_t>(e.unc_size), '\0');
    // An empty item gets a null buffer with length 0, and EmptyItemsAndFolders expects ZR_OK for
    // that. A null buffer with a nonzero length is refused, as
    // NegativeAndTooLargeIndicesAreRefused shows.
    return ZipUnzipToMemory(zip, e.index, data->empty() ? nullptr : &(*data)[0], e.unc_size);
}

std::wstring Backslashed(std::wstring name)
{
    // Archive names use '/', while the tree on disk is reached with '\\'. For example,
    // "skin/images/logo.png" becomes "skin\\images\\logo.png".
    for (wchar_t& c : name)
        if (c == L'/')
            c = L'\\';
    return name;
}

// These are the only result codes the damage fuzzing accepts; any other value from ZipGetItem or
// ZipUnzipToMemory fails the check.
const std::set<DWORD> kKnownResults = {ZR_OK,      ZR_NOFILE, ZR_WRITE,    ZR_NOTFOUND, ZR_MORE, ZR_CORRUPT,
                                       ZR_READ,    ZR_PASSWORD, ZR_ARGS,   ZR_FLATE};

} // namespace

// --- to memory ---

TEST(ZipUnzipToMemory, WholeItemsMatchTheFilesTheyWereMadeFrom)
{
    // The three archives are compared against the same tree on disk. Folder entries are skipped
    // because they have no file to compare with.
    for (const wchar_t* archive : {L"infozip_deflate.zip", L"infozip_stored.zip", L"infozip_streamed.zip"}) {
        SCOPED_TRACE(archive);
        ZipPtr zip = Open(archive);
        ASSERT_TRUE(zip);
        for (const ManifestItem& item : LoadManifest(archive)) {
            if (item.isDir)
                continue;
            std::string data;
            ASSERT_EQ(ZR_OK, UnzipWhole(zip.get(), item.name, &data)) << item.name;
            EXPECT_EQ(ReadWholeFile(TreePath(Backslashed(item.name))), data) << item.name;
        }
    }
}

TEST(ZipUnzipToMemory, EveryPythonItemMatchesZipfilesCrc)
{
    ZipPtr zip = Open(L"python.zip");
    ASSERT_TRUE(zip);
    const auto manifest = LoadManifest(L"python.zip");
    // Items are unzipped by position, so this relies on the manifest listing them in the archive's
    // own order. Each result is checked by CRC, not by comparing files.
    for (size_t i = 0; i < manifest.size(); ++i) {
        std::string data(manifest[i].size, '\0');
        ASSERT_EQ(ZR_OK, ZipUnzipToMemory(zip.get(), static_cast<int>(i), data.empty() ? nullptr : &data[0],
                                          manifest[i].size))
            << manifest[i].name;
        EXPECT_EQ(manifest[i].crc, Crc32(data.data(), data.size())) << manifest[i].name;
    }
    std::string big;
    ASSERT_EQ(ZR_OK, UnzipWhole(zip.get(), L"big.bin", &big));
    const std::string logo = ReadWholeFile(TreePath(L"skin\\images\\logo.png"));
    // big.bin must unpack to logo.png twice in a row.
    EXPECT_EQ(logo + logo, big);
}

TEST(ZipUnzipToMemory, PiecesContinueWhereTheLastOneStopped)
{
    const std::string logo = ReadWholeFile(TreePath(L"skin\\images\\logo.png"));
    for (const wchar_t* archive : {L"infozip_deflate.zip", L"infozip_stored.zip"}) {
        // The sizes range from single bytes up to a piece larger than many items. A piece larger
        // than the item gives one call that returns ZR_OK at once.
        for (unsigned piece : {1u, 999u, 16384u, 40000u}) {
            SCOPED_TRACE(testing::Message() << archive << " piece " << piece);
            ZipPtr zip = Open(archive);
            ASSERT_TRUE(zip);
            int index = -1;
            ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"skin/images/logo.png", false, &index, nullptr));
            std::string joined;
            std::string buffer(piece, '\0');
            ZipResult r = ZR_MORE;
            int calls = 0;
            // The cap of 200000 calls ends the loop if ZR_MORE never stops. One-byte pieces over
            // the logo need as many calls as it has bytes.
            while (r == ZR_MORE && calls < 200000) {
                r = ZipUnzipToMemory(zip.get(), index, &buffer[0], piece);
                // The last piece fills only part of the buffer, so only the bytes still missing
                // from the logo are appended.
                joined.append(buffer.data(), std::min<size_t>(piece, logo.size() - joined.size()));
                ++calls;
            }
            EXPECT_EQ(ZR_OK, r);
            // The expected count is the size divided by the piece, rounded up. For example, a
            // 2500-byte item read in pieces of 999 takes (2500 + 998) / 999 = 3 calls: 999, 999
            // and 502 bytes.
            EXPECT_EQ(static_cast<int>((logo.size() + piece - 1) / piece), calls);
            EXPECT_EQ(logo, joined);
            // The item stays open after its last bytes; one more call delivers nothing and ends it.
            EXPECT_EQ(ZR_OK, ZipUnzipToMemory(zip.get(), index, &buffer[0], piece));
        }
    }
}

TEST(ZipUnzipToMemory, AnyOtherCallRestartsAnItemReadInPieces)
{
    ZipPtr zip = Open(L"infozip_deflate.zip");
    ASSERT_TRUE(zip);
    const std::string logo = ReadWholeFile(TreePath(L"skin\\images\\logo.png"));
    int logoIndex = -1;
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"skin/images/logo.png", false, &logoIndex, nullptr));
    char part[500];
    // The first read gives bytes 0 to 499, so the second must give bytes 500 to 999.
    ASSERT_EQ(ZR_MORE, ZipUnzipToMemory(zip.get(), logoIndex, part, sizeof(part)));
    ASSERT_EQ(ZR_MORE, ZipUnzipToMemory(zip.get(), logoIndex, part, sizeof(part)));
    EXPECT_EQ(logo.substr(500, 500), std::string(part, sizeof(part)));

    ZipEntry e;
    // Only ZipGetItem runs in between, yet the next read of the logo starts again at byte 0.
    ASSERT_EQ(ZR_OK, ZipGetItem(zip.get(), 0, &e));
    ASSERT_EQ(ZR_MORE, ZipUnzipToMemory(zip.get(), logoIndex, part, sizeof(part)));
    EXPECT_EQ(logo.substr(0, 500), std::string(part, sizeof(part)));

    // Reading another item in between also starts the first one over.
    std::string readme;
    ASSERT_EQ(ZR_OK, UnzipWhole(zip.get(), L"readme.txt", &readme));
    ASSERT_EQ(ZR_MORE, ZipUnzipToMemory(zip.get(), logoIndex, part, sizeof(part)));
    EXPECT_EQ(logo.substr(0, 500), std::string(part, sizeof(part)));
}

TEST(ZipUnzipToMemory, EmptyItemsAndFolders)
{
    ZipPtr zip = Open(L"infozip_deflate.zip");
    ASSERT_TRUE(zip);
    // The string starts as "x" to show that unpacking an empty item really clears it. The folder
    // entry "skin/" also unpacks with ZR_OK.
    std::string data = "x";
    EXPECT_EQ(ZR_OK, UnzipWhole(zip.get(), L"empty.txt", &data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(ZR_OK, UnzipWhole(zip.get(), L"skin/", &data));
}

TEST(ZipUnzip, NegativeAndTooLargeIndicesAreRefused)
{
    ZipPtr zip = Open(L"python.zip");
    ASSERT_TRUE(zip);
    ZipEntry summary;
    // Index -1 asks for a summary, whose index field holds the item count. That makes
    // summary.index the first index past the end.
    ASSERT_EQ(ZR_OK, ZipGetItem(zip.get(), -1, &summary));
    CScratchFolder scratch;
    ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), scratch.Path().c_str()));
    HANDLE h = CreateFileW((scratch.Path() + L"h.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    char buffer[64];
    // Every bad index must be refused by all three unpack calls, to memory, to a file and to a
    // handle.
    for (int bad : {-1, -2, -1000, INT_MIN, summary.index, summary.index + 5}) {
        EXPECT_EQ(ZR_ARGS, ZipUnzipToMemory(zip.get(), bad, buffer, sizeof(buffer))) << bad;
        EXPECT_EQ(ZR_ARGS, ZipUnzipToFile(zip.get(), bad, L"out.bin")) << bad;
        EXPECT_EQ(ZR_ARGS, ZipUnzipToHandle(zip.get(), bad, h)) << bad;
    }
    CloseHandle(h);
    // Only the test's own h.bin may exist, so a refused ZipUnzipToFile must not create out.bin.
    EXPECT_EQ(std::vector<std::wstring>{L"h.bin"}, ListFolder(scratch.Path()));
    // A null buffer with a nonzero length is refused even for a valid index.
    EXPECT_EQ(ZR_ARGS, ZipUnzipToMemory(zip.get(), 0, nullptr, 10));
}

// --- to files and handles ---

TEST(ZipUnzipToFile, ExtractingEveryItemRebuildsTheTree)
{
    for (const wchar_t* archive : {L"infozip_deflate.zip", L"infozip_stored.zip"}) {
        SCOPED_TRACE(archive);
        CScratchFolder scratch;
        ZipPtr zip = Open(archive);
        ASSERT_TRUE(zip);
        // The base folder "out" does not exist yet; unpacking creates it and every folder under
        // it.
        ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), (scratch.Path() + L"out").c_str()));
        ZipEntry summary;
        ASSERT_EQ(ZR_OK, ZipGetItem(zip.get(), -1, &summary));
        for (int i = 0; i < summary.index; ++i) {
            ZipEntry e;
            ASSERT_EQ(ZR_OK, ZipGetItem(zip.get(), i, &e));
            // Each item is unpacked under its own name. Folder entries become folders, which the
            // check on skin\\images below relies on.
            ASSERT_EQ(ZR_OK, ZipUnzipToFile(zip.get(), i, e.name)) << e.name;
        }
        const std::wstring out = scratch.Path() + L"out\\";
        EXPECT_TRUE(GetFileAttributesW((out + L"skin\\images").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        for (const wchar_t* file : {L"skin\\images\\logo.png", L"skin\\Main.XML", L"readme.txt", L"empty.txt"}) {
            EXPECT_EQ(ReadWholeFile(TreePath(file)), ReadWholeFile(out + file)) << file;
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((out + file).c_str())) << file;
        }

        // The file carries the item's times.
        HANDLE h = CreateFileW((out + L"skin\\images\\logo.png").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        FILETIME c, a, m;
        ASSERT_TRUE(GetFileTime(h, &c, &a, &m));
        CloseHandle(h);
        // The file's modification time must equal the time stored for logo.png in the fixture,
        // converted from Unix seconds.
        EXPECT_EQ(UnixToFileTime(1600000000), FileTimeValue(m));
    }
}

TEST(ZipUnzipToFile, HostileNamesStayInsideTheBaseFolder)
{
    CScratchFolder jail;
    ZipPtr zip = Open(L"python.zip");
    ASSERT_TRUE(zip);
    const std::wstring base = jail.Path() + L"out\\";
    ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), base.c_str()));
    ZipEntry summary;
    ASSERT_EQ(ZR_OK, ZipGetItem(zip.get(), -1, &summary));
    // Each name must either unpack or fail with ZR_NOFILE; no other result is accepted.
    for (int i = 0; i < summary.index; ++i) {
        ZipEntry e;
        ASSERT_EQ(ZR_OK, ZipGetItem(zip.get(), i, &e));
        // Some names cannot be files on Windows (an empty one); they fail, nothing else happens.
        const ZipResult r = ZipUnzipToFile(zip.get(), i, e.name);
        EXPECT_TRUE(r == ZR_OK || r == ZR_NOFILE) << e.name << " " << r;
    }
    // Nothing may appear beside "out": the checks below show that "..", drive letters and a
    // leading "\\\\" are removed, not followed.
    EXPECT_EQ(std::vector<std::wstring>{L"out"}, ListFolder(jail.Path()));
    // For example, "../../evil.txt" lands as base\\evil.txt, "C:\\skin\\a.png" as
    // base\\skin\\a.png, and "\\\\server\\share\\s.txt" as base\\server\\share\\s.txt. Non-ASCII
    // names are kept as they are.
    EXPECT_EQ("content of ../../evil.txt\n", ReadWholeFile(base + L"evil.txt"));
    EXPECT_EQ("content of ..\\..\\evil2.txt\n", ReadWholeFile(base + L"evil2.txt"));
    EXPECT_EQ("content of C:\\skin\\a.png\n", ReadWholeFile(base + L"skin\\a.png"));
    EXPECT_EQ("content of \\\\server\\share\\s.txt\n", ReadWholeFile(base + L"server\\share\\s.txt"));
    EXPECT_EQ("content of 皮肤/图标.png\n", ReadWholeFile(base + L"皮肤\\图标.png"));
    EXPECT_TRUE(GetFileAttributesW((base + L"unix_dir").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(ZipUnzipToFile, AbsoluteTargetsIgnoreTheBaseFolder)
{
    CScratchFolder scratch;
    ZipPtr zip = Open(L"infozip_deflate.zip");
    ASSERT_TRUE(zip);
    // The base folder is given with a trailing '/'; the relative case below shows it is still
    // joined correctly.
    ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), (scratch.Path() + L"base/").c_str()));
    int index = -1;
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"readme.txt", false, &index, nullptr));
    const std::wstring target = scratch.Path() + L"elsewhere\\deep\\copy.txt";
    // The target's missing folders, elsewhere and deep, are created. The base folder is not
    // prefixed to it, which the next check confirms.
    ASSERT_EQ(ZR_OK, ZipUnzipToFile(zip.get(), index, target.c_str()));
    EXPECT_EQ(ReadWholeFile(TreePath(L"readme.txt")), ReadWholeFile(target));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((scratch.Path() + L"base\\elsewhere").c_str()));

    // A relative target with folders lands under the base folder.
    ASSERT_EQ(ZR_OK, ZipUnzipToFile(zip.get(), index, L"x/y\\z.txt"));
    EXPECT_EQ(ReadWholeFile(TreePath(L"readme.txt")), ReadWholeFile(scratch.Path() + L"base\\x\\y\\z.txt"));
}

TEST(ZipUnzipToHandle, WritesIntoTheCallersOpenFile)
{
    CScratchFolder scratch;
    ZipPtr zip = Open(L"infozip_deflate.zip");
    ASSERT_TRUE(zip);
    int logo = -1;
    int folder = -1;
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"skin/images/logo.png", false, &logo, nullptr));
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"skin/images/", false, &folder, nullptr));
    const std::wstring path = scratch.Path() + L"joined.bin";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // Each call writes at the handle's current position and leaves the handle open. The folder
    // entry adds no bytes, so the file ends up as logo, logo and then "end".
    ASSERT_EQ(ZR_OK, ZipUnzipToHandle(zip.get(), logo, h));
    ASSERT_EQ(ZR_OK, ZipUnzipToHandle(zip.get(), folder, h));
    ASSERT_EQ(ZR_OK, ZipUnzipToHandle(zip.get(), logo, h));
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "end", 3, &written, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    const std::string logoBytes = ReadWholeFile(TreePath(L"skin\\images\\logo.png"));
    EXPECT_EQ(logoBytes + logoBytes + "end", ReadWholeFile(path));
}

TEST(ZipUnzipToHandle, AReadOnlyHandleFailsToWrite)
{
    ZipPtr zip = Open(L"infozip_deflate.zip");
    ASSERT_TRUE(zip);
    int index = -1;
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"readme.txt", false, &index, nullptr));
    HANDLE h = CreateFileW(TreePath(L"readme.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // A handle opened only for reading makes the write fail with ZR_WRITE.
    EXPECT_EQ(ZR_WRITE, ZipUnzipToHandle(zip.get(), index, h));
    CloseHandle(h);
}

// --- passwords ---

TEST(ZipPassword, TheRightPasswordUnpacksEveryItem)
{
    // The same password opens the archive for every item.
    ZipPtr zip = Open(L"infozip_password.zip", "secret");
    ASSERT_TRUE(zip);
    for (const ManifestItem& item : LoadManifest(L"infozip_password.zip")) {
        if (item.isDir)
            continue;
        std::string data;
        ASSERT_EQ(ZR_OK, UnzipWhole(zip.get(), item.name, &data)) << item.name;
        EXPECT_EQ(ReadWholeFile(TreePath(Backslashed(item.name))), data) << item.name;
    }
    CScratchFolder scratch;
    ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), scratch.Path().c_str()));
    int index = -1;
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"skin/images/logo.png", false, &index, nullptr));
    // Unpacking to a file with the password works like unpacking to memory.
    ASSERT_EQ(ZR_OK, ZipUnzipToFile(zip.get(), index, L"logo.png"));
    EXPECT_EQ(ReadWholeFile(TreePath(L"skin\\images\\logo.png")), ReadWholeFile(scratch.Path() + L"logo.png"));
}

TEST(ZipPassword, AWrongOrMissingPasswordIsNamed)
{
    // The four cases are no password at all, a different word, an empty string and the right word
    // in the wrong case. Each one must give ZR_PASSWORD.
    for (const char* password : {static_cast<const char*>(nullptr), "wrong", "", "Secret"}) {
        SCOPED_TRACE(password ? password : "(none)");
        ZipPtr zip = Open(L"infozip_password.zip", password);
        ASSERT_TRUE(zip);
        // Names, sizes and times need no password.
        ZipEntry e;
        ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"skin/Main.XML", false, nullptr, &e));
        EXPECT_EQ(1153, e.unc_size);
        std::string data;
        EXPECT_EQ(ZR_PASSWORD, UnzipWhole(zip.get(), L"skin/Main.XML", &data));
        wchar_t text[64];
        // ZR_RECENT formats the text of the most recent result. It must name the password and not
        // report a general failure.
        ZipFormatMessage(ZR_RECENT, text, 64);
        EXPECT_STREQ(L"Correct password required", text);

        // No file is made (or emptied) for an item that cannot be read.
        CScratchFolder scratch;
        WriteWholeFile(scratch.Path() + L"keep.xml", "precious");
        ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), scratch.Path().c_str()));
        // The refusal must leave the old file's content as it was.
        EXPECT_EQ(ZR_PASSWORD, ZipUnzipToFile(zip.get(), e.index, L"keep.xml"));
        EXPECT_EQ("precious", ReadWholeFile(scratch.Path() + L"keep.xml"));
    }
    // The archive's one-byte password check lets about one wrong password in 256 through (its
    // encryption header is random at every build); what those decrypt to is no data either,
    // whether it is then inflated or, stored, only checked against its CRC.
    for (const wchar_t* archive : {L"infozip_password.zip", L"infozip_stored_password.zip"}) {
        // At about one in 256, 2048 tries let roughly eight passwords per archive through the
        // header check. The checks behind it then run for both the deflated and the stored
        // archive.
        for (int i = 0; i < 2048; ++i) {
            const std::string password = "wrong-" + std::to_string(i);
            ZipPtr zip = Open(archive, password.c_str());
            ASSERT_TRUE(zip);
            std::string data;
            ASSERT_EQ(ZR_PASSWORD, UnzipWhole(zip.get(), L"skin/Main.XML", &data)) << archive << " " << password;
        }
    }
}

// --- damaged archives ---

TEST(ZipDamaged, ACrcMismatchIsAnErrorNotSuccess)
{
    ZipPtr zip = Open(L"crc_bad.zip");
    ASSERT_TRUE(zip);
    // stored.txt and deflated.txt are the damaged items, one for each storage method.
    for (const wchar_t* name : {L"stored.txt", L"deflated.txt"}) {
        std::string data;
        EXPECT_EQ(ZR_CORRUPT, UnzipWhole(zip.get(), name, &data)) << name;

        // In pieces, every piece but the last is fine; the last one tells.
        int index = -1;
        ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), name, false, &index, nullptr));
        char piece[100];
        ZipResult r = ZR_MORE;
        // The cap of 1000 calls ends the loop if ZR_MORE never stops. In 100-byte pieces only the
        // final call can report the mismatch.
        for (int calls = 0; r == ZR_MORE && calls < 1000; ++calls)
            r = ZipUnzipToMemory(zip.get(), index, piece, sizeof(piece));
        EXPECT_EQ(ZR_CORRUPT, r) << name;

        CScratchFolder scratch;
        ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), scratch.Path().c_str()));
        // The same damaged item must also fail when unpacked to a file or to a handle.
        EXPECT_EQ(ZR_CORRUPT, ZipUnzipToFile(zip.get(), index, L"out.txt")) << name;
        HANDLE h = CreateFileW((scratch.Path() + L"h.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        EXPECT_EQ(ZR_CORRUPT, ZipUnzipToHandle(zip.get(), index, h)) << name;
        CloseHandle(h);
    }
    std::string good;
    // good.txt is still readable through the same open archive after all those errors.
    EXPECT_EQ(ZR_OK, UnzipWhole(zip.get(), L"good.txt", &good));
    EXPECT_EQ("this one is fine\n", good);
}

TEST(ZipDamaged, ADamagedItemLeavesTheFileItWouldReplaceAsItWas)
{
    ZipPtr zip = Open(L"crc_bad.zip");
    ASSERT_TRUE(zip);
    CScratchFolder scratch;
    ASSERT_EQ(ZR_OK, ZipSetBaseDir(zip.get(), scratch.Path().c_str()));
    for (const wchar_t* name : {L"stored.txt", L"deflated.txt"}) {
        // kept.txt is written again before each item, so each item is checked against an intact
        // file.
        WriteWholeFile(scratch.Path() + L"kept.txt", "precious");
        int index = -1;
        ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), name, false, &index, nullptr));
        EXPECT_EQ(ZR_CORRUPT, ZipUnzipToFile(zip.get(), index, L"kept.txt")) << name;
        EXPECT_EQ("precious", ReadWholeFile(scratch.Path() + L"kept.txt")) << name;
        // Only kept.txt may be listed, so no partial or temporary file is left behind.
        EXPECT_EQ(ListFolder(scratch.Path()), std::vector<std::wstring>{L"kept.txt"}) << "a partial file stayed";
    }
    // A good item replaces the old file whole.
    int index = -1;
    ASSERT_EQ(ZR_OK, ZipFindItem(zip.get(), L"good.txt", false, &index, nullptr));
    ASSERT_EQ(ZR_OK, ZipUnzipToFile(zip.get(), index, L"kept.txt"));
    EXPECT_EQ("this one is fine\n", ReadWholeFile(scratch.Path() + L"kept.txt"));
    EXPECT_EQ(ListFolder(scratch.Path()), std::vector<std::wstring>{L"kept.txt"});
}

TEST(ZipDamaged, ABadLocalSignatureSpoilsOnlyItsItem)
{
    ZipPtr zip = Open(L"badsig.zip");
    ASSERT_TRUE(zip);
    int index = -1;
    ZipEntry e;
    // The item is still found and its index is set even though ZR_CORRUPT is returned. Unpacking
    // by that index must then fail in every form.
    EXPECT_EQ(ZR_CORRUPT, ZipFindItem(zip.get(), L"readme.txt", false, &index, &e));
    EXPECT_GE(index, 0);
    char buffer[64];
    EXPECT_EQ(ZR_CORRUPT, ZipUnzipToMemory(zip.get(), index, buffer, sizeof(buffer)));
    EXPECT_EQ(ZR_CORRUPT, ZipUnzipToFile(zip.get(), index, L"never.txt"));
    std::string data;
    // Another item in the same archive unpacks normally.
    EXPECT_EQ(ZR_OK, UnzipWhole(zip.get(), L"skin/Main.XML", &data));
    EXPECT_EQ(ReadWholeFile(TreePath(L"skin\\Main.XML")), data);
}

TEST(ZipDamaged, FlippedBytesInDeflatedDataAreAnError)
{
    ZipPtr zip = Open(L"flipped.zip");
    ASSERT_TRUE(zip);
    std::string data;
    const ZipResult r = UnzipWhole(zip.get(), L"skin/images/logo.png", &data);
    // Either error is accepted, because the flipped bytes may be caught by inflate or only by the
    // CRC.
    EXPECT_TRUE(r == ZR_FLATE || r == ZR_CORRUPT) << r;
    // The next item still unpacks through the same handle after the failure.
    EXPECT_EQ(ZR_OK, UnzipWhole(zip.get(), L"readme.txt", &data));
}

TEST(ZipDamaged, ABrokenCentralRecordIsCorruptFromThereOn)
{
    ZipPtr zip = Open(L"cd_flipped.zip");
    // If the open fails, the most recent result must read as a failure to open.
    if (!zip) {
        // The library may refuse the whole directory; that is an answer too.
        wchar_t text[64];
        ZipFormatMessage(ZR_RECENT, text, 64);
        EXPECT_STREQ(L"Couldn't create/open file", text);
        return;
    }
    ZipEntry e;
    // Item 0 comes before the broken record. Items 1 to 3 come after it and must be corrupt.
    EXPECT_EQ(ZR_OK, ZipGetItem(zip.get(), 0, &e));
    EXPECT_EQ(ZR_CORRUPT, ZipGetItem(zip.get(), 1, &e));
    EXPECT_EQ(ZR_CORRUPT, ZipGetItem(zip.get(), 3, &e));
    char buffer[16];
    EXPECT_EQ(ZR_CORRUPT, ZipUnzipToMemory(zip.get(), 2, buffer, sizeof(buffer)));
    // Item 0 still answers ZR_OK after the errors, so the errors do not carry over to later calls.
    EXPECT_EQ(ZR_OK, ZipGetItem(zip.get(), 0, &e));
}

// Every single flipped byte and every cut of a small archive: known answers, never a crash.
TEST(ZipDamaged, EveryFlippedByteAndEveryCutIsAnsweredCalmly)
{
    const std::string src = ReadWholeFile(ArchivePath(L"crc_bad.zip"));
    ASSERT_FALSE(src.empty());
    // One 4096-byte buffer is shared by every item and every damaged copy.
    std::string buffer(4096, '\0');
    auto exercise = [&](const std::string& bytes) {
        // ZipOpenMemory reads the damaged copy held in bytes. Failing to open it is an accepted
        // answer.
        ZipHandle* zip = ZipOpenMemory(bytes.data(), static_cast<unsigned>(bytes.size()), nullptr);
        if (!zip)
            return;
        ZipEntry summary;
        EXPECT_EQ(ZR_OK, ZipGetItem(zip, -1, &summary));
        // At most 8 items are tried per copy, and at most 64 calls per item, so each damaged copy
        // finishes quickly.
        for (int i = 0; i < summary.index && i < 8; ++i) {
            ZipEntry e;
            const ZipResult g = ZipGetItem(zip, i, &e);
            EXPECT_TRUE(kKnownResults.count(g)) << g;
            ZipResult r = ZR_MORE;
            for (int calls = 0; r == ZR_MORE && calls < 64; ++calls)
                r = ZipUnzipToMemory(zip, i, &buffer[0], static_cast<unsigned>(buffer.size()));
            EXPECT_TRUE(kKnownResults.count(r)) << r;
        }
        // Closing must succeed whatever the unpacking returned.
        EXPECT_EQ(ZR_OK, ZipClose(zip));
    };
    for (size_t pos = 0; pos < src.size(); ++pos) {
        // Each copy changes exactly one byte by XOR with a fixed mask, so every position is
        // damaged once.
        std::string bytes = src;
        bytes[pos] = static_cast<char>(bytes[pos] ^ 0x5A);
        exercise(bytes);
    }
    // Cuts go every 7 bytes from length 0, so the empty input is tried too, while the full length
    // is not.
    for (size_t len = 0; len < src.size(); len += 7)
        exercise(src.substr(0, len));
}
