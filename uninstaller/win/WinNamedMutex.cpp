/*
 * Learns at construction whether the name existed, and holds the handle until destruction.
 */
#include "WinNamedMutex.h"

WinNamedMutex::WinNamedMutex(const wchar_t *name)
{
    // Cleared so that a stale error cannot pass for ALREADY_EXISTS.
    SetLastError(ERROR_SUCCESS);
    m_handle = CreateMutexW(nullptr, FALSE, name);
    const DWORD error = GetLastError();
    m_heldElsewhere = (m_handle && error == ERROR_ALREADY_EXISTS) || (!m_handle && error == ERROR_ACCESS_DENIED);
}

WinNamedMutex::~WinNamedMutex()
{
    if (m_handle)
        CloseHandle(m_handle);
}
