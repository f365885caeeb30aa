// A downloaded program held open from its check until it has been started.
#pragma once

#include "SignerCheck.h"

#include <windows.h>

#include <string>
#include <vector>

class CCheckedDownload {
public:
    CCheckedDownload() = default;
    ~CCheckedDownload() { Release(); }
    CCheckedDownload(const CCheckedDownload&) = delete;
    CCheckedDownload& operator=(const CCheckedDownload&) = delete;

    // Opens the file without write or delete sharing and keeps it open when, read under that
    // hold, it is a whole program signed by one of keys; holds nothing otherwise. While it is held
    // no other program can change, rename over or delete it.
    [[nodiscard]] bool Check(const std::wstring& path, const std::vector<ZvTrust::SignerKey>& keys);
    void Release();
    [[nodiscard]] bool IsHeld() const { return m_file != INVALID_HANDLE_VALUE; }
    // Whether path, opened now, reaches the held file itself (same volume and file index) and is
    // no link itself: right before the file is started by its name.
    [[nodiscard]] bool IsHeldAt(const std::wstring& path) const;

private:
    HANDLE m_file = INVALID_HANDLE_VALUE;
};
