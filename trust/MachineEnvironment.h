// The environment an elevated program gives a program it starts: the machine's, never the user's.
#pragma once

#include <string>
#include <vector>

namespace ZvTrust {

// A block for CreateProcessW with CREATE_UNICODE_ENVIRONMENT, sorted by name as Windows keeps one:
// the machine's variables (CreateEnvironmentBlock without a token, which reads no user's
// HKCU\Environment), the profile's folders as this process's known folders name them (USERPROFILE,
// HOMEDRIVE and HOMEPATH, APPDATA, LOCALAPPDATA) and USERNAME, and a PATH of the system's own
// folders only, so that no DLL comes from a folder a user writes. Empty when it cannot be made.
[[nodiscard]] std::vector<wchar_t> MachineEnvironmentBlock();

// The PATH of that block: the system folder, the Windows folder, and System32's Wbem and
// WindowsPowerShell\v1.0. Empty when the system folders cannot be read.
[[nodiscard]] std::wstring SystemFoldersPath();

} // namespace ZvTrust
