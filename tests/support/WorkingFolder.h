#pragma once
// Test helper: the process's current folder set to another one while it lives, then put back.

#include <windows.h>

#include <string>

class WorkingFolder {
public:
    explicit WorkingFolder(const std::wstring& folder)
    {
        const DWORD length = ::GetCurrentDirectoryW(MAX_PATH, m_old);
        m_set = length > 0 && length < MAX_PATH && ::SetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder()
    {
        if (m_set)
            ::SetCurrentDirectoryW(m_old);
    }
    // False when the folder could not be made current: the test would prove nothing.
    bool IsSet() const { return m_set; }

private:
    wchar_t m_old[MAX_PATH] = {};
    bool m_set = false;
};
