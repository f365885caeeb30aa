// The utility module's log: time-stamped lines appended to ll.log and echoed to the console.
#pragma once

#include "DataFolder.h"
#include "UserToken.h"

#include <string>

namespace ZVCore {

// The log file's path (local application data + "\zv\data\zvlog\ll.log"). Empty when the shell
// does not know the local data folder.
[[nodiscard]] std::wstring GetLogPath();
// Appends "[time stamp] - text" and a line end; a line that cannot be written is lost silently.
// The folders are the user's: the log, its folder and every missing level above it are made and
// written as the signed-in user only, never without that user's token.
void WriteLog(const std::wstring& text);
// Formats printf-style, logs the result and returns the formatter's result (negative on failure,
// in which case nothing is logged).
int LogFormat(const wchar_t* format, ...);

// The user as whom the log is made and written, and the maker each missing folder level goes
// through (see PrepareDataFolderAt); tests stand in for a second user Wine does not have. A null
// user puts the signed-in user's token back.
void SetLogUser(UserTokenSource user, FolderMaker around = nullptr);

} // namespace ZVCore
