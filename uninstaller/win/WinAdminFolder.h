#pragma once
// A folder only administrators can write, held: ZvTrust's rule for a program's folder, read through the hold.

#include <windows.h>

#include <functional>
#include <string>

// The file or folder's own path, read through its handle; "\\?\" dropped where the rest is a
// plain drive or network path. Empty when it cannot be read.
[[nodiscard]] std::wstring finalPathOf(HANDLE file);

// A folder opened without delete sharing, so that it can be neither renamed nor removed while
// held, and kept only when what was opened is the folder named and only administrators write it
// (ZvTrust::kProgramFolderRule: SYSTEM, the administrators or TrustedInstaller own it, and no
// entry that reaches it or what is made in it lets anyone else write; it may inherit).
class WinAdminFolder
{
public:
    WinAdminFolder() = default;
    ~WinAdminFolder() { release(); }
    WinAdminFolder(const WinAdminFolder &) = delete;
    WinAdminFolder &operator=(const WinAdminFolder &) = delete;

    // folder is a full path as finalPathOf reads one: a link on the way, or anywhere in it,
    // makes the handle's own path differ, and that is refused. True means held.
    [[nodiscard]] bool hold(const std::wstring &folder);
    // The folder path reaches through whatever links, held as above by its own path.
    [[nodiscard]] bool holdReached(const std::wstring &path);
    [[nodiscard]] bool isHeld() const { return m_folder != INVALID_HANDLE_VALUE; }
    // The held folder's own path; empty when none is held.
    [[nodiscard]] const std::wstring &path() const { return m_path; }
    void release();

private:
    HANDLE m_folder = INVALID_HANDLE_VALUE;
    std::wstring m_path;
};

// For tests, since Wine cannot give Windows' answers here. Wine keeps no owner of its own (every
// file is the process's user's, who there stands in for the administrators) and does not hold
// other processes to a folder's sharing. A hold can be made to judge by Windows' rule under Wine
// too, and each opening of a folder to be held is reported, with its access and sharing, as it is
// made. Platform takes the platform's own rule again; a null watch reports nothing.
enum class FolderRule { Platform, Windows };
void setFolderRuleForTests(FolderRule rule);
using FolderOpenWatch = std::function<void(const std::wstring &path, DWORD access, DWORD share)>;
void setFolderOpenWatchForTests(FolderOpenWatch watch);
