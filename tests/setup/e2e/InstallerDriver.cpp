/*
 * Drives the installer under test from outside its process: it starts and ends the process, finds
 * its visible top-level windows by class, reads the page and boxes from screen pixels, and feeds
 * real mouse and keyboard input through SendInput. Skin coordinates become screen points by
 * scaling with the frame's measured client width, so one set of points serves every DPI. Every
 * check is polled by WaitFor against a deadline stretched by kBusySlack. It also steers a folder
 * picker's tree view through memory in the picker's process, swaps the user's LogPixels for the
 * life of a CLogPixels, and reads what a run leaves on disk.
 */
#include "InstallerDriver.h"

#include <tlhelp32.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace e2e {

// Blue channel above 150 and more than 100 over red: (0, 120, 215) passes, since 215 > 150 and 215
// - 0 > 100, while white (255, 255, 255) fails the second test.
bool IsAccent(Rgb c)
{
    return c.b > 150 && c.b - c.r > 100;
}

Rgb ScreenPixel(POINT p)
{
    // Reads the whole screen's DC, so the pixel is whatever is on top at that point, not
    // necessarily the window the caller meant.
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

double Seconds()
{
    // The counter frequency is fixed while the system runs, so it is queried once, on the first
    // call.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs, DWORD stepMs)
{
    // The timeout is stretched by kBusySlack, so every wait built on this helper gets the same
    // extra margin.
    const double end = Seconds() + static_cast<double>(timeoutMs) * kBusySlack / 1000.0;
    for (;;) {
        // The condition is tested before the deadline, so even a zero timeout evaluates it once
        // and can succeed.
        if (cond())
            return true;
        if (Seconds() > end)
            return false;
        Sleep(stepMs);
    }
}

bool WaitReadyForInput(HWND wnd, DWORD timeoutMs)
{
    return WaitFor([&] {
        DWORD_PTR result = 0;
        // All four conditions must hold together; the WM_NULL round trip proves the window's
        // thread is pumping messages within one second, not merely that the window exists.
        return IsWindowVisible(wnd) && IsWindowEnabled(wnd) && GetForegroundWindow() == wnd &&
               SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
    }, timeoutMs);
}

CInstaller::~CInstaller()
{
    if (!process_)
        return;
    // A process still running when the test ends is killed with exit code 99 and given up to 5 s
    // to go, so its windows cannot leak into the next test.
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

bool CInstaller::Start(const std::wstring& exe, const std::wstring& workingFolder)
{
    // CreateProcessW may write into its command-line buffer, so it gets a mutable copy holding the
    // quoted exe path.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // An empty working folder passes nullptr, so the child inherits the test's current directory.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info))
        return false;
    // Only the process handle is needed for waiting and exit codes; the thread handle is closed at
    // once.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    return true;
}

bool CInstaller::WaitExit(DWORD timeoutMs, DWORD* code)
{
    // Returns false both when nothing was started and when the process outlives the timeout; the
    // code is written only on true.
    if (!process_ || WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return false;
    GetExitCodeProcess(process_, code);
    return true;
}

namespace {

// The state one EnumWindows pass fills: the process and exact class name to match, and the matches
// in enumeration order.
struct Search {
    DWORD pid;
    const wchar_t* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND wnd, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    wchar_t cls[64] = {};
    // Only visible top-level windows of the installer's process whose class name equals the
    // requested one exactly are kept.
    if (pid == search->pid && IsWindowVisible(wnd) && GetClassNameW(wnd, cls, 64) && lstrcmpW(cls, search->cls) == 0)
        search->found.push_back(wnd);
    return TRUE;
}

std::vector<HWND> VisibleWindows(DWORD pid, const wchar_t* cls)
{
    Search search{pid, cls, {}};
    // With no pid, as before Start succeeds, nothing is enumerated and every query finds no
    // window.
    if (pid)
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND CInstaller::Window(const wchar_t* cls) const
{
    const auto found = VisibleWindows(pid_, cls);
    return found.empty() ? nullptr : found.front();
}

int CInstaller::VisibleCount(const wchar_t* cls) const
{
    return static_cast<int>(VisibleWindows(pid_, cls).size());
}

HWND CInstaller::WaitWindow(const wchar_t* cls, DWORD timeoutMs) const
{
    HWND wnd = nullptr;
    // Returns nullptr when no such window appears before the timeout.
    WaitFor([&] { return (wnd = Window(cls)) != nullptr; }, timeoutMs);
    return wnd;
}

bool CInstaller::WaitNoWindow(const wchar_t* cls, DWORD timeoutMs) const
{
    return WaitFor([&] { return Window(cls) == nullptr; }, timeoutMs);
}

HWND CInstaller::WaitBox(DWORD timeoutMs) const
{
    HWND box = WaitWindow(kMsgBoxClass, timeoutMs);
    // On the start page the install button lies under the box's OK button: the box is on the
    // screen when its own white shows too, not before (a click would find no box yet).
    const auto shown = [&] {
        const Rgb blank = WindowPixel(box, kMsgBoxWidth, box::kBlank);
        const bool ok = IsAccent(WindowPixel(box, kMsgBoxWidth, box::kOk)) ||
                        IsAccent(WindowPixel(box, kMsgBoxWidth, box::kOnlyOk));
        return ok && blank.r == 255 && blank.g == 255 && blank.b == 255;
    };
    // A box that exists but never paints its accent OK and white area within 5 s is treated as no
    // box.
    if (box && !WaitFor(shown, 5000))
        return nullptr;
    return box;
}

bool CInstaller::WaitThreadsNamedEnded(const wchar_t* name, DWORD timeoutMs) const
{
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    // GetThreadDescription is looked up at run time; without it, or without a started process, the
    // answer is false rather than a guess.
    const HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
    const auto describe = kernel ? reinterpret_cast<GetDescription>(
                                       reinterpret_cast<void*>(GetProcAddress(kernel, "GetThreadDescription")))
                                 : nullptr;
    if (!describe || !pid_)
        return false;
    const double end = Seconds() + static_cast<double>(timeoutMs) * kBusySlack / 1000.0;
    for (;;) {
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        if (snapshot == INVALID_HANDLE_VALUE)
            return false;
        HANDLE running = nullptr;
        bool readable = true;
        THREADENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        // Stops at the first thread of the installer carrying the name, or at the first thread
        // whose description cannot be read.
        for (BOOL more = Thread32First(snapshot, &entry); more && !running && readable;
             more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != pid_)
                continue;
            const HANDLE thread = OpenThread(SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
            if (!thread)
                continue; // gone meanwhile
            PWSTR description = nullptr;
            if (FAILED(describe(thread, &description))) {
                // An unreadable description is tolerated only from a thread that has already
                // ended; a running one whose name is unknown makes the whole answer false.
                readable = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
            } else if (description && lstrcmpW(description, name) == 0) {
                running = thread;
            }
            if (description)
                LocalFree(description);
            if (thread != running)
                CloseHandle(thread);
        }
        CloseHandle(snapshot);
        if (!readable)
            return false;
        // No thread of that name in this snapshot means all of them have ended.
        if (!running)
            return true;
        const double left = end - Seconds();
        // Waits on the found thread for whatever time is left, then loops to take a new snapshot,
        // since another thread of the same name may still run.
        const DWORD result = left > 0 ? WaitForSingleObject(running, static_cast<DWORD>(left * 1000)) : WAIT_TIMEOUT;
        CloseHandle(running);
        if (result != WAIT_OBJECT_0)
            return false;
    }
}

std::vector<DWORD> CInstaller::Children() const
{
    std::vector<DWORD> children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        // Lists processes whose recorded parent is the installer; without a pid nothing matches.
        if (pid_ && entry.th32ParentProcessID == pid_)
            children.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return children;
}

bool SyncWithWindow(HWND wnd)
{
    DWORD_PTR unused = 0;
    // Two WM_NULL round trips, each allowed 10 s times kBusySlack; false as soon as either fails
    // or times out.
    for (int i = 0; i < 2; ++i) {
        if (!SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 10000 * kBusySlack, &unused))
            return false;
    }
    return true;
}

int CInstaller::Page() const
{
    HWND frameWnd = Window(kFrameClass);
    // A minimised window has no client to read: its pixels would pass for the progress page.
    if (!frameWnd || IsIconic(frameWnd))
        return -1;
    // Accent-blue marks: the finish page's round badge, the install buttons of pages 1/3
    // and of page 0; the progress page has none of them.
    const bool badge = IsAccent(WindowPixel(frameWnd, kFrameWidth, {350, 80}));
    const bool middle = IsAccent(WindowPixel(frameWnd, kFrameWidth, {350, 224}));
    const bool low = IsAccent(WindowPixel(frameWnd, kFrameWidth, {350, 286}));
    // The three samples form a table: badge and middle only is 3, middle alone is 1, low alone is
    // 0, none is 2, and any other mix is -1.
    if (badge && middle && !low)
        return 3;
    if (!badge && middle && !low)
        return 1;
    if (!badge && !middle && low)
        return 0;
    if (!badge && !middle && !low)
        return 2;
    return -1;
}

bool CInstaller::WaitPage(int page, DWORD timeoutMs) const
{
    // Polls every 20 ms, so a page change is noticed soon after it is drawn.
    return WaitFor([&] { return Page() == page; }, timeoutMs, 20);
}

int ScalePercent(HWND wnd, int skinWidth)
{
    RECT client{};
    GetClientRect(wnd, &client);
    // The frame's client width over the skin width, rounded to a whole percent: a client 1125 wide
    // over a skin 500 wide gives 225.
    return static_cast<int>(std::lround(client.right * 100.0 / skinWidth));
}

POINT ToScreen(HWND wnd, int skinWidth, SkinPoint p)
{
    const double scale = ScalePercent(wnd, skinWidth) / 100.0;
    // At 225 % the skin point (350, 80) becomes client point (788, 180), since 787.5 rounds up;
    // ClientToScreen then adds the window's position.
    POINT at{static_cast<LONG>(std::lround(p.x * scale)), static_cast<LONG>(std::lround(p.y * scale))};
    ClientToScreen(wnd, &at);
    return at;
}

Rgb WindowPixel(HWND wnd, int skinWidth, SkinPoint p)
{
    return ScreenPixel(ToScreen(wnd, skinWidth, p));
}

namespace {

void SendMouse(DWORD flags, POINT at = {})
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        const int w = GetSystemMetrics(SM_CXSCREEN);
        const int h = GetSystemMetrics(SM_CYSCREEN);
        // Absolute mouse input spans 0..65535 over the primary screen: on a screen 1920 wide, x 0
        // maps to 0 and x 1919 to 65535.
        input.mi.dx = static_cast<LONG>((at.x * 65535LL + w / 2) / (w - 1));
        input.mi.dy = static_cast<LONG>((at.y * 65535LL + h / 2) / (h - 1));
    }
    SendInput(1, &input, sizeof(input));
}

}  // namespace

void Click(POINT screen)
{
    // A move first, so that the control under the pointer sees it as hot before the press.
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, {screen.x - 1, screen.y});
    // The pauses space the events out, so the move, press and release reach the window as separate
    // steps.
    Sleep(30);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
    Sleep(60);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(50);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(30);
}

void MoveTo(POINT screen)
{
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, screen);
    Sleep(30);
}

void ClickIn(HWND wnd, int skinWidth, SkinPoint p)
{
    Click(ToScreen(wnd, skinWidth, p));
}

void PressKey(WORD key)
{
    INPUT input[2]{};
    for (INPUT& i : input) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = key;
        // The scan code is filled in from the virtual key as well, for windows that read either
        // one.
        i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Down and up go as two separate SendInput calls 30 ms apart, not as one batch.
    SendInput(1, &input[0], sizeof(INPUT));
    Sleep(30);
    SendInput(1, &input[1], sizeof(INPUT));
    Sleep(30);
}

RECT ToScreen(HWND wnd, int skinWidth, const RECT& skin)
{
    // Each corner is scaled and rounded on its own, so the rectangle's size can differ by a pixel
    // from a scaled width.
    const POINT topLeft = ToScreen(wnd, skinWidth, SkinPoint{skin.left, skin.top});
    const POINT bottomRight = ToScreen(wnd, skinWidth, SkinPoint{skin.right, skin.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

CLogPixels::CLogPixels(DWORD dpi)
{
    DWORD size = sizeof(old_);
    // had_ records whether the user had a LogPixels value, so the destructor knows whether to
    // restore it or delete it.
    had_ = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", RRF_RT_REG_DWORD, nullptr, &old_,
                        &size) == ERROR_SUCCESS;
    // The new DPI is written under the current user's Desktop key and stays there until this
    // object is destroyed.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi, sizeof(dpi));
}

CLogPixels::~CLogPixels()
{
    if (had_)
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &old_, sizeof(old_));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels");
}

namespace {

// Reads and selects items of a tree view in another process through a block of its memory.
class CRemoteTree {
public:
    // Messages such as TVM_GETITEMW take pointers read in the tree's own process, so one 4096-byte
    // page is allocated there to hold both the query and the text.
    explicit CRemoteTree(HWND tree) : tree_(tree)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(tree, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_)
            block_ = static_cast<BYTE*>(VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT | MEM_RESERVE,
                                                       PAGE_READWRITE));
    }
    ~CRemoteTree()
    {
        if (block_)
            VirtualFreeEx(process_, block_, 0, MEM_RELEASE);
        if (process_)
            CloseHandle(process_);
    }
    // Without the remote block no item can be read, so callers must check this before using the
    // tree.
    [[nodiscard]] bool Ready() const { return block_ != nullptr; }

    [[nodiscard]] std::wstring Text(HTREEITEM item) const
    {
        TVITEMW query{};
        query.mask = TVIF_TEXT | TVIF_HANDLE;
        query.hItem = item;
        // The item struct sits at offset 0 and the text buffer at offset 512; 260 wide characters
        // end at byte 1032, inside the page.
        query.pszText = reinterpret_cast<wchar_t*>(block_ + 512);
        query.cchTextMax = 260;
        SIZE_T done = 0;
        // The buffer has room for one more character than is read back, so the last one stays zero
        // and the text is always terminated.
        wchar_t text[261] = {};
        if (!WriteProcessMemory(process_, block_, &query, sizeof(query), &done) ||
            !SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block_)) ||
            !ReadProcessMemory(process_, block_ + 512, text, 260 * sizeof(wchar_t), &done))
            return {};
        return text;
    }

    [[nodiscard]] HTREEITEM Next(HTREEITEM item, UINT relation) const
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageW(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }

    // Depth-first search of the items filled in so far.
    [[nodiscard]] HTREEITEM Find(HTREEITEM first, const std::function<bool(const std::wstring&)>& match,
                                 int depth) const
    {
        // Depth counts the levels still allowed below: depth 0 searches only first and its
        // siblings, because the children's call gets -1 and returns at once.
        for (HTREEITEM item = first; item && depth >= 0; item = Next(item, TVGN_NEXT)) {
            if (match(Text(item)))
                return item;
            // Children are searched before the next sibling, so the first match in tree order
            // wins.
            if (HTREEITEM found = Find(Next(item, TVGN_CHILD), match, depth - 1))
                return found;
        }
        return nullptr;
    }

    void Expand(HTREEITEM item) const { SendMessageW(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)); }
    void Select(HTREEITEM item) const
    {
        SendMessageW(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }

private:
    HWND tree_;
    HANDLE process_ = nullptr;
    // Owned: the block is freed before the process handle is closed.
    BYTE* block_ = nullptr;
};

}  // namespace

