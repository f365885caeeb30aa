/*
 * Tells full paths by their leading characters alone, without touching the file system.
 */
#include "utils/UIFullPath.h"

namespace ZvUI {

namespace {

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

} // namespace

bool IsFullPath(LPCWSTR path)
{
    if (path == nullptr || path[0] == L'\0')
        return false;
    if (IsSeparator(path[0]))
        return IsSeparator(path[1]);
    const wchar_t drive = path[0];
    const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    // Short-circuiting keeps every read inside the string: path[2] is read only once path[1] is
    // the colon.
    return letter && path[1] == L':' && IsSeparator(path[2]);
}

} // namespace ZvUI
