// Broken input of every kind: mutated layout files must load or fail, never crash.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "xml/XmlDocument.h"

using ZvUI::CXmlDocument;
using ZvUI::CXmlNode;
using ZvUITest::CorpusFolder;
using ZvUITest::ReadBytes;
using ZvUITest::ReadLines;

namespace {

// Fuzzes the XML loader with mutated copies of the corpus layout files and with random wide
// strings. Each load must either succeed with a tree that can be walked, or fail with a message
// and no root. Layouts collects the seed files named in the manifest. Mutate applies random edits
// driven by a fixed-seed generator, so every run tries the same inputs. Walk visits every node of
// a loaded document without recursion and calls each accessor. One CXmlDocument is reused for all
// runs, so each load also replaces the tree left by the previous one.
std::vector<std::vector<BYTE>> Layouts()
{
    std::vector<std::vector<BYTE>> out;
    // Each manifest line reads "kind file", and only lines of kind layout are loaded. The narrow
    // file name is widened one char at a time, which is correct for ASCII names.
    for (const std::string& line : ReadLines(CorpusFolder() + L"manifest.txt")) {
        std::istringstream in(line);
        std::string kind;
        std::string file;
        in >> kind >> file;
        if (kind == "layout") {
            out.push_back(ReadBytes(CorpusFolder() + std::wstring(file.begin(), file.end())));
        }
    }
    return out;
}

// Markup fragments, byte-order marks and a partial multibyte sequence that the mutations splice in
// to reach the parser's edge cases.
const char* const kTokens[] = {"<", ">", "/", "/>", "</", "\"", "=", "&", "&amp;", "&lt", "<!--", "-->", "->",
                               "<?", "?>", "<!", "[", "]", " ", "\t", "\n",
                               "\xEF\xBB\xBF", "\xFF\xFE", "\xE4\xB8", "a", "<a>", "</a>"};

void Mutate(std::vector<BYTE>& bytes, std::mt19937& rnd)
{
    // One to eight edits per input.
    const int steps = 1 + static_cast<int>(rnd() % 8);
    for (int s = 0; s < steps; ++s) {
        // at ranges over 0..size inclusive so that inserts can also append at the end. Edits that
        // need an existing byte check at < size first.
        const size_t at = bytes.empty() ? 0 : rnd() % (bytes.size() + 1);
        switch (rnd() % 6) {
        case 0:
            if (at < bytes.size()) {
                bytes[at] = static_cast<BYTE>(rnd());
            }
            break;
        case 1: {
            // One insertion in eight is a lone NUL byte, which cuts the text short for the parser.
            const std::string token = rnd() % 8 == 0 ? std::string(1, '\0') : kTokens[rnd() % std::size(kTokens)];
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), token.begin(), token.end());
            break;
        }
        case 2: {
            // n is clamped to the bytes remaining after at, so the erase stays in range; at ==
            // size erases nothing.
            const size_t n = std::min<size_t>(bytes.size() - at, rnd() % 40);
            bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + n));
            break;
        }
        case 3:
            bytes.resize(at);
            break;
        // Copies up to 200 bytes starting at at and inserts the copy at a second random position,
        // duplicating a piece of structure.
        case 4: {
            const size_t n = std::min<size_t>(bytes.size() - at, rnd() % 200);
            std::vector<BYTE> piece(bytes.begin() + static_cast<ptrdiff_t>(at),
                                    bytes.begin() + static_cast<ptrdiff_t>(at + n));
            const size_t to = rnd() % (bytes.size() + 1);
            bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(to), piece.begin(), piece.end());
            break;
        }
        // Flips one random bit in one byte.
        default:
            if (at < bytes.size()) {
                bytes[at] ^= static_cast<BYTE>(1u << (rnd() % 8));
            }
            break;
        }
    }
}