bool ChooseInPicker(HWND picker, const std::wstring& folder)
{
    // "X:\name": the drive's item is labelled "... (X:)", the folder's item by its name.
    if (folder.size() < 4 || folder[1] != L':' || folder.find(L'\\', 3) != std::wstring::npos)
        return false;
    // For "C:\e2e-dest" this gives drive "(C:)" and name "e2e-dest".
    const std::wstring drive = L"(" + folder.substr(0, 2) + L")";
    const std::wstring name = folder.substr(3);
    // The picker fills its tree after it shows, and a drive's folders once it is expanded: each
    // step waits for what it needs.
    constexpr DWORD kFillMs = 10000;
    HWND treeWnd = nullptr;
    if (!WaitFor([&] { return (treeWnd = FindWindowExW(picker, nullptr, WC_TREEVIEWW, nullptr)) != nullptr; }, kFillMs))
        return false;
    CRemoteTree tree(treeWnd);
    if (!tree.Ready())
        return false;
    HTREEITEM driveItem = nullptr;
    if (!WaitFor([&] {
            // The drive is searched from the tree's root down to three levels below it, matching
            // any item whose label contains "(C:)".
            driveItem = tree.Find(tree.Next(nullptr, TVGN_ROOT),
                                  [&](const std::wstring& text) { return text.find(drive) != std::wstring::npos; }, 3);
            return driveItem != nullptr;
        }, kFillMs))
        return false;
    // Expanding the drive makes the picker list its folders; the next wait polls until the wanted
    // one shows up.
    tree.Expand(driveItem);
    HTREEITEM folderItem = nullptr;
    if (!WaitFor([&] {
            // The folder is sought only among the drive's direct children, and its name is
            // compared without regard to case.
            folderItem = tree.Find(tree.Next(driveItem, TVGN_CHILD),
                                   [&](const std::wstring& text) { return lstrcmpiW(text.c_str(), name.c_str()) == 0; },
                                   0);
            return folderItem != nullptr;
        }, kFillMs))
        return false;
    tree.Select(folderItem);
    HWND ok = GetDlgItem(picker, IDOK);
    RECT r{};
    if (!ok || !GetWindowRect(ok, &r))
        return false;
    // The OK button is pressed with real mouse input at its centre, not with a message, so the
    // picker runs its usual click handling.
    Click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
}

