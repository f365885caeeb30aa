#pragma once
// A named kernel object that tells whether another copy of a program runs.

#include <windows.h>

class WinNamedMutex
{
public:
    // Makes the object, or opens it when another copy made it first. Use a "Global\\" name so
    // that copies in every session see it, the elevated and the plain one alike.
    explicit WinNamedMutex(const wchar_t *name);
    ~WinNamedMutex();
    WinNamedMutex(const WinNamedMutex &) = delete;
    WinNamedMutex &operator=(const WinNamedMutex &) = delete;

    // True when the object already existed: a copy that holds it runs. An elevated copy's object
    // may not be opened by a plain one (access denied), which says the same. The object goes
    // with the last handle, so a copy that was killed leaves nothing behind.
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    HANDLE m_handle = nullptr;
    bool m_heldElsewhere = false;
};
