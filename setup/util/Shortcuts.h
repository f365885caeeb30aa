// Shell links, Start-menu entries, taskbar pinning and the shell's error texts.
#pragma once

#include "UserShell.h"

#include <string>

namespace ZVCore {

// Writes a shell link at shortcutFile; the icon location is the short form of iconFile when it
// exists. False when the link would not hold the target, working folder, icon or description as
// given (a target of MAX_PATH characters or more, say) or cannot be saved; a link saved with
// another target than the one given is deleted.
// COM must be initialised on the calling thread.
bool CreateShortcut(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& description,
                    const std::wstring& iconFile, int iconIndex, const std::wstring& shortcutFile);
// The same writer under its second name.
bool CreateShortcutFile(const std::wstring& target, const std::wstring& workingFolder,
                        const std::wstring& description, const std::wstring& iconFile, int iconIndex,
                        const std::wstring& shortcutFile);
// Creates folder (made when missing and announced to the shell) with "<name>.lnk" for program and
// "卸载<name>.lnk" for uninstaller. False when a path is too long, the folder cannot be made or
// either link cannot be written whole.
bool CreateShortcutsIn(const std::wstring& folder, const std::wstring& program, const std::wstring& uninstaller,
                       const std::wstring& workingFolder, const std::wstring& name,
                       const std::wstring& description);
// CreateShortcutsIn the all-users Programs folder + "\<name>".
bool CreateStartMenuShortcuts(const std::wstring& program, const std::wstring& uninstaller,
                              const std::wstring& workingFolder, const std::wstring& name,
                              const std::wstring& description);

// Pins target through a temporary link; true only when the shell pinned it.
bool PinToTaskbar(const std::wstring& target, const std::wstring& workingFolder, const std::wstring& description,
                  const std::wstring& name, int iconIndex);
bool UnpinFromTaskbar(const std::wstring& name);
bool TaskbarPinVerb(const std::wstring& file);
bool TaskbarUnpinVerb(const std::wstring& file);
// Runs the verbs above: RunShellVerbAsUser. Tests set another to see what the shell is handed;
// null puts RunShellVerbAsUser back.
void SetShellVerbRunner(ZvTrust::ShellRunner runner);

// The English text for a ShellExecute result of 32 or less.
[[nodiscard]] std::wstring ShellExecuteErrorMessage(long long result);
// Logs the text for a failed ShellExecute result (32 or less) and returns the result unchanged.
long long ShellExecuteErrorText(long long result);

} // namespace ZVCore