std::wstring DataFolder()
{
    wchar_t roaming[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming);
    return std::wstring(roaming) + L"\\Velmora";
}

namespace {

std::wstring CommonAppDataFolder()
{
    wchar_t common[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common);
    return common;
}

// The download folders of every run: "VelmoraSetup-" + 32 hexadecimal digits.
std::vector<WIN32_FIND_DATAW> DownloadFolders()
{
    std::vector<WIN32_FIND_DATAW> folders;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((CommonAppDataFolder() + L"\\VelmoraSetup-*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return folders;
    do {
        // Only the name length is checked, 13 for "VelmoraSetup-" plus 32; the digits themselves
        // are not checked.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcslen(data.cFileName) == 13 + 32)
            folders.push_back(data);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return folders;
}

ULONGLONG Ticks(const FILETIME& time)
{
    // Joins the two halves of the FILETIME into one 64-bit count of 100-ns ticks, so times compare
    // as plain numbers.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

} // namespace

std::wstring DownloadFolder()
{
    const auto folders = DownloadFolders();
    const WIN32_FIND_DATAW* newest = nullptr;
    // A folder's age is the later of its creation and last write, so a folder written into
    // recently counts as new.
    const auto age = [](const WIN32_FIND_DATAW& f) { return std::max(Ticks(f.ftCreationTime), Ticks(f.ftLastWriteTime)); };
    for (const auto& folder : folders)
        if (newest == nullptr || age(folder) > age(*newest))
            newest = &folder;
    return newest ? CommonAppDataFolder() + L"\\" + newest->cFileName : L"";
}

std::wstring ProgramFilesFolder()
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

std::vector<std::wstring> FileNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    // An empty folder would turn the pattern into "\*", a search of the drive's root, so it yields
    // nothing instead.
    if (folder.empty())
        return names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // Only files are returned; subfolders, "." and ".." are skipped.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

void ClearDataFolder()
{
    for (const auto& name : FileNames(DataFolder()))
        DeleteFileW((DataFolder() + L"\\" + name).c_str());
    for (const auto& found : DownloadFolders()) {
        const std::wstring folder = CommonAppDataFolder() + L"\\" + found.cFileName;
        for (const auto& name : FileNames(folder))
            DeleteFileW((folder + L"\\" + name).c_str());
        // The folder goes only once it is empty; a folder that still holds a subfolder stays.
        RemoveDirectoryW(folder.c_str());
    }
}

std::wstring AppIniValue(const wchar_t* key)
{
    wchar_t value[260] = {};
    // Reads the [Install] section of APP.ini in the data folder; a missing file or key yields
    // "<missing>", and a value is cut to 259 characters.
    GetPrivateProfileStringW(L"Install", key, L"<missing>", value, 260, (DataFolder() + L"\\APP.ini").c_str());
    return value;
}

std::wstring ReadWideFile(const std::wstring& path)
{
    // Sharing write access lets the file be read while another process still holds it open for
    // writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::wstring text(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    // The text is raw UTF-16 with no byte-order mark handling, and an odd trailing byte is
    // dropped.
    text.resize(read / sizeof(wchar_t));
    return text;
}

std::vector<Request> ServerRequests(const std::wstring& logPath)
{
    std::vector<Request> requests;
    FILE* file = _wfopen(logPath.c_str(), L"r");
    if (!file)
        return requests;
    char line[1024];
    while (std::fgets(line, sizeof(line), file)) {
        std::istringstream in(line);
        Request r;
        // Each log line is read as whitespace-separated time, port, method and path; a line that
        // does not parse is skipped.
        if (in >> r.time >> r.port >> r.method >> r.path)
            requests.push_back(r);
    }
    std::fclose(file);
    return requests;
}

std::wstring Env(const wchar_t* name)
{
    wchar_t value[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, 1024);
    // Empty both when the variable is unset and when its value needs 1024 characters or more,
    // since the call then returns the size it needs.
    return n > 0 && n < 1024 ? value : L"";
}

RECT AroundWindow(HWND wnd, int margin)
{
    RECT r{};
    GetWindowRect(wnd, &r);
    // The window's rectangle is grown by the margin on every side, then clipped to the primary
    // screen.
    r.left = std::max<LONG>(0, r.left - margin);
    r.top = std::max<LONG>(0, r.top - margin);
    r.right = std::min<LONG>(GetSystemMetrics(SM_CXSCREEN), r.right + margin);
    r.bottom = std::min<LONG>(GetSystemMetrics(SM_CYSCREEN), r.bottom + margin);
    return r;
}

namespace {

// The screen's pixels over the area in a DIB of that many bits a pixel (biHeight as given: a
// positive height is bottom-up), handed to use; false when there is nothing to grab.
bool GrabScreen(RECT area, WORD bitCount, LONG height, const std::function<void(const BITMAPINFO&, const void*)>& use)
{
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    if (w <= 0 || h <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    // Makes GDI finish writing into the DIB before its bits are read.
    GdiFlush();
    if (bits != nullptr)
        use(info, bits);
    // The old bitmap is selected back before DeleteObject, since a bitmap still selected into a DC
    // cannot be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bits != nullptr;
}

}  // namespace

std::vector<DWORD> ScreenPixels(RECT area)
{
    std::vector<DWORD> pixels;
    const LONG h = area.bottom - area.top;
    // A negative height makes the DIB top-down, so pixel i is row i / width, column i % width,
    // from the area's top-left.
    GrabScreen(area, 32, -h, [&](const BITMAPINFO& info, const void* bits) {
        const auto* first = static_cast<const DWORD*>(bits);
        pixels.assign(first, first + static_cast<size_t>(info.bmiHeader.biWidth) * h);
        for (DWORD& p : pixels)
            p &= 0xFFFFFF;
    });
    return pixels;
}

bool SaveScreenBmp(const std::wstring& path, RECT area)
{
    bool ok = false;
    // Bottom-up, as the file stores it.
    GrabScreen(area, 24, area.bottom - area.top, [&](const BITMAPINFO& info, const void* bits) {
        const LONG w = info.bmiHeader.biWidth;
        const LONG h = info.bmiHeader.biHeight;
        // Each 24-bit row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and is
        // stored in 16.
        const DWORD stride = (w * 3 + 3) & ~3u;
        BITMAPFILEHEADER header{};
        // 0x4D42 is "BM", the signature every BMP file starts with.
        header.bfType = 0x4D42;
        header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
        header.bfSize = header.bfOffBits + stride * h;
        if (FILE* file = _wfopen(path.c_str(), L"wb")) {
            // True only when the file opened and the headers and all h rows were written in full.
            ok = std::fwrite(&header, sizeof(header), 1, file) == 1 &&
                 std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, file) == 1 &&
                 std::fwrite(bits, stride, h, file) == static_cast<size_t>(h);
            std::fclose(file);
        }
    });
    return ok;
}

}  // namespace e2e
