/*
 * Forwards the shell hand-off to ZvTrust::OpenInDesktopShell unchanged.
 */
#include "WinUserShell.h"

#include "UserShell.h"

bool openInDesktopShell(const std::wstring &path)
{
    return ZvTrust::OpenInDesktopShell(path);
}
