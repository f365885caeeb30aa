// The text of an INI file as the Windows profile functions read and write it, for a file read
// and written through a handle of our own.
#pragma once

#include <windows.h>

#include <string>

// The file is kept as its bytes and worked on in place: a value set changes that value's bytes
// and nothing else, whatever the code page would make of the rest (UTF-8 lines read in code page
// 936 lose bytes when decoded and encoded again).
class CProfileText {
public:
    enum class Encoding { kAnsi, kUtf8Mark, kUtf16Mark };

    // The file's bytes: UTF-16LE or UTF-8 after a byte-order mark, codePage otherwise (CP_ACP:
    // the system's ANSI code page, as the profile functions read it).
    [[nodiscard]] static CProfileText FromBytes(std::string bytes, UINT codePage = CP_ACP);
    [[nodiscard]] const std::string& ToBytes() const { return m_bytes; }

    // The value of key in the first section of that name, both ignoring case and blanks at the
    // ends, one pair of surrounding quotes dropped; false when there is none.
    [[nodiscard]] bool Find(const std::wstring& section, const std::wstring& key, std::wstring* value) const;
    // Sets key's first line in the section's first occurrence: the bytes after its "=" become
    // value. A missing key is added after the section's last entry, a missing section at the end
    // of the file, each in the file's own encoding. A value the code page cannot hold turns the
    // whole file into UTF-16LE with a mark, as the profile functions do.
    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);

    [[nodiscard]] Encoding GetEncoding() const { return m_encoding; }

    // Units (bytes, or 16-bit units after a UTF-16 mark) looked at or decoded by every read of
    // this process so far: a read costs what the file's size does.
    [[nodiscard]] static unsigned long long GetSteps();

private:
    std::string m_bytes;
    Encoding m_encoding = Encoding::kAnsi;
    UINT m_codePage = CP_ACP;
};
