// Shell verbs run as the signed-in user, also by an elevated process.
#pragma once

#include <functional>
#include <string>

namespace ZvTrust {

// Runs verb on file with the show command; true when the shell took it.
using ShellRunner = std::function<bool(const std::wstring& file, const wchar_t* verb, int show)>;

// Where a verb can run: in this process, or in the desktop shell's process.
struct ShellRunners {
    ShellRunner inThisProcess;
    ShellRunner inDesktopShell;
};

// Whether the process token is elevated; true when the token cannot be read.
[[nodiscard]] bool IsProcessElevated();

// ShellExecuteW in this process; true above 32.
bool RunInThisProcess(const std::wstring& file, const wchar_t* verb, int show);
// The desktop shell's process (the signed-in user's own, not elevated) runs verb on file through
// its folder view's IShellDispatch2::ShellExecute. False when no such shell can be reached.
// COM must be initialised on the calling thread.
bool RunInDesktopShell(const std::wstring& file, const wchar_t* verb, int show);

// path opened by the desktop's process as a double-click would ("open", shown normally): a program
// starts as the user, unelevated, and its own manifest asks for elevation. Nothing is started in
// this process. False when no such shell answers (no desktop window registered) or it refused
// the call. Initialises COM on the calling thread for the call when it is not.
[[nodiscard]] bool OpenInDesktopShell(const std::wstring& path);

// verb on file as the signed-in user: an elevated process leaves it to the desktop shell and never
// runs it itself (with no shell to reach, nothing runs); any other process runs it itself.
bool RunShellVerbAsUser(const std::wstring& file, const wchar_t* verb, int show);
bool RunShellVerbAsUser(const std::wstring& file, const wchar_t* verb, int show, bool elevated,
                        const ShellRunners& runners);

} // namespace ZvTrust
