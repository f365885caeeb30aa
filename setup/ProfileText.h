// The text of an INI file as the Windows profile functions read and write it, for a file read
// and written through a handle of our own.
#pragma once

#include <string>

class CProfileText {
public:
    enum class Encoding { kAnsi, kUtf8Mark, kUtf16Mark };

    // The file's bytes: UTF-16LE or UTF-8 after a byte-order mark, the ANSI code page otherwise.
    [[nodiscard]] static CProfileText FromBytes(const std::string& bytes);
    // The text in the file's own encoding; a file in the code page that cannot hold its text
    // becomes UTF-16LE with a mark, which the profile functions keep.
    [[nodiscard]] std::string ToBytes() const;

    // The value of key in the first section of that name, both ignoring case and blanks at the
    // ends, one pair of surrounding quotes dropped; false when there is none.
    [[nodiscard]] bool Find(const std::wstring& section, const std::wstring& key, std::wstring* value) const;
    // Sets key's first line in the section's first occurrence; a missing key is added after the
    // section's last entry, a missing section at the end of the file.
    void Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);

    [[nodiscard]] const std::wstring& Text() const { return m_text; }
    [[nodiscard]] Encoding GetEncoding() const { return m_encoding; }

private:
    std::wstring m_text;
    Encoding m_encoding = Encoding::kAnsi;
};
