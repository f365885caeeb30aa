/*
 * Tests the shell and path helpers the setup uses: special and default folders, separator
 * trimming, screen DPI, folder creation, checks on a chosen install folder and its product folder,
 * item lists turned into paths, and the folder picker. In the picker rows, BrowseForFolder runs
 * modally on the test thread. A CDialogPresser worker, started just before it, finds the dialog on
 * that thread and posts a button click, and its destructor joins the worker once the dialog has
 * returned. ItemList and ComScope tie item-list memory and COM setup to scope, so early ASSERT
 * returns still release them.
 */
#include "TestFolder.h"
#include "util/ShellFunctions.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Owns one absolute item list from the shell and frees it with CoTaskMemFree, which accepts a null
// pointer.
struct ItemList {
    PIDLIST_ABSOLUTE items = nullptr;
    ~ItemList() { CoTaskMemFree(items); }
};

// Balances only a successful CoInitialize, which includes S_FALSE when COM was already set up on
// this thread.
struct ComScope {
    HRESULT result = CoInitialize(nullptr);
    ~ComScope() { if (SUCCEEDED(result)) CoUninitialize(); }
};

// Presses a button of the first dialog that appears on thread, from another thread, once its
// edit box shows readyText (or at once when that is empty). Gives up after ten seconds.
class CDialogPresser {
public:
    // The worker starts here and polls the given thread's windows until a visible dialog shows.
    CDialogPresser(DWORD thread, int button, std::wstring readyText = L"")
        : m_readyText(std::move(readyText)), m_worker([this, thread, button] { Press(thread, button); })
    {
    }
    // Joining waits for Press to end, which takes at most about fifteen seconds when no dialog or
    // ready text ever appears.
    ~CDialogPresser() { m_worker.join(); }
    [[nodiscard]] bool Pressed() const { return m_pressed; }
    [[nodiscard]] bool WasReady() const { return m_ready; }

private:
    // Stops the enumeration at the first visible window of the standard dialog class "#32770" and
    // stores it through found.
    static BOOL CALLBACK FindDialog(HWND window, LPARAM found)
    {
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        if (IsWindowVisible(window) && std::wstring(className) == L"#32770") {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    static BOOL CALLBACK FindEdit(HWND window, LPARAM found)
    {
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        // The first child whose class name matches Edit in any case is taken; later edit boxes are
        // ignored.
        if (_wcsicmp(className, L"Edit") == 0) {
            *reinterpret_cast<HWND*>(found) = window;
            return FALSE;
        }
        return TRUE;
    }

    // With no readyText the dialog is ready at once; otherwise the edit text must match it
    // ignoring case, and with no edit box the empty buffer never matches.
    bool IsReady(HWND dialog) const
    {
        if (m_readyText.empty())
            return true;
        HWND edit = nullptr;
        EnumChildWindows(dialog, &CDialogPresser::FindEdit, reinterpret_cast<LPARAM>(&edit));
        wchar_t text[MAX_PATH] = {};
        if (edit)
            SendMessageW(edit, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(text));
        return _wcsicmp(text, m_readyText.c_str()) == 0;
    }

    // Polls 200 times at 50 ms for the dialog (ten seconds), then up to 100 times for the ready
    // text, then clicks anyway; m_ready tells the test whether the text was seen.
    void Press(DWORD thread, int button)
    {
        HWND dialog = nullptr;
        for (int i = 0; i < 200 && !dialog; ++i) {
            EnumThreadWindows(thread, &CDialogPresser::FindDialog, reinterpret_cast<LPARAM>(&dialog));
            Sleep(50);
        }
        if (!dialog)
            return;
        for (int i = 0; i < 100 && !m_ready; ++i) {
            m_ready = IsReady(dialog);
            Sleep(50);
        }
        Sleep(100);
        // Posted, not sent, so this thread never waits on the dialog thread; the modal loop
        // handles the click.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        m_pressed = true;
    }

    std::wstring m_readyText;
    std::atomic<bool> m_pressed{false};
    std::atomic<bool> m_ready{false};
    // Declared last, so the text and both flags are set up before the worker thread that uses them
    // starts.
    std::thread m_worker;
};

} // namespace

TEST(ShellFunctions, ProgramFolderIsTheModuleFolderWithoutSeparator)
{
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    const std::wstring path = module;
    // The module path cut at its last backslash, so neither the file name nor the separator
    // remains.
    EXPECT_EQ(GetProgramFolder(), path.substr(0, path.find_last_of(L'\\')));
    EXPECT_NE(GetProgramFolder().back(), L'\\');
}

TEST(ShellFunctions, DefaultInstallFolderIsThe32BitProgramFiles)
{
    // Both builds offer the folder of 32-bit programs: "Program Files (x86)" on 64-bit Windows.
    const std::wstring programFiles = GetSpecialFolder(CSIDL_PROGRAM_FILESX86);
    ASSERT_FALSE(programFiles.empty());
    EXPECT_EQ(GetDefaultInstallFolder(), programFiles + L"\\Velmora");
#ifdef _WIN64
    EXPECT_NE(GetDefaultInstallFolder().find(L"Program Files (x86)\\Velmora"), std::wstring::npos);
#endif
    // An unknown CSIDL gives empty text.
    EXPECT_EQ(GetSpecialFolder(-12345), L"");
}

// A shell-folder value may end in a separator; a name joined to it must not get two.
TEST(ShellFunctions, ShellFoldersComeWithoutATrailingSeparator)
{
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Users\\me\\AppData\\Roaming\\", L"C:\\Users\\me\\AppData\\Roaming"},
        {L"C:\\data\\\\", L"C:\\data"},
        {L"C:/data/", L"C:/data"},
        {L"C:\\data", L"C:\\data"},
        {L"C:\\", L"C:\\"}, // a drive's root keeps its own
        {L"\\\\server\\share\\", L"\\\\server\\share"},
        {L"", L""},
    };
    // The streamed input size tells which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(WithoutTrailingSeparators(c.path), c.expected) << std::wstring(c.path).size();

    constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const std::wstring roaming = GetSpecialFolder(CSIDL_APPDATA);
    ASSERT_FALSE(roaming.empty());
    ASSERT_NE(roaming.back(), L'\\');
    wchar_t old[MAX_PATH] = {};
    DWORD size = sizeof(old);
    DWORD type = REG_SZ;
    // RRF_NOEXPAND keeps an unexpanded REG_EXPAND_SZ as it is, so the old text and type can be
    // written back exactly.
    const bool had = RegGetValueW(HKEY_CURRENT_USER, kKey, L"AppData", RRF_RT_ANY | RRF_NOEXPAND, &type, old,
                                  &size) == ERROR_SUCCESS;
    const std::wstring ending = roaming + L"\\";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData", REG_SZ, ending.c_str(),
                              static_cast<DWORD>((ending.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const std::wstring read = GetSpecialFolder(CSIDL_APPDATA);
    // The old value goes back before the check, so a failing expectation leaves the user's shell
    // folders unchanged.
    if (had)
        RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData", type, old, static_cast<DWORD>((wcslen(old) + 1) * sizeof(wchar_t)));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"AppData");
    EXPECT_EQ(read, roaming);
}

TEST(ShellFunctions, ScreenDpiIsTheMeanOfBothAxes)
{
    HDC screen = GetDC(nullptr);
    const int x = GetDeviceCaps(screen, LOGPIXELSX);
    const int y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Integer mean: 96 and 97 give 96.
    EXPECT_EQ(GetScreenDpi(), (x + y) / 2);
}

TEST(ShellFunctions, MakeDirectoryPathCreatesEachMissingLevel)
{
    CTestFolder root(L"mkpath");
    EXPECT_TRUE(MakeDirectoryPath(root.Sub(L"one\\two")));
    EXPECT_TRUE(FolderExists(root.Sub(L"one")));
    EXPECT_TRUE(FolderExists(root.Sub(L"one\\two")));
    // Mixed separators and a trailing one; the existing levels are left alone.
    EXPECT_TRUE(MakeDirectoryPath(root.Path() + L"/one/three/"));
    EXPECT_TRUE(FolderExists(root.Sub(L"one\\three")));
    EXPECT_TRUE(FolderExists(root.Sub(L"one\\two")));
}

TEST(ShellFunctions, MakeDirectoryPathRefusesPathsBeyondItsLimit)
{
    CTestFolder root(L"mklong");
    std::wstring path = root.Path() + L"\\first\\";
    // Pads the path to exactly 260 characters; the check must refuse it before "first" is made.
    path += std::wstring(260 - path.size(), L'x');
    ASSERT_EQ(path.size(), 260u);
    EXPECT_FALSE(MakeDirectoryPath(path));
    EXPECT_FALSE(FolderExists(root.Sub(L"first"))); // nothing half-made
    EXPECT_FALSE(MakeDirectoryPath(L""));

    std::wstring fits = root.Path() + L"\\a\\";
    // One character shorter, 259, which is accepted.
    fits += std::wstring(259 - fits.size(), L'y');
    // At the limit the path is accepted (the file system may still refuse the last level).
    MakeDirectoryPath(fits);
    EXPECT_TRUE(FolderExists(root.Sub(L"a")));
}

TEST(ShellFunctions, AChosenFolderIsCheckedForLengthExistenceAndDrive)
{
    CTestFolder root(L"chosen");
    // The longest usable choice leaves the product folder at kMaxInstallFolder characters.
    const auto folderOf = [&](size_t length) {
        std::wstring path = root.Path() + L"\\";
        path += std::wstring(length - path.size(), L'c');
        ::CreateDirectoryW(path.c_str(), nullptr);
        return path;
    };
    // ProductFolderIn adds "\Velmora", eight characters, so kMaxInstallFolder - 8 gives a product
    // folder of exactly kMaxInstallFolder.
    const std::wstring longest = folderOf(kMaxInstallFolder - 8);
    // Root, separator and the 'd' run come to kMaxInstallFolder - 7 characters, one past the
    // longest, so its product folder is kMaxInstallFolder + 1.
    const std::wstring tooLong = root.Path() + L"\\" + std::wstring(kMaxInstallFolder - 7 - root.Path().size() - 1, L'd');
    ::CreateDirectoryW(tooLong.c_str(), nullptr);
    ASSERT_TRUE(FolderExists(longest));
    ASSERT_TRUE(FolderExists(tooLong));
    ASSERT_EQ(ProductFolderIn(longest).size(), kMaxInstallFolder);
    ASSERT_EQ(ProductFolderIn(tooLong).size(), kMaxInstallFolder + 1);
    const std::wstring file = root.Sub(L"file.txt");
    ::CloseHandle(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));

    EXPECT_EQ(CheckChosenFolder(root.Path()), ChosenFolderCheck::kUsable);
    EXPECT_EQ(CheckChosenFolder(L"C:\\"), ChosenFolderCheck::kUsable);
    EXPECT_EQ(CheckChosenFolder(longest), ChosenFolderCheck::kUsable);
    EXPECT_EQ(CheckChosenFolder(tooLong), ChosenFolderCheck::kTooLong);
    // A file, a missing path and empty text are all reported as not a folder.
    EXPECT_EQ(CheckChosenFolder(file), ChosenFolderCheck::kNotAFolder);
    EXPECT_EQ(CheckChosenFolder(root.Sub(L"missing")), ChosenFolderCheck::kNotAFolder);
    EXPECT_EQ(CheckChosenFolder(L""), ChosenFolderCheck::kNotAFolder);
    // A folder on a CD-ROM drive exists but takes nothing.
    const std::wstring disc = CdromTestFolder();
    ASSERT_FALSE(disc.empty()) << "no CD-ROM drive with a \\disc folder in this prefix";
    EXPECT_EQ(CheckChosenFolder(disc), ChosenFolderCheck::kNotWritable);
    EXPECT_EQ(CheckChosenFolder(disc.substr(0, 3)), ChosenFolderCheck::kNotWritable);
    EXPECT_EQ(ProductFolderIn(L"D:\\"), L"D:\\Velmora");
    EXPECT_EQ(ProductFolderIn(L"D:\\Apps"), L"D:\\Apps\\Velmora");
    // Where the picker opens: taken back unchanged, it gives the same install folder.
    EXPECT_EQ(FolderHoldingProduct(L"D:\\Velmora"), L"D:\\");
    EXPECT_EQ(FolderHoldingProduct(L"D:\\Apps\\Velmora\\Velmora"), L"D:\\Apps\\Velmora");
    EXPECT_EQ(FolderHoldingProduct(L"\\\\server\\share\\VELMORA"), L"\\\\server\\share");
    // Only a whole last component counts; a name merely ending in it, or a bare name with no
    // parent, is left as it is.
    EXPECT_EQ(FolderHoldingProduct(L"D:\\Apps\\MyVelmora"), L"D:\\Apps\\MyVelmora"); // not the product's
    EXPECT_EQ(FolderHoldingProduct(L"Velmora"), L"Velmora");
}

TEST(ShellFunctions, PathFromItemListIsEmptyForVirtualItems)
{
    ComScope com;
    CTestFolder root(L"pidl");
    ItemList folder;
    ASSERT_EQ(SHParseDisplayName(root.Path().c_str(), nullptr, &folder.items, 0, nullptr), S_OK);
    EXPECT_EQ(_wcsicmp(PathFromItemList(folder.items).c_str(), root.Path().c_str()), 0);

    ItemList computer; // "My Computer" has no file-system path
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer.items), S_OK);
    EXPECT_EQ(PathFromItemList(computer.items), L"");
    EXPECT_EQ(PathFromItemList(nullptr), L"");
}