// Touches everything a loaded document offers, walking without recursion.
void Walk(CXmlDocument& document)
{
    std::vector<CXmlNode> pending;
    for (CXmlNode node = document.GetRoot(); node.IsValid(); node = node.GetSibling()) {
        pending.push_back(node);
    }
    // Only eight wide characters, so that reading a long attribute value into a small buffer must
    // still report success.
    wchar_t buffer[8];
    while (!pending.empty()) {
        const CXmlNode node = pending.back();
        pending.pop_back();
        ASSERT_NE(node.GetName(), nullptr);
        (void)wcslen(node.GetName());
        (void)wcslen(node.GetValue());
        const int count = node.GetAttributeCount();
        ASSERT_LE(count, CXmlNode::kMaxAttributes);
        for (int i = 0; i < count; ++i) {
            (void)wcslen(node.GetAttributeName(i));
            (void)wcslen(node.GetAttributeValue(i));
            ASSERT_TRUE(node.GetAttributeValue(node.GetAttributeName(i), buffer, 8));
        }
        (void)node.GetChild(L"Button");
        (void)node.GetParent().GetName();
        for (CXmlNode child = node.GetChild(); child.IsValid(); child = child.GetSibling()) {
            pending.push_back(child);
        }
    }
}

TEST(XmlMutation, BrokenLayoutsNeverCrash)
{
    const std::vector<std::vector<BYTE>> layouts = Layouts();
    ASSERT_FALSE(layouts.empty());
    // The seed fixes every random choice below: which layout, which edits, which encoding and the
    // whitespace setting.
    std::mt19937 rnd(12345);
    // A fixed number of inputs, so every machine tries the same ones.
    constexpr int kRuns = 500000;
    int runs = 0;
    int loaded = 0;
    CXmlDocument document;
    while (runs < kRuns) {
        std::vector<BYTE> bytes = layouts[rnd() % layouts.size()];
        Mutate(bytes, rnd);
        int encoding = CXmlDocument::kEncodingUtf8;
        // Half the inputs stay UTF-8, a quarter are read as ANSI and a quarter as UTF-16.
        switch (rnd() % 4) {
        case 1:
            encoding = CXmlDocument::kEncodingAnsi;
            break;
        case 2: {
            // The same bytes read as UTF-16 in either order.
            encoding = CXmlDocument::kEncodingUtf16;
            // The first mark byte is FF or FE, and the second is then set to its partner, giving
            // FF FE or FE FF in front of the same mutated bytes.
            const BYTE mark[2] = {static_cast<BYTE>(rnd() % 2 ? 0xFF : 0xFE), static_cast<BYTE>(0)};
            bytes.insert(bytes.begin(), mark, mark + 2);
            bytes[1] = bytes[0] == 0xFF ? 0xFE : 0xFF;
            break;
        }
        default:
            break;
        }
        // Whitespace is preserved in three runs out of four.
        document.SetPreserveWhitespace(rnd() % 4 != 0);
        const std::vector<BYTE> before = bytes;
        const bool ok = document.LoadFromMem(bytes.data(), static_cast<DWORD>(bytes.size()), encoding);
        // The loader must leave the caller's buffer untouched, even when it swaps the byte order.
        ASSERT_EQ(bytes, before);
        wchar_t location[64];
        document.GetLastErrorLocation(location, 64);
        // Whatever the input, the error location text stays under 50 characters.
        ASSERT_LE(wcslen(location), 49u);
        if (ok) {
            ++loaded;
            Walk(document);
            // A failed assertion inside Walk only returns from Walk, so the test stops here
            // instead of running on.
            if (HasFatalFailure()) {
                return;
            }
        } else {
            wchar_t message[128];
            document.GetLastErrorMessage(message, 128);
            ASSERT_GT(wcslen(message), 0u);
            // A failed load leaves no root behind.
            ASSERT_FALSE(document.GetRoot().IsValid());
        }
        ++runs;
    }
    EXPECT_EQ(runs, kRuns);
    EXPECT_GT(loaded, 0);
}

TEST(XmlMutation, RandomWideTextNeverCrashes)
{
    // The alphabet includes a lone high surrogate, so unpaired UTF-16 reaches the parser.
    const wchar_t alphabet[] = L"<>/=\"&!?-[] \t\nab:_;\x4E2D\xD83D";
    std::mt19937 rnd(777);
    CXmlDocument document;
    for (int run = 0; run < 20000; ++run) {
        std::wstring text;
        const int length = static_cast<int>(rnd() % 60);
        for (int i = 0; i < length; ++i) {
            // Subtracting one leaves out the array's terminating NUL.
            text += alphabet[rnd() % (std::size(alphabet) - 1)];
        }
        if (document.Load(text.c_str())) {
            Walk(document);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

} // namespace
