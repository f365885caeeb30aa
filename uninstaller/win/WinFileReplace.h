#pragma once
// Replacing a file's bytes on Windows so that it stays the same file to the system.

#include <cstddef>

// Writes bytes to a new file beside path and puts it in path's place. Over an existing file this
// is ReplaceFileW, which keeps the file's attributes, security descriptor and alternate streams;
// whatever of the attributes and the DACL it did not carry over is put back, and where that fails
// the old file returns. MoveFileExW, without replacing, only where no file exists yet. False,
// with path as it was and nothing left beside it, when the new file cannot be made or written in
// full, or the old one may not be replaced (read-only, or held open without delete sharing);
// GetLastError tells why.
bool replaceFileBytes(const wchar_t *path, const void *bytes, std::size_t size);
