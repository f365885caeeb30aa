#include "userfiles/ProfileText.h"

#include <atomic>
#include <climits>

namespace {

std::atomic<unsigned long long> g_steps{0};

// What the profile functions drop at the ends of lines, names and values: tab to carriage
// return, the space and the DOS end-of-file mark. None of them, nor CR, LF, "=", is ever the
// second byte of a character: DBCS trail bytes are 0x40 and up, UTF-8 continuations 0x80 and up.
// So lines, blanks and "=" are found on the bytes themselves, and only names and values decoded.
bool IsBlank(unsigned c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x1A;
}

bool IsBreak(unsigned c)
{
    return c == '\r' || c == '\n';
}

bool SameName(const std::wstring& found, const std::wstring& name)
{
    return found.size() <= INT_MAX && name.size() <= INT_MAX &&
           CompareStringOrdinal(found.c_str(), static_cast<int>(found.size()), name.c_str(),
                                static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

std::wstring Trimmed(const std::wstring& text, size_t start, size_t end)
{
    while (start < end && IsBlank(text[start]))
        ++start;
    while (end > start && IsBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// The file's units (its bytes, or after a UTF-16LE mark its 16-bit units) from after the mark;
// an odd last byte of a UTF-16 file is no unit and stays where it is.
class CUnits {
public:
    CUnits(const std::string& bytes, CProfileText::Encoding encoding, UINT codePage)
        : m_bytes(bytes), m_wide(encoding == CProfileText::Encoding::kUtf16Mark),
          m_start(encoding == CProfileText::Encoding::kUtf16Mark ? 2
                  : encoding == CProfileText::Encoding::kUtf8Mark ? 3
                                                                   : 0),
          m_size(m_wide ? (bytes.size() - m_start) / 2 : bytes.size() - m_start),
          m_codePage(encoding == CProfileText::Encoding::kUtf8Mark ? CP_UTF8 : codePage)
    {
    }

    [[nodiscard]] size_t Size() const { return m_size; }
    [[nodiscard]] unsigned At(size_t i) const
    {
        const auto byte = [this](size_t at) { return static_cast<unsigned char>(m_bytes[at]); };
        return m_wide ? byte(m_start + 2 * i) | (byte(m_start + 2 * i + 1) << 8) : byte(m_start + i);
    }
    // The byte offset of unit i.
    [[nodiscard]] size_t Offset(size_t i) const { return m_start + (m_wide ? 2 * i : i); }
    [[nodiscard]] bool IsWide() const { return m_wide; }
    [[nodiscard]] UINT CodePage() const { return m_codePage; }

    // Units [start, end) as text; a byte no encoding holds comes out as a stand-in character.
    [[nodiscard]] std::wstring Decode(size_t start, size_t end, unsigned long long* steps) const
    {
        std::wstring text;
        if (end <= start)
            return text;
        *steps += end - start;
        if (m_wide) {
            text.resize(end - start);
            for (size_t i = start; i < end; ++i)
                text[i - start] = static_cast<wchar_t>(At(i));
            return text;
        }
        if (end - start > INT_MAX)
            return text;
        const char* bytes = m_bytes.data() + m_start + start;
        const int size = static_cast<int>(end - start);
        const int length = MultiByteToWideChar(m_codePage, 0, bytes, size, nullptr, 0);
        if (length <= 0)
            return text;
        text.resize(static_cast<size_t>(length));
        if (MultiByteToWideChar(m_codePage, 0, bytes, size, text.data(), length) != length)
            text.clear();
        return text;
    }

private:
    const std::string& m_bytes;
    bool m_wide;
    size_t m_start;
    size_t m_size;
    UINT m_codePage;
};

// One line in units: [start, end) without its line break, next where the following one starts;
// the content without blanks at its ends [first, last).
struct Line {
    size_t start = 0;
    size_t end = 0;
    size_t next = 0;
    size_t first = 0;
    size_t last = 0;
};

// Where key's line and the section's end are within the first section of that name.
struct Place {
    bool section = false;
    bool keyFound = false;
    Line keyLine;
    size_t equals = 0; // the key line's "=", or its last when it has none
    Line lastEntry;    // the section's last line that holds anything (its header when empty)
    bool bareFeed = false; // the file's first line break is a lone LF
};

// One pass over the units, each looked at a bounded number of times.
Place Locate(const CUnits& units, const std::wstring& section, const std::wstring& key)
{
    unsigned long long steps = 0;
    Place place;
    bool firstBreak = true;
    size_t at = 0;
    while (at < units.Size()) {
        Line line;
        line.start = at;
        while (at < units.Size() && !IsBreak(units.At(at)))
            ++at;
        line.end = at;
        if (at < units.Size() && firstBreak) {
            firstBreak = false;
            place.bareFeed = units.At(at) == '\n';
        }
        if (at < units.Size() && units.At(at) == '\r')
            ++at;
        if (at < units.Size() && units.At(at) == '\n')
            ++at;
        line.next = at;
        steps += line.next - line.start;
        line.first = line.start;
        line.last = line.end;
        while (line.first < line.last && IsBlank(units.At(line.first)))
            ++line.first;
        while (line.last > line.first && IsBlank(units.At(line.last - 1)))
            --line.last;
        steps += (line.first - line.start) + (line.end - line.last);
        if (line.first == line.last)
            continue;

        if (units.At(line.first) == '[') {
            // A header: the name between "[" and the last "]", found in the decoded text since
            // "]" can be a DBCS trail byte. Without "]" the profile functions read an entry.
            const std::wstring text = units.Decode(line.first, line.last, &steps);
            const size_t close = text.rfind(L']');
            steps += text.size();
            if (close != std::wstring::npos && close > 0) {
                if (place.section)
                    break; // a later section of the same name is never read
                if (SameName(Trimmed(text, 1, close), section)) {
                    place.section = true;
                    place.lastEntry = line;
                }
                continue;
            }
        }
        if (!place.section)
            continue;
        place.lastEntry = line;
        if (place.keyFound)
            continue;
        // An entry without "=" is a key without a value: read as missing, set in place.
        size_t equals = line.first;
        while (equals < line.last && units.At(equals) != '=')
            ++equals;
        size_t keyEnd = equals;
        while (keyEnd > line.first && IsBlank(units.At(keyEnd - 1)))
            --keyEnd;
        steps += (equals - line.first) + (equals - keyEnd);
        if (SameName(units.Decode(line.first, keyEnd, &steps), key)) {
            place.keyFound = true;
            place.keyLine = line;
            place.equals = equals;
        }
    }
    g_steps.fetch_add(steps, std::memory_order_relaxed);
    return place;
}

// text in codePage; false when it cannot hold every character. Told by reading the bytes back,
// not by the encoder's flags: UTF-8 (a system's ANSI code page can be 65001) and several other
// code pages refuse the best-fit and used-default flags.
bool Encode(const std::wstring& text, UINT codePage, std::string* bytes)
{
    bytes->clear();
    if (text.empty())
        return true;
    if (text.size() > INT_MAX / 4)
        return false;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(codePage, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    bytes->resize(static_cast<size_t>(size));
    if (WideCharToMultiByte(codePage, 0, text.c_str(), length, bytes->data(), size, nullptr, nullptr) != size)
        return false;
    const int back = MultiByteToWideChar(codePage, 0, bytes->data(), size, nullptr, 0);
    std::wstring read(back > 0 ? static_cast<size_t>(back) : 0, L'\0');
    return back == length && MultiByteToWideChar(codePage, 0, bytes->data(), size, read.data(), back) == back &&
           read == text;
}

// Whether the profile functions' decoder takes the line break after the line that ends at end
// as the second byte of a character: a line whose text ends on an unpaired lead byte (UTF-8 read
// as code page 936) runs on into the next line for them. A lead byte takes whatever follows it,
// so pairs are counted from the line's start.
bool LeadsIntoBreak(const CUnits& units, size_t end)
{
    if (units.IsWide() || end == 0 || !IsDBCSLeadByteEx(units.CodePage(), static_cast<BYTE>(units.At(end - 1))))
        return false;
    size_t start = end;
    while (start > 0 && !IsBreak(units.At(start - 1)))
        --start;
    size_t at = start;
    while (at < end)
        at += IsDBCSLeadByteEx(units.CodePage(), static_cast<BYTE>(units.At(at))) ? 2 : 1;
    g_steps.fetch_add(2 * (end - start), std::memory_order_relaxed);
    return at > end;
}

} // namespace

CProfileText CProfileText::FromBytes(std::string bytes, UINT codePage)
{
    CProfileText profile;
    profile.m_bytes = std::move(bytes);
    const std::string& b = profile.m_bytes;
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE')
        profile.m_encoding = Encoding::kUtf16Mark;
    else if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0)
        profile.m_encoding = Encoding::kUtf8Mark;
    profile.m_codePage = codePage == CP_ACP ? GetACP() : codePage;
    return profile;
}

unsigned long long CProfileText::GetSteps()
{
    return g_steps.load(std::memory_order_relaxed);
}

bool CProfileText::Find(const std::wstring& section, const std::wstring& key, std::wstring* value) const
{
    const CUnits units(m_bytes, m_encoding, m_codePage);
    const Place place = Locate(units, section, key);
    if (!place.keyFound || place.equals == place.keyLine.last)
        return false;
    size_t start = place.equals + 1;
    while (start < place.keyLine.last && IsBlank(units.At(start)))
        ++start;
    unsigned long long steps = 0;
    std::wstring found = units.Decode(start, place.keyLine.last, &steps);
    g_steps.fetch_add(steps, std::memory_order_relaxed);
    // One pair of quotes around the value is dropped.
    if (found.size() >= 2 && (found.front() == L'"' || found.front() == L'\'') && found.back() == found.front())
        found = found.substr(1, found.size() - 2);
    *value = found;
    return true;
}

void CProfileText::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value)
{
    const CUnits units(m_bytes, m_encoding, m_codePage);
    const Place place = Locate(units, section, key);
    const std::wstring newLine = place.bareFeed ? L"\n" : L"\r\n";
    // What replaces the units [from, to): only these bytes change.
    size_t from = 0;
    size_t to = 0;
    std::wstring text;
    if (place.keyFound) {
        // The key keeps its own spelling; the value is replaced to the end of the line.
        const Line& line = place.keyLine;
        from = place.equals == line.last ? line.last : place.equals + 1;
        to = line.end;
        text = (place.equals == line.last ? L"=" : L"") + value;
    } else if (place.section) {
        const std::wstring entry = key + L"=" + value;
        const Line& after = place.lastEntry;
        // A line the profile functions run on into the next one gets a break of its own first.
        const std::wstring runOn = LeadsIntoBreak(units, after.end) ? newLine : L"";
        if (after.next == after.end) { // the file's last line, without a line break
            from = to = after.end;
            text = newLine + runOn + entry;
        } else {
            from = to = after.next;
            text = runOn + entry + newLine;
        }
    } else {
        from = to = units.Size();
        size_t end = units.Size();
        if (end > 0 && units.At(end - 1) == '\n')
            --end;
        if (end > 0 && units.At(end - 1) == '\r')
            --end;
        if (end == units.Size() && end > 0)
            text = newLine;
        if (LeadsIntoBreak(units, end))
            text += newLine;
        text += L"[" + section + L"]" + newLine + key + L"=" + value + newLine;
    }

    std::string bytes;
    if (m_encoding == Encoding::kUtf16Mark) {
        for (wchar_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>((c >> 8) & 0xFF);
        }
    } else if (!Encode(text, units.CodePage(), &bytes)) {
        // The code page cannot hold the text: the whole file becomes UTF-16LE with a mark, read
        // as the profile functions read it, and is set again.
        unsigned long long steps = 0;
        const std::wstring whole = units.Decode(0, units.Size(), &steps);
        std::string wide = "\xFF\xFE";
        for (wchar_t c : whole) {
            wide += static_cast<char>(c & 0xFF);
            wide += static_cast<char>((c >> 8) & 0xFF);
        }
        m_bytes = std::move(wide);
        m_encoding = Encoding::kUtf16Mark;
        Set(section, key, value);
        return;
    }
    m_bytes.replace(units.Offset(from), units.Offset(to) - units.Offset(from), bytes);
}
