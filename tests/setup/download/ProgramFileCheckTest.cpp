/*
 * Checks IsWholeProgramFile against hand-built program images. Build writes a minimal 64- or
 * 32-bit image with two sections, optional appended bytes and an optional certificate table, and
 * records where each part landed in a Layout. Each case then applies an Edit, which uses those
 * recorded offsets to cut the file or overwrite a header field, writes the bytes to one file and
 * compares the verdict with the expected one. Build must run before the Edit, because it is what
 * fills in the Layout offsets.
 */
#include "TestFolder.h"
#include "download/ProgramFileCheck.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<char>;

// A crafted program: headers up to 0x200, two sections, then optional appended data and an
// optional certificate table (placed on 8 bytes, as signing tools place it).
struct Program {
    // Chooses the 32-bit optional header and i386 machine instead of the 64-bit header and AMD64.
    bool pe32 = false;
    // Count of 'x' bytes added after the last section; no header points at them.
    DWORD appended = 0;
    // Size of the certificate table in bytes; 0 leaves the security directory empty and adds no
    // table.
    DWORD table = 0;
};

// Where the built program keeps its parts.
struct Layout {
    size_t peAt = 0x80;
    // Filled in by Build, for example 0x80 + 4 + 20 = 0x98 after the signature and file header.
    size_t optionalAt = 0;
    size_t securityAt = 0; // the security directory entry
    size_t sectionsAt = 0; // the section table
    size_t firstSection = 0x200;
    size_t sectionsEnd = 0x800;
    // Both stay 0 for an unsigned program; cases that cut at them only use signed programs.
    size_t tableAt = 0;
    size_t tableEnd = 0;
};

template <typename T>
void Put(Bytes& bytes, size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}

// The buffer starts zero-filled at sectionsEnd bytes, so every header field not written here reads
// as zero.
Bytes Build(const Program& program, Layout* layout)
{
    Bytes bytes(layout->sectionsEnd, '\0');
    Put<WORD>(bytes, 0, IMAGE_DOS_SIGNATURE);
    Put<LONG>(bytes, offsetof(IMAGE_DOS_HEADER, e_lfanew), static_cast<LONG>(layout->peAt));
    Put<DWORD>(bytes, layout->peAt, IMAGE_NT_SIGNATURE);
    const size_t fileHeaderAt = layout->peAt + 4;
    // These are 224 bytes for 32-bit and 240 bytes for 64-bit, so the section table starts at
    // 0x178 or 0x188 and still ends before 0x200.
    const WORD optionalSize = program.pe32 ? sizeof(IMAGE_OPTIONAL_HEADER32) : sizeof(IMAGE_OPTIONAL_HEADER64);
    Put<WORD>(bytes, fileHeaderAt + offsetof(IMAGE_FILE_HEADER, Machine),
              program.pe32 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64);
    Put<WORD>(bytes, fileHeaderAt + offsetof(IMAGE_FILE_HEADER, NumberOfSections), 2);
    Put<WORD>(bytes, fileHeaderAt + offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader), optionalSize);
    layout->optionalAt = fileHeaderAt + sizeof(IMAGE_FILE_HEADER);
    const size_t at = layout->optionalAt;
    if (program.pe32) {
        Put<WORD>(bytes, at, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
        // SizeOfHeaders matches firstSection, so the headers end exactly where the first section
        // begins.
        Put<DWORD>(bytes, at + offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeaders), 0x200);
        // All 16 directory entries are declared, so the security entry at index 4 counts as
        // present.
        Put<DWORD>(bytes, at + offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes), 16);
        layout->securityAt = at + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) +
                             IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY);
    } else {
        Put<WORD>(bytes, at, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
        Put<DWORD>(bytes, at + offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfHeaders), 0x200);
        Put<DWORD>(bytes, at + offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes), 16);
        layout->securityAt = at + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory) +
                             IMAGE_DIRECTORY_ENTRY_SECURITY * sizeof(IMAGE_DATA_DIRECTORY);
    }
    const size_t sectionsAt = at + optionalSize;
    layout->sectionsAt = sectionsAt;
    // The sections are back to back: 0x200 to 0x600, then 0x600 to 0x800, which is sectionsEnd.
    const DWORD raw[2][2] = {{0x200, 0x400}, {0x600, 0x200}}; // file offset, size
    for (int i = 0; i < 2; ++i) {
        const size_t s = sectionsAt + i * sizeof(IMAGE_SECTION_HEADER);
        std::memcpy(bytes.data() + s, i == 0 ? ".text" : ".data", 5);
        Put<DWORD>(bytes, s + offsetof(IMAGE_SECTION_HEADER, PointerToRawData), raw[i][0]);
        Put<DWORD>(bytes, s + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData), raw[i][1]);
    }
    // A non-zero pattern, so the section bytes differ from the zero padding and from the appended
    // 'x' bytes.
    for (size_t i = layout->firstSection; i < layout->sectionsEnd; ++i)
        bytes[i] = static_cast<char>(i * 13);
    bytes.insert(bytes.end(), program.appended, 'x');
    if (program.table != 0) {
        // Rounds up to 8 bytes, for example 0x800 + 0x3333 = 0x3B33 becomes 0x3B38, which is where
        // the table starts.
        bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
        layout->tableAt = bytes.size();
        layout->tableEnd = layout->tableAt + program.table;
        // The table body is filled with 's' and then its 8-byte header is written over the start.
        bytes.resize(layout->tableEnd, 's');
        Put<DWORD>(bytes, layout->tableAt, program.table);         // WIN_CERTIFICATE.dwLength
        Put<WORD>(bytes, layout->tableAt + 4, 0x0200);             // revision 2
        Put<WORD>(bytes, layout->tableAt + 6, 0x0002);             // PKCS#7 signed data
        // For the security directory this field holds a file offset rather than a memory address.
        Put<DWORD>(bytes, layout->securityAt, static_cast<DWORD>(layout->tableAt));
        Put<DWORD>(bytes, layout->securityAt + 4, program.table);
    }
    return bytes;
}

