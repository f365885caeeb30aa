#include "ProfileText.h"

#include <windows.h>

#include <vector>

namespace {

// What the profile functions drop at the ends of lines, names and values: tab to carriage
// return, the space and the DOS end-of-file mark.
bool IsBlank(wchar_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == L' ' || c == 0x1A;
}

bool SameName(const std::wstring& text, size_t start, size_t end, const std::wstring& name)
{
    return CompareStringOrdinal(text.c_str() + start, static_cast<int>(end - start), name.c_str(),
                                static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

// One line: [start, end) without its line break, next where the following one starts; the
// trimmed content [first, last).
struct Line {
    size_t start = 0;
    size_t end = 0;
    size_t next = 0;
    size_t first = 0;
    size_t last = 0;
};

std::vector<Line> SplitLines(const std::wstring& text)
{
    std::vector<Line> lines;
    size_t at = 0;
    while (at < text.size()) {
        Line line;
        line.start = at;
        while (at < text.size() && text[at] != L'\r' && text[at] != L'\n')
            ++at;
        line.end = at;
        if (at < text.size() && text[at] == L'\r')
            ++at;
        if (at < text.size() && text[at] == L'\n')
            ++at;
        line.next = at;
        line.first = line.start;
        line.last = line.end;
        while (line.first < line.last && IsBlank(text[line.first]))
            ++line.first;
        while (line.last > line.first && IsBlank(text[line.last - 1]))
            --line.last;
        lines.push_back(line);
    }
    return lines;
}

// A section's header: the name between "[" and the last "]", trimmed.
bool IsHeader(const std::wstring& text, const Line& line, size_t* nameStart, size_t* nameEnd)
{
    if (line.first == line.last || text[line.first] != L'[')
        return false;
    size_t close = line.last;
    while (close > line.first + 1 && text[close - 1] != L']')
        --close;
    if (close == line.first + 1)
        return false; // no "]": the profile functions read the line as an entry
    *nameStart = line.first + 1;
    *nameEnd = close - 1;
    while (*nameStart < *nameEnd && IsBlank(text[*nameStart]))
        ++*nameStart;
    while (*nameEnd > *nameStart && IsBlank(text[*nameEnd - 1]))
        --*nameEnd;
    return true;
}

// Where key's line and the section's end are within the first section of that name.
struct Place {
    bool section = false;
    size_t keyLine = SIZE_MAX;    // index into the lines
    size_t lastEntry = SIZE_MAX;  // the section's last non-blank line (its header when empty)
    size_t equals = 0;            // the key line's "=", or its end when it has none
};

Place Locate(const std::wstring& text, const std::vector<Line>& lines, const std::wstring& section,
             const std::wstring& key)
{
    Place place;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        size_t nameStart = 0;
        size_t nameEnd = 0;
        if (IsHeader(text, line, &nameStart, &nameEnd)) {
            if (place.section)
                break; // a later section of the same name is never read
            if (SameName(text, nameStart, nameEnd, section)) {
                place.section = true;
                place.lastEntry = i;
            }
            continue;
        }
        if (!place.section || line.first == line.last)
            continue;
        place.lastEntry = i;
        if (place.keyLine != SIZE_MAX)
            continue;
        // An entry without "=" is a key without a value: read as missing, set in place.
        size_t equals = text.find(L'=', line.first);
        if (equals == std::wstring::npos || equals >= line.last)
            equals = line.last;
        size_t keyEnd = equals;
        while (keyEnd > line.first && IsBlank(text[keyEnd - 1]))
            --keyEnd;
        if (SameName(text, line.first, keyEnd, key)) {
            place.keyLine = i;
            place.equals = equals;
        }
    }
    return place;
}

std::wstring Decode(const char* bytes, size_t size, UINT codePage)
{
    if (size == 0 || size > INT_MAX)
        return {};
    const int length = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), text.data(), length);
    return text;
}