// As the picker builds it: a folder found by listing its parent, whose whole path passes MAX_PATH.
TEST(ShellFunctions, PathFromItemListReadsALongPathWhole)
{
    ComScope com;
    // Removed level by level: under Wine 8, SHFileOperationW (CTestFolder) given a tree with
    // paths past MAX_PATH went on to delete the process's current folder.
    std::vector<std::wstring> made;
    // Removes deepest first, since a folder must be empty to go, and also runs when an ASSERT
    // returns early.
    struct Remover {
        std::vector<std::wstring>& folders;
        ~Remover()
        {
            for (auto it = folders.rbegin(); it != folders.rend(); ++it)
                ::RemoveDirectoryW(it->c_str());
        }
    } remover{made};
    // The process id keeps the names of concurrent runs apart.
    std::wstring parent = L"C:\\zv-pidl-long-" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(parent.c_str(), nullptr));
    made.push_back(parent);
    // Adds levels of up to 60 'p' characters, sizing the last so the parent ends at exactly 250
    // characters.
    while (parent.size() < 250) {
        parent += L"\\" + std::wstring(std::min<size_t>(60, 250 - parent.size() - 1), L'p');
        ASSERT_TRUE(::CreateDirectoryW(parent.c_str(), nullptr));
        made.push_back(parent);
    }
    // Full path lengths just below, at and past MAX_PATH (260).
    for (const size_t length : {size_t(258), size_t(259), size_t(260), size_t(300)}) {
        SCOPED_TRACE(length);
        // The name fills the rest after the 250-character parent and a separator; its digit is
        // length % 10, so 258 gives seven '8' characters.
        const std::wstring name(length - parent.size() - 1, L'0' + static_cast<wchar_t>(length % 10));
        ASSERT_TRUE(::CreateDirectoryW((parent + L"\\" + name).c_str(), nullptr));
        made.push_back(parent + L"\\" + name);
        ItemList parentItems;
        // Copies the picker: bind to the parent, list its folders, match by parsing name, and join
        // the parent's list with the child's.
        ASSERT_EQ(SHParseDisplayName(parent.c_str(), nullptr, &parentItems.items, 0, nullptr), S_OK);
        IShellFolder* folder = nullptr;
        ASSERT_EQ(SHBindToObject(nullptr, parentItems.items, nullptr, IID_IShellFolder,
                                 reinterpret_cast<void**>(&folder)), S_OK);
        IEnumIDList* children = nullptr;
        ASSERT_EQ(folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &children), S_OK);
        ItemList chosen;
        PITEMID_CHILD child = nullptr;
        while (!chosen.items && children->Next(1, &child, nullptr) == S_OK) {
            STRRET text = {};
            wchar_t childName[MAX_PATH] = {};
            if (SUCCEEDED(folder->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &text)) &&
                SUCCEEDED(StrRetToBufW(&text, child, childName, MAX_PATH)) && name == childName)
                chosen.items = ILCombine(parentItems.items, child);
            // Each listed child is freed; ILCombine made a separate list for chosen.
            CoTaskMemFree(child);
        }
        children->Release();
        folder->Release();
        ASSERT_NE(chosen.items, nullptr);
        EXPECT_EQ(_wcsicmp(PathFromItemList(chosen.items).c_str(), (parent + L"\\" + name).c_str()), 0)
            << PathFromItemList(chosen.items).size() << " characters read";
    }
}