bool WriteFileBytes(const std::wstring& path, const Bytes& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as a failure, so a partly written file is never checked.
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

using Edit = std::function<void(Bytes&, const Layout&)>;

// The cut offset is computed after Build, so it follows the real layout of each case's program.
Edit CutAt(std::function<size_t(const Layout&)> where)
{
    return [where](Bytes& bytes, const Layout& layout) { bytes.resize(where(layout)); };
}

struct FileCase {
    const char* name;
    Program program;
    Edit edit;
    // The verdict IsWholeProgramFile is expected to give.
    bool whole;
};

// Text served in place of a program; the case copies it without its terminating zero.
const char kSignInPage[] = "<!DOCTYPE html>\r\n<html><head><title>Sign in</title></head>\r\n"
                           "<body><form method=\"post\" action=\"/login\"><input name=\"user\">"
                           "<input name=\"password\" type=\"password\"></form></body></html>\r\n";

} // namespace

TEST(ProgramFileCheck, StartsOnlyAWholeProgram)
{
    // With a 0x104 table at 0x800, the table ends at 0x904, and the case pads the file to 0x908 as
    // alignment. A table size of 0x1100 from 0x800 reaches 0x1900, past the file's 0x900 bytes.
    const FileCase cases[] = {
        {"whole, no certificate table", {}, nullptr, true},
        {"whole, signed", {false, 0, 0x100}, nullptr, true},
        {"whole 32-bit program, signed", {true, 0, 0x100}, nullptr, true},
        {"signed, with data after its sections", {false, 0x3333, 0x100}, nullptr, true},
        {"certificate table followed by its 8-byte alignment", {false, 0, 0x104},
         [](Bytes& b, const Layout&) { b.resize(b.size() + 4, '\0'); }, true},
        // Nothing in the headers names data appended after the sections: a cut there is not seen.
        {"unsigned, cut after its sections", {false, 0x1000, 0}, CutAt([](const Layout& l) { return l.sectionsEnd + 0x10; }),
         true},
        {"a section without raw data, its offset past the end", {},
         [](Bytes& b, const Layout& l) {
             // Second section header.
             const size_t data = l.sectionsAt + sizeof(IMAGE_SECTION_HEADER);
             Put<DWORD>(b, data + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData), 0);
             Put<DWORD>(b, data + offsetof(IMAGE_SECTION_HEADER, PointerToRawData), 0x100000);
         },
         true},
        {"cut inside a section", {false, 0, 0x100}, CutAt([](const Layout& l) { return l.firstSection + 0x100; }),
         false},
        {"unsigned, cut inside its last section", {}, CutAt([](const Layout& l) { return l.sectionsEnd - 1; }), false},
        {"cut at the end of the headers", {}, CutAt([](const Layout& l) { return l.firstSection; }), false},
        {"cut inside the section table", {}, CutAt([](const Layout& l) { return l.optionalAt + 0x100; }), false},
        {"cut inside the certificate table", {false, 0, 0x100},
         CutAt([](const Layout& l) { return l.tableAt + 0x10; }), false},
        {"signed, cut right before its certificate table", {false, 0x3333, 0x100},
         CutAt([](const Layout& l) { return l.tableAt; }), false},
        {"signed, cut one byte short", {false, 0, 0x100}, CutAt([](const Layout& l) { return l.tableEnd - 1; }),
         false},
        {"certificate table pointing past the end", {false, 0, 0x100},
         [](Bytes& b, const Layout& l) { Put<DWORD>(b, l.securityAt + 4, 0x1100); }, false},
        {"certificate table not last", {false, 0, 0x100},
         [](Bytes& b, const Layout&) { b.resize(b.size() + 8, 'j'); }, false},
        {"certificate table with no size", {false, 0, 0x100},
         [](Bytes& b, const Layout& l) { Put<DWORD>(b, l.securityAt + 4, 0); }, false},
        {"PE header past the end", {}, [](Bytes& b, const Layout&) { Put<LONG>(b, 0x3C, 0x10000); }, false},
        {"no PE signature", {}, [](Bytes& b, const Layout& l) { Put<DWORD>(b, l.peAt, 0x454E); }, false},
        {"unknown optional header", {}, [](Bytes& b, const Layout& l) { Put<WORD>(b, l.optionalAt, 0x107); }, false},
        {"more sections than the file holds", {},
         [](Bytes& b, const Layout& l) { Put<WORD>(b, l.peAt + 6, 200); }, false},
        {"no sections", {}, [](Bytes& b, const Layout& l) { Put<WORD>(b, l.peAt + 6, 0); }, false},
        {"an HTML sign-in page served with status 200", {},
         [](Bytes& b, const Layout&) { b.assign(kSignInPage, kSignInPage + sizeof(kSignInPage) - 1); }, false},
        {"an empty file", {}, [](Bytes& b, const Layout&) { b.clear(); }, false},
    };
    CTestFolder folder(L"program-check");
    for (const FileCase& c : cases) {
        Layout layout;
        Bytes bytes = Build(c.program, &layout);
        if (c.edit)
            c.edit(bytes, layout);
        // Every case reuses one path; CREATE_ALWAYS replaces the previous file completely.
        const std::wstring path = folder.Sub(L"setup.exe");
        // Stops the test on a failed write, since the previous case's file would be judged
        // otherwise.
        ASSERT_TRUE(WriteFileBytes(path, bytes)) << c.name;
        EXPECT_EQ(IsWholeProgramFile(path), c.whole) << c.name;
    }
    // A path that was never written must not count as a whole program.
    EXPECT_FALSE(IsWholeProgramFile(folder.Sub(L"missing.exe")));
}

// The running test program was built by the linker, signed or not, so it must pass too.
TEST(ProgramFileCheck, TakesALinkedProgramAsWhole)
{
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    EXPECT_TRUE(IsWholeProgramFile(self));
}
