#include "WinCheckedProgram.h"

namespace {

// The held file's own path: a junction on the way that is changed later cannot send the start
// elsewhere. The "\\?\" prefix goes where the rest is a plain drive or network path.
std::wstring finalPathOf(HANDLE file)
{
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD size = GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (size == 0)
            return std::wstring();
        if (size < path.size()) {
            path.resize(size);
            if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
                return L"\\\\" + path.substr(8);
            if (path.compare(0, 4, L"\\\\?\\") == 0 && path.size() < MAX_PATH + 4)
                return path.substr(4);
            return path;
        }
        path.assign(size, L'\0');
    }
    return std::wstring();
}

} // namespace

WinProgramStart WinCheckedProgram::check(const std::wstring &path, const std::vector<SignerKey> &keys)
{
    release();
    // Read sharing only: starting the program opens it to read and run, nothing more.
    m_file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!isHeld()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? WinProgramStart::Missing
                                                                              : WinProgramStart::Failed;
    }
    m_path = finalPathOf(m_file);
    if (m_path.empty()) {
        release();
        return WinProgramStart::Failed;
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
    if (!isHeld())
        return WinProgramStart::Failed;
    const size_t slash = m_path.find_last_of(L'\\');
    if (slash == std::wstring::npos) {
        release();
        return WinProgramStart::Failed;
    }
    // The drive's root keeps its backslash: "C:" alone is the drive's current folder.
    const std::wstring folder = m_path.substr(0, slash == 2 ? 3 : slash);
    std::wstring commandLine = L"\"" + m_path + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const BOOL created = CreateProcessW(m_path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                        folder.c_str(), &startup, &info);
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
