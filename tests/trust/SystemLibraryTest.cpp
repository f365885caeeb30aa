// System DLLs by bare name only.

#include "SystemLibrary.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/WorkingFolder.h"

using ZvTrust::LoadSystemLibrary;

// A name that holds a path is refused before any load: a full path names a file anywhere, a
// relative one is resolved against the current folder. This program itself stands in for a DLL
// outside the system folder: loaded by its path it would answer its own handle.
TEST(SystemLibrary, ANameHoldingAPathIsRefused)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::wstring path(self);
    const size_t slash = path.find_last_of(L'\\');
    ASSERT_NE(slash, std::wstring::npos);
    const std::wstring folder = path.substr(0, slash);
    const std::wstring name = path.substr(slash + 1);
    const WorkingFolder working(folder);
    ASSERT_TRUE(working.IsSet());
    const std::wstring drive = path.substr(0, 2) + name;
    for (const std::wstring& held : {path, L".\\" + name, L"./" + name, drive, std::wstring(L"sub\\msimg32.dll")}) {
        SCOPED_TRACE(::testing::PrintToString(held));
        ::SetLastError(0);
        EXPECT_EQ(LoadSystemLibrary(held.c_str()), nullptr);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(LoadSystemLibrary(L""), nullptr);
    EXPECT_EQ(LoadSystemLibrary(nullptr), nullptr);
    EXPECT_NE(LoadSystemLibrary(L"msimg32.dll"), nullptr);
}
