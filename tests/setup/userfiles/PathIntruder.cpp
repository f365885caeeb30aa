// Another program of the user, for the tests of held names: renames, replaces or deletes a name.
// Share modes hold between Windows processes only, so a held name is tried from here.
// Usage: zv_path_intruder rename|replace <from> <to> | delete|rmdir <path>. Exit code 0 when done.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc == 4 && std::wcscmp(argv[1], L"rename") == 0)
        return MoveFileExW(argv[2], argv[3], 0) ? 0 : 1;
    if (argc == 4 && std::wcscmp(argv[1], L"replace") == 0)
        return MoveFileExW(argv[2], argv[3], MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
    if (argc == 3 && std::wcscmp(argv[1], L"delete") == 0)
        return DeleteFileW(argv[2]) ? 0 : 1;
    if (argc == 3 && std::wcscmp(argv[1], L"rmdir") == 0)
        return RemoveDirectoryW(argv[2]) ? 0 : 1;
    return 2;
}