// What the picker's long-path mend may take: only a path that begins with what the shell read.
TEST(ShellFunctions, ACutPathIsMadeWholeOnlyWhereItBeginsWithWhatWasRead)
{
    const std::wstring parent = L"C:\\Program Files\\" + std::wstring(230, L'p');
    const std::wstring whole = parent + L"\\" + std::wstring(40, L'n');
    // The parent is 17 + 230 = 247 characters and whole 247 + 1 + 40 = 288; the read text keeps
    // its first 259.
    const std::wstring read = whole.substr(0, MAX_PATH - 1); // as Wine cuts it
    const struct {
        const char* what;
        std::wstring parentPath, name, result;
    } cases[] = {
        {"the parent and the name", parent, std::wstring(40, L'n'), whole},
        {"the parent in its short spelling", L"C:\\PROGRA~1\\" + std::wstring(230, L'p'), std::wstring(40, L'n'), L""},
        {"another parent", L"D:\\Program Files\\" + std::wstring(230, L'p'), std::wstring(40, L'n'), L""},
        {"a name that is a path", parent, L"x\\" + std::wstring(40, L'n'), L""},
        {"no parent", L"", std::wstring(40, L'n'), L""},
        {"no name", parent, L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only a parent that begins the read text, with a plain name, gives parent, separator and
        // name; every other case gives empty text.
        EXPECT_EQ(JoinCutPath(read, c.parentPath, c.name), c.result);
    }
    EXPECT_EQ(JoinCutPath(L"C:\\ab", L"C:\\", L"abc"), L"C:\\abc"); // a drive root keeps one separator
}

TEST(ShellFunctions, BrowseForFolderOpensAtTheStartFolder)
{
    ComScope com;
    CTestFolder root(L"browse");
    // The folder's own name, which the presser waits to see in the dialog's edit box.
    const std::wstring leaf = root.Path().substr(root.Path().find_last_of(L'\\') + 1);
    // Wine's picker now and then ignores the selection sent at start-up; one of three tries
    // must open at the start folder.
    bool opened = false;
    std::wstring chosen;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        // A new presser each try; its destructor joins the worker at the end of the iteration,
        // after BrowseForFolder returns.
        CDialogPresser presser(GetCurrentThreadId(), IDOK, leaf);
        chosen = BrowseForFolder(nullptr, root.Path());
        EXPECT_TRUE(presser.Pressed());
        // Pressed only says a click was posted; WasReady says the start folder showed first.
        opened = presser.WasReady();
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(_wcsicmp(chosen.c_str(), root.Path().c_str()), 0) << chosen;
}

TEST(ShellFunctions, BrowseForFolderCancelledGivesEmptyText)
{
    ComScope com;
    std::wstring chosen = L"unchanged";
    {
        CDialogPresser presser(GetCurrentThreadId(), IDCANCEL);
        chosen = BrowseForFolder(nullptr, L"C:\\does\\not\\exist");
        EXPECT_TRUE(presser.Pressed());
    }
    EXPECT_EQ(chosen, L"");
}
