#pragma once
// Tells a full path from a name that Windows would resolve against the current folder.

#include <windows.h>

namespace ZvUI {

// "X:\..." or "X:/...", and UNC or device paths ("\\server\share", "\\?\..."). A bare name, a
// relative path, "\dir" (the current drive's root) and "X:name" (drive X's current folder) are not.
[[nodiscard]] bool IsFullPath(LPCWSTR path);

} // namespace ZvUI
