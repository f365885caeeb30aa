#include "userfiles/ProfileText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// UTF-8 as the application writes APP.ini: "张三丰" ends on an odd byte for code page 936, which
// pairs it with the line break after it; "软件" is of even length.
const std::string kOdd = "\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\xB0";
const std::string kEven = "\xE8\xBD\xAF\xE4\xBB\xB6";
const std::string kFolder = "D:\\Velmora \xE8\xBD\xAF\xE4\xBB\xB6\xE5\x8C\x85";

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            text += "\\x";
            text += digits[c >> 4];
            text += digits[c & 15];
        }
    }
    return text;
}

std::string Utf16(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

} // namespace

// The value set changes its own bytes and no other, on any ANSI code page; what is added stands
// on a line of its own for the profile functions' reader as for the application's UTF-8 one.
TEST(ProfileText, EveryByteButTheValueSetStays)
{
    const std::vector<UINT> all = {936, 1252, 65001};
    const struct {
        const char* what;
        std::vector<UINT> codePages;
        std::string bytes;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        std::string expected;
    } cases[] = {
        {"UTF-8 lines of odd and even length, CRLF", all,
         "[Install]\r\nexepath=" + kFolder + "\r\nname=" + kOdd + "\r\nother=" + kEven + "\r\nactive=1\r\nchannel=s\r\n",
         L"Install", L"active", L"0",
         "[Install]\r\nexepath=" + kFolder + "\r\nname=" + kOdd + "\r\nother=" + kEven + "\r\nactive=0\r\nchannel=s\r\n"},
        {"UTF-8 lines, LF only", all, "[Install]\nname=" + kOdd + "\nexepath=" + kFolder + "\nactive=1\n", L"Install",
         L"active", L"0", "[Install]\nname=" + kOdd + "\nexepath=" + kFolder + "\nactive=0\n"},
        {"mixed line ends", all, "[Install]\r\nname=" + kOdd + "\nexepath=" + kFolder + "\r\nactive=1\rchannel=x\n",
         L"Install", L"channel", L"darozeved",
         "[Install]\r\nname=" + kOdd + "\nexepath=" + kFolder + "\r\nactive=1\rchannel=darozeved\n"},
        {"a value of UTF-8 replaced", all, "[Install]\r\nchannel=" + kEven + kOdd + "\r\nname=" + kOdd + "\r\n",
         L"Install", L"channel", L"darozeved", "[Install]\r\nchannel=darozeved\r\nname=" + kOdd + "\r\n"},
        {"a byte no encoding holds", all, "[Install]\r\nbad=\xFF\xC0\x80\xFE\r\nactive=1\r\n[user]\r\nx=\xFF\r\n",
         L"Install", L"active", L"0", "[Install]\r\nbad=\xFF\xC0\x80\xFE\r\nactive=0\r\n[user]\r\nx=\xFF\r\n"},
        {"UTF-8 with a mark, a key added", all, "\xEF\xBB\xBF[Install]\r\nname=" + kOdd + "\r\n[user]\r\n", L"Install",
         L"active", L"0", "\xEF\xBB\xBF[Install]\r\nname=" + kOdd + "\r\nactive=0\r\n[user]\r\n"},
        {"a key added after an odd UTF-8 line, LF only, 936", {936}, "[Install]\nexepath=" + kFolder + "\n", L"Install",
         L"active", L"0", "[Install]\nexepath=" + kFolder + "\n\nactive=0\n"},
        {"a key added after an odd UTF-8 line, LF only", {1252, 65001}, "[Install]\nexepath=" + kFolder + "\n",
         L"Install", L"active", L"0", "[Install]\nexepath=" + kFolder + "\nactive=0\n"},
        {"a key added after an odd UTF-8 last line without a break, 936", {936}, "[Install]\r\nname=" + kOdd,
         L"Install", L"active", L"0", "[Install]\r\nname=" + kOdd + "\r\n\r\nactive=0"},
        {"a key added after an odd UTF-8 last line without a break", {1252, 65001}, "[Install]\r\nname=" + kOdd,
         L"Install", L"active", L"0", "[Install]\r\nname=" + kOdd + "\r\nactive=0"},
        {"a section added after an odd UTF-8 line, 936", {936}, "[user]\nname=" + kOdd + "\n", L"Install", L"active",
         L"0", "[user]\nname=" + kOdd + "\n\n[Install]\nactive=0\n"},
        {"a section added after an odd UTF-8 line", {1252, 65001}, "[user]\nname=" + kOdd + "\n", L"Install",
         L"active", L"0", "[user]\nname=" + kOdd + "\n[Install]\nactive=0\n"},
        {"a key added after an even UTF-8 line, LF only", all, "[Install]\nname=" + kEven + "\n", L"Install",
         L"active", L"0", "[Install]\nname=" + kEven + "\nactive=0\n"},
        {"a section added after an even UTF-8 line without a break", all, "[user]\r\nname=" + kEven, L"Install",
         L"channel", L"darozeved", "[user]\r\nname=" + kEven + "\r\n[Install]\r\nchannel=darozeved\r\n"},
        // In 936 the last "]" is the second byte of a character: the header ends at the first.
        {"a header whose last bracket is a trail byte, 936", {936}, "[Install]x\x81]\r\nactive=1\r\n", L"Install",
         L"active", L"0", "[Install]x\x81]\r\nactive=0\r\n"},
        {"a header whose last bracket ends it", {1252, 65001}, "[Install]x\x81]\r\nactive=1\r\n", L"Install", L"active",
         L"0", "[Install]x\x81]\r\nactive=1\r\n[Install]\r\nactive=0\r\n"},
        // No ANSI file under UTF-8 turns into UTF-16; one whose code page lacks a character of
        // the value does, as the profile functions make it (never a best-fit stand-in).
        {"a value the code page lacks", {1252}, "[Install]\r\nactive=1\r\n", L"Install", L"channel", L"\x0101",
         Utf16(L"[Install]\r\nactive=1\r\nchannel=\x0101\r\n")},
        {"an ANSI file under UTF-8", {65001}, "[Install]\r\nactive=1\r\n", L"Install", L"channel", L"\x4E2D",
         "[Install]\r\nactive=1\r\nchannel=\xE4\xB8\xAD\r\n"},
        {"UTF-16 with an odd last byte", all, std::string("\xFF\xFE[\0I\0]\0\n\0a\0=\0\x31\0\n\0\x7A", 19), L"I", L"a",
         L"0", std::string("\xFF\xFE[\0I\0]\0\n\0a\0=\0\x30\0\n\0\x7A", 19)},
    };
    for (const auto& c : cases) {
        for (UINT codePage : c.codePages) {
            SCOPED_TRACE(std::string(c.what) + ", code page " + std::to_string(codePage));
            CProfileText text = CProfileText::FromBytes(c.bytes, codePage);
            text.Set(c.section, c.key, c.value);
            EXPECT_EQ(Hex(text.ToBytes()), Hex(c.expected));
            std::wstring value;
            EXPECT_TRUE(CProfileText::FromBytes(text.ToBytes(), codePage).Find(c.section, c.key, &value));
            EXPECT_EQ(value, c.value);
        }
    }
}

// The worst shapes of a 1 MiB file for a reader that looks past a line's end: every unit is
// looked at once at least, and a few times at most (its line's end, "]", "=", two decodes).
TEST(ProfileText, AReadCostsWhatTheFileSizeDoes)
{
    const size_t size = 1 << 20;
    const struct {
        const char* what;
        std::string line;
    } shapes[] = {
        {"lines without \"=\"", "x\r\n"},
        {"long lines without \"=\"", std::string(1000, 'x') + "\r\n"},
        {"lines of \"[\"", "[\r\n"},
        {"lines of \"[\" without a line break", "["},
        {"carriage returns", "\r"},
        {"lines of \"=\"", "=\n"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        std::string bytes = "[Install]\r\n";
        while (bytes.size() + shape.line.size() <= size)
            bytes += shape.line;
        const unsigned long long before = CProfileText::GetSteps();
        std::wstring value;
        EXPECT_FALSE(CProfileText::FromBytes(bytes, 1252).Find(L"Install", L"active", &value));
        const unsigned long long steps = CProfileText::GetSteps() - before;
        EXPECT_GE(steps, bytes.size()) << "not every byte counted";
        EXPECT_LE(steps, 6 * bytes.size());
    }
}
