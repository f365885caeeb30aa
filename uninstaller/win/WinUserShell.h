#pragma once
// The signed-in user's own shell, which starts a program as the user would by a double-click.

#include <string>

// The desktop's process (the signed-in user's shell, not elevated) opens path through its folder
// view's IShellDispatch2::ShellExecute, as a double-click would: the program starts as the user,
// unelevated, and its own manifest asks for elevation. Nothing is started in this process. False
// when no such shell answers (no desktop window registered, as under Wine) or it refused the call.
// Initialises COM on the calling thread for the call when it is not.
[[nodiscard]] bool openInDesktopShell(const std::wstring &path);
