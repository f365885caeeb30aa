#include "WinFileReplace.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }
    bool close()
    {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || CloseHandle(handle);
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Keeps the error that says why through the clean-up calls after it.
bool failWith(DWORD error)
{
    SetLastError(error);
    return false;
}

// A new file beside path, under a name that no file has yet.
HANDLE createBeside(const std::wstring &path, std::wstring *name)
{
    static LONG counter = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring candidate = path + L".new-" + std::to_wstring(GetCurrentProcessId()) + L"-"
                                       + std::to_wstring(InterlockedIncrement(&counter));
        const HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            *name = candidate;
            return handle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, const void *bytes, std::size_t size)
{
    const char *data = static_cast<const char *>(bytes);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    // The data is on the volume before it takes the old file's place.
    return FlushFileBuffers(file);
}

// The file's security descriptor with its DACL, self-relative; empty when it cannot be read.
std::vector<BYTE> daclOf(const std::wstring &path)
{
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0)
        return {};
    std::vector<BYTE> descriptor(needed);
    if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed))
        return {};
    return descriptor;
}

bool sameDacl(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    if (a.empty() || b.empty())
        return false;
    BOOL presentA = FALSE, presentB = FALSE, defaultedA = FALSE, defaultedB = FALSE;
    PACL aclA = nullptr, aclB = nullptr;
    if (!GetSecurityDescriptorDacl(const_cast<BYTE *>(a.data()), &presentA, &aclA, &defaultedA)
        || !GetSecurityDescriptorDacl(const_cast<BYTE *>(b.data()), &presentB, &aclB, &defaultedB))
        return false;
    if (!presentA || !presentB || !aclA || !aclB)
        return presentA == presentB && !aclA == !aclB;
    return aclA->AclSize == aclB->AclSize && memcmp(aclA, aclB, aclA->AclSize) == 0;
}

// Attributes a writer has no business changing; ARCHIVE is left to the system, which sets it
// for a changed file.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM
                                  | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Puts back what the replacement did not carry over: the attributes above and the DACL.
bool restoreIdentity(const std::wstring &path, DWORD attributes, const std::vector<BYTE> &descriptor)
{
    const DWORD now = GetFileAttributesW(path.c_str());
    if (now == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((now & kKeptAttributes) != (attributes & kKeptAttributes)
        && !SetFileAttributesW(path.c_str(), (now & ~kKeptAttributes) | (attributes & kKeptAttributes)))
        return false;
    if (!sameDacl(daclOf(path), descriptor)
        && !SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION,
                             const_cast<BYTE *>(descriptor.data())))
        return false;
    return (GetFileAttributesW(path.c_str()) & kKeptAttributes) == (attributes & kKeptAttributes)
           && sameDacl(daclOf(path), descriptor);
}

} // namespace

bool replaceFileBytes(const wchar_t *path, const void *bytes, std::size_t size)
{
    const std::wstring target = path;
    std::wstring name;
    FileHandle file(createBeside(target, &name));
    if (!file.isValid())
        return false;
    if (!writeAll(file.get(), bytes, size) || !file.close()) {
        const DWORD error = GetLastError();
        file.close();
        DeleteFileW(name.c_str());
        return failWith(error);
    }

    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // No file yet: a plain move, which fails rather than replace one made meanwhile.
        if (error == ERROR_FILE_NOT_FOUND && MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD moveError = GetLastError();
        DeleteFileW(name.c_str());
        return failWith(error == ERROR_FILE_NOT_FOUND ? moveError : error);
    }
    const std::vector<BYTE> descriptor = daclOf(target);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || descriptor.empty()) {
        const DWORD error = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ACCESS_DENIED : GetLastError();
        DeleteFileW(name.c_str());
        return failWith(error);
    }

    // With a backup name a failure half-way leaves the old file under one of the two names.
    const std::wstring backup = name + L".old";
    if (!ReplaceFileW(target.c_str(), name.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            MoveFileExW(backup.c_str(), target.c_str(), 0);
        DeleteFileW(name.c_str());
        return failWith(error);
    }
    if (!restoreIdentity(target, attributes, descriptor)) {
        const DWORD error = GetLastError();
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
        return failWith(error == ERROR_SUCCESS ? ERROR_ACCESS_DENIED : error);
    }
    DeleteFileW(backup.c_str());
    return true;
}
