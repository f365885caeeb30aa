// Start of the downloaded full setup with the chosen install options.
#pragma once

#include <string>

// "-instdir=" + installFolder + " -dsc=" + "true" or "false".
[[nodiscard]] std::wstring MakeHandOffParameters(const std::wstring& installFolder, bool desktopShortcut);
// The quoted program path, a blank and the parameters.
[[nodiscard]] std::wstring MakeHandOffCommandLine(const std::wstring& programPath, const std::wstring& parameters);
// Starts the program at targetPath (a whole path) by that path, with the parameters of the install
// options, in the folder that holds it, with the machine's environment (MachineEnvironmentBlock),
// never the installer's own; no shell verb or association is involved. True when it was started;
// the caller holds the file until this returns.
[[nodiscard]] bool StartFullSetup(const std::wstring& targetPath);
