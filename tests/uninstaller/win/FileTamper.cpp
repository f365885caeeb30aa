// Another Windows process that tries to change a file: tamper write|replace|rename|delete PATH [OTHER].
// Exit code 0 when it could, otherwise the Windows error.

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3)
        return 1000;
    const std::wstring action = argv[1];
    const wchar_t *path = argv[2];
    const wchar_t *other = argc > 3 ? argv[3] : L"";
    BOOL done = FALSE;
    if (action == L"write") {
        const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
        done = file != INVALID_HANDLE_VALUE;
        if (done)
            CloseHandle(file);
    } else if (action == L"replace") {
        done = MoveFileExW(other, path, MOVEFILE_REPLACE_EXISTING);
    } else if (action == L"rename") {
        done = MoveFileExW(path, other, 0);
    } else if (action == L"delete") {
        done = DeleteFileW(path);
    } else {
        return 1001;
    }
    return done ? 0 : static_cast<int>(GetLastError());
}
