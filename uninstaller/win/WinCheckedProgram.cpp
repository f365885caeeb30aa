#include "WinCheckedProgram.h"

#include "MachineEnvironment.h"

#include <cwctype>
#include <utility>

namespace {

std::function<void(const WinCheckedProgram &)> &beforeProcessCreation()
{
    static std::function<void(const WinCheckedProgram &)> hook;
    return hook;
}

// "C:\..." or "\\server\share\..." (with "\\?\" forms): a relative name, "C:x" (the drive's
// current folder) or "\x" (the current drive's root) would be resolved against the current folder.
bool isFullPath(const std::wstring &path)
{
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/'))
        return true;
    return path.size() >= 3 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')
           && path[2] != L'.';
}

std::wstring folderOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos)
        return std::wstring();
    // The drive's root keeps its backslash: "C:" alone is the drive's current folder.
    return path.substr(0, slash == 2 ? 3 : slash);
}

} // namespace

WinProgramStart WinCheckedProgram::check(const std::wstring &path, const std::vector<SignerKey> &keys)
{
    release();
    if (!isFullPath(path))
        return WinProgramStart::Failed;
    // Read sharing only: starting the program opens it to read and run, nothing more.
    m_file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!isHeld()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? WinProgramStart::Missing
                                                                              : WinProgramStart::Failed;
    }
    m_path = finalPathOf(m_file);
    const std::wstring folder = folderOf(m_path);
    if (folder.empty()) {
        release();
        return WinProgramStart::Failed;
    }
    // The folder the loader takes DLLs from first, as the held file's own path names it.
    if (!m_folder.hold(folder)) {
        release();
        return WinProgramStart::UnsafeFolder;
    }
    if (!isSignedByKey(m_path, m_file, keys)) {
        release();
        return WinProgramStart::Refused;
    }
    return WinProgramStart::Started;
}

WinProgramStart WinCheckedProgram::start(const std::wstring &arguments, HANDLE *process)
{
    if (process)
        *process = nullptr;
    if (!isHeld() || !m_folder.isHeld()) {
        release();
        return WinProgramStart::Failed;
    }
    // Never this process's own: UAC made that from the user's registry, with the user's PATH,
    // along which the loader would look for a DLL the program does not ship.
    std::vector<wchar_t> environment = ZvTrust::MachineEnvironmentBlock();
    if (environment.empty()) {
        release();
        return WinProgramStart::Failed;
    }
    const std::wstring folder = folderOf(m_path);
    std::wstring commandLine = L"\"" + m_path + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (beforeProcessCreation())
        beforeProcessCreation()(*this);
    const BOOL created = CreateProcessW(m_path.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                                        CREATE_UNICODE_ENVIRONMENT, environment.data(), folder.c_str(), &startup,
                                        &info);
    const DWORD error = GetLastError();
    release();
    if (!created) {
        SetLastError(error);
        return WinProgramStart::Failed;
    }
    CloseHandle(info.hThread);
    if (process)
        *process = info.hProcess;
    else
        CloseHandle(info.hProcess);
    return WinProgramStart::Started;
}

void WinCheckedProgram::release()
{
    if (isHeld())
        CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    m_path.clear();
    m_folder.release();
}

WinProgramStart startVendorProgram(const std::wstring &path, const std::wstring &arguments, HANDLE *process)
{
    if (process)
        *process = nullptr;
    WinCheckedProgram program;
    const WinProgramStart checked = program.check(path, vendorSignerKeys());
    if (checked != WinProgramStart::Started)
        return checked;
    return program.start(arguments, process);
}

WinProgramStart handVendorProgramToUser(const std::wstring &path, const WinShellOpener &opener)
{
    if (!isFullPath(path))
        return WinProgramStart::Failed;
    // Read sharing only, while the signature is read through the handle. The hold ends before the
    // hand-off: what the shell starts runs as the user, as a double-click would.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? WinProgramStart::Missing
                                                                              : WinProgramStart::Failed;
    }
    const bool vendors = isSignedByKey(path, file, vendorSignerKeys());
    CloseHandle(file);
    if (!vendors)
        return WinProgramStart::Refused;
    return opener && opener(path) ? WinProgramStart::Started : WinProgramStart::NoUserShell;
}

void setBeforeProcessCreationForTests(std::function<void(const WinCheckedProgram &)> hook)
{
    beforeProcessCreation() = std::move(hook);
}
