// A settings file replaced as the uninstaller replaces it on Windows: the bytes change, the file
// stays what it was to the system, and a file that may not be replaced is left as it was.

#include "WinFileReplace.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// True when the loaded ntdll exports wine_get_version, which Windows' own ntdll does not; only the
// alternate-stream test uses it, to skip itself.
bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A fresh temporary directory per instance; its destructor deletes the top-level files it holds
// and then the directory itself.
class Folder
{
public:
    Folder()
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps parallel test processes apart, and the counter keeps folders within
        // one run apart; for example, the second folder made by process 4120 ends in
        // "zvreplace-4120-2". GetTempPathW's result ends in a backslash, so no separator is added.
        m_path = std::wstring(temp) + L"zvreplace-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                 + std::to_wstring(++s_count);
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~Folder()
    {
        // Attributes are reset before deleting because DeleteFileW refuses a read-only file, which
        // is what the read-only test leaves behind.
        for (const std::wstring &name : Names()) {
            const std::wstring path = Sub(name);
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(path.c_str());
        }
        RemoveDirectoryW(m_path.c_str());
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    std::wstring Sub(const std::wstring &name) const { return m_path + L"\\" + name; }

    // What the folder holds, sorted.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        // On a missing folder the search fails and the list comes back empty; otherwise "." and
        // ".." come back too and are dropped below.
        const HANDLE find = FindFirstFileW((m_path + L"\\*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (FindNextFileW(find, &data));
        FindClose(find);
        // Sorting makes comparisons with an expected vector independent of enumeration order. The
        // tests use that comparison to show no temporary or backup file was left beside APP.ini.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static int s_count;
    std::wstring m_path;
};

int Folder::s_count = 0;

bool Write(const std::wstring &path, const std::string &bytes)
{
    // CREATE_ALWAYS truncates an existing file. A short write counts as failure, as does a failed
    // call.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string Read(const std::wstring &path)
{
    // Full sharing lets this read succeed while a test still holds its own handle without delete
    // sharing.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    // One ReadFile of at most 4096 bytes is enough for these short contents. The string is then
    // cut to the count actually read.
    std::string bytes(4096, '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// The DACL in SDDL, as the system reports it.
std::wstring Dacl(const std::wstring &path)
{
    DWORD needed = 0;
    // The first call passes no buffer and only fills in the size needed. The buffer is kept at
    // least one byte long so data() has something to point at.
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> descriptor(needed ? needed : 1);
    if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
        return L"<unreadable>";
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return L"<unconvertible>";
    const std::wstring result = text;
    LocalFree(text);
    return result;
}

// An explicit ACE that no file gets by default: everyone may change it.
bool GiveEveryoneFullAccess(const std::wstring &path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // In SDDL, P marks the DACL protected, so no inherited entries join the two explicit
    // full-access grants to Everyone (WD) and LocalSystem (SY).
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;WD)(A;;FA;;;SY)", SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return false;
    const BOOL ok = SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor);
    LocalFree(descriptor);
    return ok;
}

bool Replace(const std::wstring &path, const std::string &bytes)
{
    return replaceFileBytes(path.c_str(), bytes.data(), bytes.size());
}

// Both strings are the same length and differ in a single byte, so only a real content change
// tells them apart.
const std::string kOld = "[user]\r\ntype=0\r\n";
const std::string kNew = "[user]\r\ntype=2\r\n";

} // namespace

TEST(WinFileReplace, MakesTheFileWhereThereIsNone)
{
    Folder folder;
    const std::wstring path = folder.Sub(L"APP.ini");
    ASSERT_TRUE(Replace(path, kNew));
    EXPECT_EQ(Read(path), kNew);
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"APP.ini"});
}

TEST(WinFileReplace, KeepsAttributesAndSecurity)
{
    Folder folder;
    const std::wstring path = folder.Sub(L"APP.ini");
    ASSERT_TRUE(Write(path, kOld));
    ASSERT_TRUE(GiveEveryoneFullAccess(path));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The DACL is captured before replacing. A file newly created in the folder would instead
    // carry the folder's inherited entries, and the comparison would fail.
    const std::wstring dacl = Dacl(path);

    ASSERT_TRUE(Replace(path, kNew));
    EXPECT_EQ(Read(path), kNew);
    // Only the hidden and system bits are compared; other bits, such as archive, are left out.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & kept, attributes & kept);
    EXPECT_EQ(Dacl(path), dacl);
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"APP.ini"});
}

TEST(WinFileReplace, KeepsASecondStream)
{
    // Wine keeps no alternate streams: "APP.ini:extra" is a file of its own there, which no
    // replacement touches.
    if (UnderWine())
        GTEST_SKIP() << "Wine has no alternate data streams";
    Folder folder;
    const std::wstring path = folder.Sub(L"APP.ini");
    ASSERT_TRUE(Write(path, kOld));
    // "path:extra" names a second data stream of the same file, not a separate file.
    ASSERT_TRUE(Write(path + L":extra", "second stream"));
    ASSERT_TRUE(Replace(path, kNew));
    EXPECT_EQ(Read(path), kNew);
    // A brand-new file would start with only its main stream, so the surviving stream shows the
    // original file was rewritten in place.
    EXPECT_EQ(Read(path + L":extra"), "second stream");
}

// What the profile functions refuse stays as it was, with nothing left beside it.
TEST(WinFileReplace, RefusesAReadOnlyFileAndKeepsIt)
{
    Folder folder;
    const std::wstring path = folder.Sub(L"APP.ini");
    ASSERT_TRUE(Write(path, kOld));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(Replace(path, kNew));
    // The last error is read straight after Replace, before Read or Names can overwrite it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Read(path), kOld);
    EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"APP.ini"});
}

TEST(WinFileReplace, RefusesAFileHeldWithoutDeleteSharingCleanly)
{
    Folder folder;
    const std::wstring path = folder.Sub(L"APP.ini");
    ASSERT_TRUE(Write(path, kOld));
    // Read and write are shared but delete is not, so any step needing delete access or a rename
    // over the file meets a sharing violation.
    const HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(Replace(path, kNew));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Read(path), kOld);
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"APP.ini"});

    CloseHandle(held);
    // The same call succeeds once the handle is closed, so the earlier refusal came from the held
    // handle alone.
    EXPECT_TRUE(Replace(path, kNew));
    EXPECT_EQ(Read(path), kNew);
}
