#include "WinCheckedProgram.h"

#include <bcrypt.h>
#include <sddl.h>
#include <shlobj.h>

#include <cwctype>
#include <memory>

namespace {

// Larger than any program of ours; a file the user made larger is not copied on the UI thread.
constexpr LONGLONG kMaxCopyBytes = 256LL * 1024 * 1024;

// Owner the administrators; the system and the administrators full control, on the folder and
// what is made in it; nothing taken from the common folder, where every user may add.
constexpr wchar_t kAdminOnlySddl[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

struct LocalFreeDeleter {
    void operator()(void *memory) const { LocalFree(memory); }
};

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

UniqueHandle ownedHandle(HANDLE handle)
{
    return UniqueHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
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

std::wstring fileNameOf(const std::wstring &path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// A name nobody can guess ahead and make first: 128 random bits.
std::wstring freshName()
{
    BYTE random[16] = {};
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return std::wstring();
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring name = L"VelmoraUninstall-";
    for (const BYTE b : random) {
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

// Made in one step with its descriptor, so that it is never anyone else's for a moment; fails
// when the name is taken.
std::wstring makeAdminOnlyFolder()
{
    wchar_t common[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common) != S_OK)
        return std::wstring();
    const std::wstring name = freshName();
    if (name.empty())
        return std::wstring();
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdminOnlySddl, SDDL_REVISION_1, &made, nullptr))
        return std::wstring();
    const std::unique_ptr<void, LocalFreeDeleter> security(made);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), made, FALSE};
    std::wstring folder = common;
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    folder += name;
    return CreateDirectoryW(folder.c_str(), &attributes) ? folder : std::wstring();
}

// Copies what source holds into a new file at target; false, with nothing left, when it cannot.
bool copyInto(HANDLE source, const std::wstring &target)
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(source, &size) || size.QuadPart <= 0 || size.QuadPart > kMaxCopyBytes)
        return false;
    bool copied = false;
    {
        const UniqueHandle out = ownedHandle(CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out)
            return false;
        std::unique_ptr<BYTE[]> buffer(new BYTE[1 << 16]);
        LONGLONG total = 0;
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(source, buffer.get(), 1 << 16, &read, nullptr))
                break;
            if (read == 0) {
                copied = total == size.QuadPart;
                break;
            }
            total += read;
            DWORD written = 0;
            if (total > size.QuadPart || !WriteFile(out.get(), buffer.get(), read, &written, nullptr) || written != read)
                break;
        }
    }
    if (!copied)
        DeleteFileW(target.c_str());
    return copied;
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
    const std::wstring folder = folderOf(m_path);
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

WinProgramStart startVendorProgramCopy(const std::wstring &path, const std::wstring &arguments, HANDLE *process)
{
    if (process)
        *process = nullptr;
    if (!isFullPath(path))
        return WinProgramStart::Failed;
    const UniqueHandle source = ownedHandle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? WinProgramStart::Missing
                                                                              : WinProgramStart::Failed;
    }
    const std::wstring folder = makeAdminOnlyFolder();
    if (folder.empty())
        return WinProgramStart::Failed;
    const std::wstring copy = folder + L"\\" + fileNameOf(path);
    WinProgramStart result = WinProgramStart::Failed;
    if (copyInto(source.get(), copy)) {
        // The copy is what is judged: its signature, and the folder it now sits in.
        WinCheckedProgram program;
        result = program.check(copy, vendorSignerKeys());
        if (result == WinProgramStart::Started)
            result = program.start(arguments, process);
    }
    if (result != WinProgramStart::Started) {
        DeleteFileW(copy.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    return result;
}
