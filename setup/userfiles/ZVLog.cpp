#include "userfiles/ZVLog.h"

#include "userfiles/AppFolders.h"
#include "userfiles/HeldUserFile.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <utility>
#include <vector>

namespace ZVCore {

namespace {

// The log is written in the simplified-Chinese narrow code page.
constexpr UINT kLogCodePage = 936;
constexpr size_t kMaxLogLine = 1 << 20;
constexpr wchar_t kLogName[] = L"ll.log";

struct LogUser {
    UserTokenSource user = GetSignedInUserToken;
    FolderMaker around;
};

std::mutex g_userLock;

LogUser& User()
{
    static LogUser user;
    return user;
}

LogUser CurrentUser()
{
    std::lock_guard<std::mutex> lock(g_userLock);
    return User();
}

std::wstring TimeStamp()
{
    wchar_t buffer[128] = {};
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        std::wcsftime(buffer, 128, L"[%Y-%m-%d %X]", local);
    return buffer;
}

std::string ToLogBytes(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(kLogCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(kLogCodePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

// The console line, whole: the C runtime's wide output in the "C" locale stops at the first
// character outside ASCII. A console takes the wide text; a file or a pipe gets the log's bytes.
void EchoLine(const std::wstring& line)
{
    std::fflush(stdout);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const std::string bytes = ToLogBytes(line);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

} // namespace

std::wstring GetLogPath()
{
    const std::wstring folder = GetLogFolder();
    return folder.empty() ? std::wstring() : folder + L"\\" + kLogName;
}

void WriteLog(const std::wstring& text)
{
    const std::wstring stamp = TimeStamp();
    EchoLine(stamp + L" " + text + L"\r\n");

    const std::wstring folder = GetLogFolder();
    if (folder.empty())
        return;
    // The writer may be elevated and every name on the way is the user's to set (the shell-folder
    // values, links above, a link or a second name at the log's own): each level is made through
    // its parent's handle and the log through its folder's, as the user, whose rights decide.
    const LogUser user = CurrentUser();
    (void)PrepareDataFolderAt(folder, user.user, user.around); // a level missing shows in the hold
    const CAsSignedInUser asUser(user.user);
    const CHeldUserFile log(folder, kLogName, &asUser);
    // One write per line: lines of concurrent writers never interleave.
    const std::string line = ToLogBytes(stamp + L" - " + text + L"\r\n");
    (void)log.Append(line); // lost silently
}

void SetLogUser(UserTokenSource user, FolderMaker around)
{
    std::lock_guard<std::mutex> lock(g_userLock);
    User().user = user ? std::move(user) : UserTokenSource(GetSignedInUserToken);
    User().around = std::move(around);
}

int LogFormat(const wchar_t* format, ...)
{
    if (format == nullptr)
        return -1;
    // A wide formatter reports a too-small buffer only as failure: grow until it fits.
    std::vector<wchar_t> buffer(512);
    int result = -1;
    while (buffer.size() <= kMaxLogLine) {
        va_list args;
        va_start(args, format);
        result = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (result >= 0 && static_cast<size_t>(result) < buffer.size() - 1)
            break;
        result = -1;
        buffer.resize(buffer.size() * 4);
    }
    if (result >= 0)
        WriteLog(std::wstring(buffer.data(), static_cast<size_t>(result)));
    return result;
}

} // namespace ZVCore
