#pragma once
// The signed-in user's own shell, which starts a program as the user would by a double-click.

#include <string>

// ZvTrust::OpenInDesktopShell: the desktop's process (the signed-in user's shell, not elevated)
// opens path as a double-click would: the program starts as the user, unelevated, and its own
// manifest asks for elevation. Nothing is started in this process. False when no such shell
// answers (no desktop window registered) or it refused the call.
[[nodiscard]] bool openInDesktopShell(const std::wstring &path);
