// System DLLs by name from the system folder only, whatever folder the program was started from.
#pragma once

#include <windows.h>

namespace ZvTrust {

// Limits every later load by bare name (LoadLibrary, delay-loaded imports, DLLs that system DLLs
// load) to the system folder and the folders in extraDirs (LOAD_LIBRARY_SEARCH_* flags), and takes
// the current folder out. Call it first in WinMain/main, before anything loads a DLL. False where
// the system lacks SetDefaultDllDirectories (Windows 7 without KB2533623): only the current folder
// is out then.
bool RestrictDllSearch(DWORD extraDirs = 0);

// The DLL of that bare name ("msimg32.dll") from the system folder, never from the program's or
// the current folder; null when it is not there or the name holds a path.
[[nodiscard]] HMODULE LoadSystemLibrary(LPCWSTR name);

} // namespace ZvTrust