// The text in codePage; false when it cannot hold every character.
bool Encode(const std::wstring& text, UINT codePage, std::string* bytes)
{
    bytes->clear();
    if (text.empty())
        return true;
    if (text.size() > INT_MAX)
        return false;
    // UTF-8 takes neither best-fit flags nor a default character to report.
    const bool utf8 = codePage == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(codePage, flags, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, utf8 ? nullptr : &usedDefault);
    if (size <= 0 || usedDefault)
        return false;
    bytes->resize(static_cast<size_t>(size));
    return WideCharToMultiByte(codePage, flags, text.c_str(), static_cast<int>(text.size()), bytes->data(), size,
                               nullptr, utf8 ? nullptr : &usedDefault) == size &&
           !usedDefault;
}

} // namespace

CProfileText CProfileText::FromBytes(const std::string& bytes)
{
    CProfileText profile;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        profile.m_encoding = Encoding::kUtf16Mark;
        const size_t count = (bytes.size() - 2) / 2;
        profile.m_text.resize(count);
        for (size_t i = 0; i < count; ++i) {
            profile.m_text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                                     (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        }
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        profile.m_encoding = Encoding::kUtf8Mark;
        profile.m_text = Decode(bytes.data() + 3, bytes.size() - 3, CP_UTF8);
    } else {
        profile.m_text = Decode(bytes.data(), bytes.size(), CP_ACP);
    }
    return profile;
}

std::string CProfileText::ToBytes() const
{
    std::string bytes;
    if (m_encoding == Encoding::kUtf8Mark && Encode(m_text, CP_UTF8, &bytes))
        return "\xEF\xBB\xBF" + bytes;
    if (m_encoding == Encoding::kAnsi && Encode(m_text, CP_ACP, &bytes))
        return bytes;
    bytes = "\xFF\xFE";
    for (wchar_t c : m_text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

bool CProfileText::Find(const std::wstring& section, const std::wstring& key, std::wstring* value) const
{
    const std::vector<Line> lines = SplitLines(m_text);
    const Place place = Locate(m_text, lines, section, key);
    if (place.keyLine == SIZE_MAX || place.equals == lines[place.keyLine].last)
        return false;
    const Line& line = lines[place.keyLine];
    size_t start = place.equals + 1;
    while (start < line.last && IsBlank(m_text[start]))
        ++start;
    size_t end = line.last;
    // One pair of quotes around the value is dropped.
    if (end - start >= 2 && (m_text[start] == L'"' || m_text[start] == L'\'') && m_text[end - 1] == m_text[start]) {
        ++start;
        --end;
    }
    *value = m_text.substr(start, end - start);
    return true;
}

void CProfileText::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    const std::vector<Line> lines = SplitLines(m_text);
    // New lines end as the file's first line does.
    const bool bareFeed = !lines.empty() && lines[0].end < m_text.size() && m_text[lines[0].end] == L'\n';
    const std::wstring newLine = bareFeed ? L"\n" : L"\r\n";
    const Place place = Locate(m_text, lines, section, key);
    if (place.keyLine != SIZE_MAX) {
        // The key keeps its own spelling; the value is replaced to the end of the line.
        const Line& line = lines[place.keyLine];
        if (place.equals == line.last)
            m_text.replace(line.last, line.end - line.last, L"=" + value);
        else
            m_text.replace(place.equals + 1, line.end - place.equals - 1, value);
        return;
    }
    const std::wstring entry = key + L"=" + value;
    if (place.section) {
        const Line& after = lines[place.lastEntry];
        if (after.next == after.end) // the file's last line, without a line break
            m_text.insert(after.end, newLine + entry);
        else
            m_text.insert(after.next, entry + newLine);
        return;
    }
    if (!m_text.empty() && m_text.back() != L'\n' && m_text.back() != L'\r')
        m_text += newLine;
    m_text += L"[" + section + L"]" + newLine + entry + newLine;
}
