// Single-pass, in-place parser for the skin's layout and resource markup.

#include "xml/XmlDocument.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>

#include "utils/UIConvert.h"
#include "utils/UIFullPath.h"
#include "xml/XmlResourceHooks.h"

namespace ZvUI {

namespace {

// Value of the ZipUnzipToMemory result that LoadFromFile accepts as success, besides 0.
constexpr DWORD kZipMoreData = 0x600;
// Room for the error message and the error location, terminator excluded. SetError and Fail pass
// these plus one to CopyTerminated, which matches the 100 and 50 wide characters of the two
// members.
constexpr int kMaxErrorMessage = 99;
constexpr int kMaxErrorLocation = 49;

// Every control code from 1 to 32, space included, counts as whitespace. The terminator 0 does
// not, so skip loops stop at the end of the text.
bool IsSpace(wchar_t c)
{
    return c >= 1 && c <= 32;
}

// Name characters for elements and attributes are letters and digits as iswalnum sees them,
// underscore and colon. A hyphen or a dot ends a name.
bool IsIdentifier(wchar_t c)
{
    return c != L'\0' && (std::iswalnum(c) || c == L'_' || c == L':');
}

// CharNextW stops at the terminator; the guard keeps a loop moving should it ever stall.
LPWSTR Next(LPWSTR p)
{
    // At the terminator the pointer stays put, so loops that test for L'\0' come to rest there.
    if (*p == L'\0') {
        return p;
    }
    LPWSTR next = ::CharNextW(p);
    return next > p ? next : p + 1;
}

void SkipWhitespace(LPWSTR& p)
{
    while (IsSpace(*p)) {
        p = Next(p);
    }
}

// Moves one code unit at a time and returns the first non-name character, which may be the
// terminator.
LPWSTR IdentifierEnd(LPWSTR p)
{
    while (IsIdentifier(*p)) {
        ++p;
    }
    return p;
}

// Copies at most count - 1 characters and terminates; nothing at all for count <= 0.
void CopyTerminated(LPWSTR target, int count, LPCWSTR source)
{
    if (target == nullptr || count <= 0) {
        return;
    }
    int i = 0;
    // Example: count 4 with source "abcdef" copies "abc" and writes the terminator at index 3.
    for (; i < count - 1 && source[i] != L'\0'; ++i) {
        target[i] = source[i];
    }
    target[i] = L'\0';
}

// FileHandle closes the CreateFileW handle on every return path. An INVALID_HANDLE_VALUE result
// has to be released from it first, as LoadFromFile does.
struct FileCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using FileHandle = std::unique_ptr<void, FileCloser>;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using WideBuffer = std::unique_ptr<wchar_t, FreeDeleter>;

// Allocates one extra character for the terminator, so chars 0 still gives a one-character buffer.
// Returns null when malloc fails, and the buffer is freed with std::free by Release.
LPWSTR AllocateText(size_t chars)
{
    return static_cast<LPWSTR>(std::malloc((chars + 1) * sizeof(wchar_t)));
}

} // namespace

// --- loading ---

CXmlDocument::CXmlDocument(LPCWSTR text)
{
    // The constructor discards the result. A failed load leaves IsValid false and the reason in
    // the error buffers.
    if (text != nullptr) {
        (void)Load(text);
    }
}

CXmlDocument::~CXmlDocument()
{
    Release();
}

// Both buffers come from malloc or realloc. Zeroing both counts makes the next ReserveElement
// start a fresh table.
void CXmlDocument::Release()
{
    std::free(m_pstrXml);
    m_pstrXml = nullptr;
    std::free(m_pElements);
    m_pElements = nullptr;
    m_nElements = 0;
    m_nReservedElements = 0;
}

bool CXmlDocument::Load(LPCWSTR text)
{
    // The previous document is dropped first, so a failed load never leaves old elements pointing
    // into freed text.
    Release();
    // A null text fails with an empty message and no location.
    if (text == nullptr) {
        SetError(L"");
        return false;
    }
    const size_t length = std::wcslen(text);
    LPWSTR copy = AllocateText(length);
    if (copy == nullptr) {
        SetError(L"Out of memory");
        return false;
    }
    // Parsing writes terminators and decoded characters into the text, so the document works on
    // its own copy and the caller's string is left as it was.
    std::memcpy(copy, text, (length + 1) * sizeof(wchar_t));
    // TakeText takes ownership of copy; if the parse fails, copy is freed together with the
    // partial table.
    return TakeText(copy);
}

bool CXmlDocument::LoadFromMem(const BYTE* data, DWORD size, int encoding)
{
    Release();
    // A null pointer is read as zero bytes. UTF-8 and ANSI then give an empty text, while the
    // UTF-16 branch fails for want of a byte-order mark.
    if (data == nullptr) {
        size = 0;
    }
    LPWSTR text = nullptr;
    if (encoding == kEncodingUtf8 || encoding == kEncodingAnsi) {
        const UINT codePage = encoding == kEncodingUtf8 ? CP_UTF8 : CP_ACP;
        // Drops the UTF-8 byte-order mark EF BB BF. Left in, it would become a character above 32
        // before the first '<', and ParseElements would fail with "Expected start tag".
        if (encoding == kEncodingUtf8 && size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
            data += 3;
            size -= 3;
        }
        // MultiByteToWideChar takes the input length as an int.
        if (size > static_cast<DWORD>(INT_MAX)) {
            SetError(L"File too large");
            return false;
        }
        const auto bytes = reinterpret_cast<LPCSTR>(data);
        // Called without an output buffer, MultiByteToWideChar only counts the UTF-16 units
        // needed; for example, 5 ASCII bytes need 5. Zero bytes skip the call, and a failed
        // conversion also gives 0, which yields an empty text.
        const int chars = size == 0 ? 0 : ::MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
        text = AllocateText(static_cast<size_t>(chars));
        if (text == nullptr) {
            SetError(L"Out of memory");
            return false;
        }
        if (chars > 0) {
            ::MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), text, chars);
        }
        // Given an explicit length, the conversion writes no terminator, so one is added here in
        // the slot AllocateText reserved.
        text[chars] = L'\0';
    } else {
        // Any other encoding value means UTF-16 with a byte-order mark: FF FE for little-endian,
        // FE FF for big-endian. Without a mark the load fails with an empty message.
        const bool little = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
        const bool big = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
        if (!little && !big) {
            SetError(L"");
            return false;
        }
        // Counts the characters after the two-byte mark, dropping an odd trailing byte. Example:
        // 10 bytes give 10 / 2 - 1 = 4 characters.
        const size_t chars = size / 2 - 1;
        text = AllocateText(chars);
        if (text == nullptr) {
            SetError(L"Out of memory");
            return false;
        }
        std::memcpy(text, data + 2, chars * sizeof(wchar_t));
        if (big) {
            // Swap the document's copy only: the caller's bytes may be read-only or reused.
            for (size_t i = 0; i < chars; ++i) {
                // Swaps the two bytes of each unit, so 0x1234 becomes 0x3412; the cast back to the
                // 16-bit wchar_t keeps only the low 16 bits.
                const auto c = static_cast<unsigned short>(text[i]);
                text[i] = static_cast<wchar_t>((c >> 8) | (c << 8));
            }
        }
        text[chars] = L'\0';
    }
    return TakeText(text);
}

bool CXmlDocument::LoadFromFile(LPCWSTR name, int encoding)
{
    Release();
    // A null name fails the same way as a file that cannot be opened.
    if (name == nullptr) {
        SetError(L"Error opening file");
        return false;
    }
    // Any hook may be null. Missing folder and archive hooks count as empty strings, and missing
    // zip hooks make the archive path fail.
    const XmlResourceHooks& hooks = GetXmlResourceHooks();
    const CUIString folder = hooks.GetResourceFolder != nullptr ? hooks.GetResourceFolder() : CUIString();
    const CUIString archive = hooks.GetResourceArchive != nullptr ? hooks.GetResourceArchive() : CUIString();

    std::unique_ptr<BYTE[]> bytes;
    DWORD size = 0;
    // With no archive name the file is read from disk; otherwise it is read as an item of the
    // archive.
    if (archive.IsEmpty()) {
        // Resource folder + name, and only as a full path: never a file of the current folder.
        const CUIString path = folder + name;
        if (!IsFullPath(path)) {
            SetError(L"Error opening file");
            return false;
        }
        FileHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null. Releasing it keeps
        // FileCloser from passing that value to CloseHandle.
        if (file.get() == INVALID_HANDLE_VALUE) {
            file.release();
            SetError(L"Error opening file");
            return false;
        }
        LARGE_INTEGER fileSize = {};
        if (!::GetFileSizeEx(file.get(), &fileSize)) {
            SetError(L"Could not read file");
            return false;
        }
        if (fileSize.QuadPart == 0) {
            SetError(L"File is empty");
            return false;
        }
        // Besides capping memory use, this bound keeps the size within DWORD for the cast below
        // and for ReadFile.
        if (fileSize.QuadPart > kMaxFileSize) {
            SetError(L"File too large");
            return false;
        }
        size = static_cast<DWORD>(fileSize.QuadPart);
        bytes.reset(new (std::nothrow) BYTE[size]);
        if (!bytes) {
            SetError(L"Out of memory");
            return false;
        }
        DWORD read = 0;
        // A short read counts as a failure too, so the parser never sees a partly filled buffer.
        if (!::ReadFile(file.get(), bytes.get(), size, &read, nullptr) || read < size) {
            SetError(L"Could not read file");
            return false;
        }
    } else {
        void* zip = nullptr;
        // A cached archive handle is borrowed from the hooks. Otherwise the archive is opened here
        // with the configured password.
        const bool cached = hooks.IsResourceArchiveCached != nullptr && hooks.IsResourceArchiveCached();
        if (cached) {
            zip = hooks.GetResourceArchiveHandle != nullptr ? hooks.GetResourceArchiveHandle() : nullptr;
        } else if (hooks.ZipOpenFile != nullptr) {
            const CUIString password =
                hooks.GetResourceArchivePassword != nullptr ? hooks.GetResourceArchivePassword() : CUIString();
            // The open hook takes the password in the ANSI code page; narrow frees the converted
            // buffer with delete[] when the block ends.
            std::unique_ptr<char[]> narrow(UnicodeToMultiByte(password, CP_ACP));
            const CUIString path = folder + archive;
            // As with a disk file, the archive path must be a full path, or the archive is not
            // opened.
            zip = IsFullPath(path) ? hooks.ZipOpenFile(path, narrow.get()) : nullptr;
        }
        if (zip == nullptr) {
            SetError(L"Error opening zip file");
            return false;
        }
        // A cached archive belongs to the resource settings; one opened here is closed here.
        struct ZipCloser {
            void* zip;
            // False for a cached archive, so the closer leaves that archive open.
            bool owned;
            void (*close)(void*);
            ~ZipCloser()
            {
                if (owned && close != nullptr) {
                    close(zip);
                }
            }
        } closer{zip, !cached, hooks.ZipClose};

        CUIString item(name);
        // Item names in the archive use forward slashes, so "skin\\main.xml" is looked up as
        // "skin/main.xml".
        item.Replace(L"\\", L"/");
        int index = -1;
        // On success, ZipFindItem fills in the item's index for the unzip call and its size for
        // the checks below.
        if (hooks.ZipFindItem == nullptr || !hooks.ZipFindItem(zip, item, &index, &size)) {
            SetError(L"Could not find ziped file");
            return false;
        }
        if (size == 0) {
            SetError(L"File is empty");
            return false;
        }
        if (size > kMaxFileSize) {
            SetError(L"File too large");
            return false;
        }
        bytes.reset(new (std::nothrow) BYTE[size]);
        if (!bytes) {
            SetError(L"Out of memory");
            return false;
        }
        // Without an unzip hook the result has all bits set, which fails the check below.
        const DWORD result = hooks.ZipUnzipToMemory != nullptr
                                 ? hooks.ZipUnzipToMemory(zip, index, bytes.get(), size)
                                 : ~DWORD(0);
        // Any result other than 0 or kZipMoreData fails the load.
        if (result != 0 && result != kZipMoreData) {
            SetError(L"Could not unzip file");
            return false;
        }
    }
    // LoadFromMem makes its own wide copy, so bytes can be freed on return. Its own Release call
    // finds nothing loaded yet.
    return LoadFromMem(bytes.get(), size, encoding);
}

// The document owns text from here on. On a parse failure Release frees it with the partial table,
// so false always leaves IsValid false.
bool CXmlDocument::TakeText(LPWSTR text)
{
    m_pstrXml = text;
    if (!Parse()) {
        Release();
        return false;
    }
    return true;
}

CXmlNode CXmlDocument::GetRoot()
{
    // Element 0 is the placeholder reserved by Parse, so the first top-level element sits at index
    // 1. A table holding only the placeholder yields an empty node.
    return m_nElements > 1 ? CXmlNode(this, 1) : CXmlNode();
}

// --- errors ---

void CXmlDocument::SetError(LPCWSTR message)
{
    // Clears the location as well, so a location left by an earlier Fail is never paired with a
    // new message.
    CopyTerminated(m_szErrorMsg, kMaxErrorMessage + 1, message);
    m_szErrorXml[0] = L'\0';
}

// Returns false so that parse steps can write return Fail(...). The location points into the text
// and keeps at most the next 49 characters from the point of error.
bool CXmlDocument::Fail(LPCWSTR message, LPCWSTR location)
{
    CopyTerminated(m_szErrorMsg, kMaxErrorMessage + 1, message);
    CopyTerminated(m_szErrorXml, kMaxErrorLocation + 1, location);
    return false;
}

void CXmlDocument::GetLastErrorMessage(LPWSTR message, int count) const
{
    CopyTerminated(message, count, m_szErrorMsg);
}

void CXmlDocument::GetLastErrorLocation(LPWSTR location, int count) const
{
    CopyTerminated(location, count, m_szErrorXml);
}

// --- parsing ---

bool CXmlDocument::ReserveElement(ULONG& index)
{
    // After Release the count is 0, so capacity restarts from 0 and the first growth allocates 500
    // entries.
    if (m_nElements == 0) {
        m_nReservedElements = 0;
    }
    if (m_nElements >= m_nReservedElements) {
        // Grows by half the capacity plus 500: 0, then 500, 1250, 2375.
        const int capacity = m_nReservedElements + m_nReservedElements / 2 + 500;
        void* grown = std::realloc(m_pElements, static_cast<size_t>(capacity) * sizeof(XmlElement));
        // On failure the old table stays in m_pElements and is freed later by Release.
        if (grown == nullptr) {
            return false;
        }
        m_pElements = static_cast<XmlElement*>(grown);
        m_nReservedElements = capacity;
    }
    index = static_cast<ULONG>(m_nElements++);
    // Zeroed fields mean no child, no next sibling and no parent, because index 0 never names a
    // real element.
    m_pElements[index] = XmlElement{};
    return true;
}

bool CXmlDocument::Parse()
{
    // Both error buffers are cleared so that a successful parse leaves no stale error.
    m_szErrorMsg[0] = L'\0';
    m_szErrorXml[0] = L'\0';
    // Reserving index 0 lets 0 mean "no link" in every XmlElement field. Top-level elements
    // therefore have parent 0.
    ULONG placeholder = 0;
    if (!ReserveElement(placeholder)) {
        SetError(L"Out of memory");
        return false;
    }
    return ParseElements();
}

// Walks the nesting with the parent links of the table instead of recursion, so that no
// depth of nesting can exhaust the stack.
bool CXmlDocument::ParseElements()
{
    // p is the only cursor through the text. parent is the element whose children are being read
    // (0 at top level), and previous is the last sibling read at this level (0 before the first).
    LPWSTR p = m_pstrXml;
    ULONG parent = 0;
    ULONG previous = 0;

    // Ends an element: its closing tag when it has content and one follows, then its name.
    auto closeElement = [&](ULONG element, bool hasContent) {
        // Names are stored as offsets from the start of the text. The name is not terminated yet,
        // so its end is found again here.
        LPWSTR name = m_pstrXml + m_pElements[element].name;
        LPWSTR nameEnd = IdentifierEnd(name);
        // Writing the terminator over the '<' of the closing tag ends the element's text data in
        // place.
        if (hasContent && p[0] == L'<' && p[1] == L'/') {
            *p = L'\0';
            p += 2;
            SkipWhitespace(p);
            // The closing name must match the opening name character by character, then optional
            // blanks and '>'. "</ab >" closes "ab", while "</abc>" fails at the 'c'.
            const ptrdiff_t length = nameEnd - name;
            for (ptrdiff_t i = 0; i < length; ++i) {
                if (p[i] != name[i]) {
                    return Fail(L"Unmatched closing tag", p);
                }
            }
            p += length;
            SkipWhitespace(p);
            if (*p != L'>') {
                return Fail(L"Unmatched closing tag", p);
            }
            ++p;
        }
        *nameEnd = L'\0';
        SkipWhitespace(p);
        return true;
    };

    SkipWhitespace(p);
    for (;;) {
        // The text may end inside an unclosed top-level element or an unclosed child of the
        // first element; a closing tag belongs to the level above.
        bool levelDone = *p == L'\0' && parent <= 1;
        if (!levelDone) {
            SkipWhitespace(p);
            if (*p != L'<') {
                return Fail(L"Expected start tag", p);
            }
            // A "</" at this point closes the current parent.
            levelDone = p[1] == L'/';
        }
        if (levelDone) {
            // At top level, the end of the text or a closing tag ends the parse with success.
            if (parent == 0) {
                return true;
            }
            const ULONG element = parent;
            // Climbs one level. The closed element becomes previous, so the next sibling is linked
            // after it.
            parent = m_pElements[element].parent;
            previous = element;
            if (!closeElement(element, true)) {
                return false;
            }
            continue;
        }

        *p++ = L'\0'; // ends the text of the parent or of the previous sibling
        SkipWhitespace(p);
        // Comments, processing instructions and declarations are skipped whole and create no
        // element.
        if (*p == L'!' || *p == L'?') {
            SkipDeclaration(p);
            SkipWhitespace(p);
            continue;
        }

        SkipWhitespace(p);
        ULONG element = 0;
        if (!ReserveElement(element)) {
            return Fail(L"Out of memory", p);
        }
        m_pElements[element].name = Offset(p);
        m_pElements[element].parent = parent;
        // The new element becomes the next sibling of the last element at this level, or otherwise
        // the first child of the parent. Top-level elements after the first are linked as siblings
        // of element 1.
        if (previous != 0) {
            m_pElements[previous].next = element;
        } else if (parent != 0) {
            m_pElements[parent].child = element;
        }
        previous = element;

        p = IdentifierEnd(p);
        // The text ending right after a name fails the parse, since the tag can never be closed.
        if (*p == L'\0') {
            return Fail(L"Error parsing element name", p);
        }
        if (!ParseAttributes(p)) {
            return false;
        }
        SkipWhitespace(p);
        // For a self-closing tag the data offset points at the '/', which becomes a terminator, so
        // the element's data reads as an empty string.
        const bool empty = p[0] == L'/' && p[1] == L'>';
        if (empty) {
            m_pElements[element].data = Offset(p);
            *p = L'\0';
            p += 2;
        } else {
            if (*p != L'>') {
                return Fail(L"Expected start-tag closing", p);
            }
            ++p;
            m_pElements[element].data = Offset(p);
            LPWSTR dataEnd = nullptr;
            // Decodes the text up to the next '<' in place. ParseData terminates the text itself
            // when decoding shortened it, so dataEnd is not needed here.
            ParseData(p, dataEnd, L'<');
            // At the end of the text, an element at top level or directly under the first element
            // is closed without a closing tag.
            if (!(*p == L'\0' && parent <= 1)) {
                if (*p != L'<') {
                    return Fail(L"Expected end-tag start", p);
                }
                // On a nested start tag this element becomes the parent and its children are read
                // next. The element itself is closed later, when its "</" appears at that level.
                if (p[1] != L'/') {
                    parent = element;
                    previous = 0;
                    SkipWhitespace(p);
                    continue;
                }
            }
        }
        // Closes a self-closing element, or one whose text runs straight into its closing tag.
        if (!closeElement(element, !empty)) {
            return false;
        }
    }
}

bool CXmlDocument::ParseAttributes(LPWSTR& p)
{
    // With no attributes the tag ends right after the name.
    if ((p[0] == L'/' && p[1] == L'>') || *p == L'>') {
        return true;
    }
    *p++ = L'\0';
    SkipWhitespace(p);
    for (;;) {
        // The loop also stops at '/', so both "/>" and a stray '/' go back to ParseElements to
        // decide.
        if (*p == L'\0' || *p == L'>' || *p == L'/') {
            return true;
        }
        LPWSTR nameEnd = IdentifierEnd(p);
        p = nameEnd;
        SkipWhitespace(p);
        if (*p != L'=') {
            return Fail(L"Error while parsing attributes", p);
        }
        // MapAttributes finds the value again behind the name's terminator and blanks.
        *p++ = L' ';
        *nameEnd = L'\0';
        SkipWhitespace(p);
        if (*p != L'"') {
            return Fail(L"Expected attribute value", p);
        }
        ++p;
        LPWSTR valueEnd = nullptr;
        // Decodes the value in place up to the closing quote. An unclosed quote runs on to the end
        // of the text and fails below.
        ParseData(p, valueEnd, L'"');
        if (*p == L'\0') {
            return Fail(L"Error while parsing attribute string", p);
        }
        *valueEnd = L'\0';
        // When decoding shortened the value, the closing quote is still present and becomes a
        // blank. Otherwise the terminator above has already replaced it.
        if (p != valueEnd) {
            *p = L' ';
        }
        ++p;
        SkipWhitespace(p);
    }
}

// Decodes the five predefined entities and copies the text down inside the same buffer. out never
// passes p, so writing never overtakes reading.
void CXmlDocument::ParseData(LPWSTR& p, LPWSTR& end, wchar_t stop)
{
    LPWSTR out = p;
    while (*p != L'\0' && *p != stop) {
        if (*p == L'&') {
            // Each '&' becomes the character of its entity, and an unknown one stays a literal
            // '&'. Example: "&amp;lt;" decodes only the first entity and yields "&lt;".
            while (*p == L'&') {
                ++p;
                if (std::wcsncmp(p, L"amp;", 4) == 0) {
                    *out++ = L'&';
                    p += 4;
                } else if (std::wcsncmp(p, L"lt;", 3) == 0) {
                    *out++ = L'<';
                    p += 3;
                } else if (std::wcsncmp(p, L"gt;", 3) == 0) {
                    *out++ = L'>';
                    p += 3;
                } else if (std::wcsncmp(p, L"quot;", 5) == 0) {
                    *out++ = L'"';
                    p += 5;
                } else if (std::wcsncmp(p, L"apos;", 5) == 0) {
                    *out++ = L'\'';
                    p += 5;
                } else {
                    *out++ = L'&';
                }
            }
            continue;
        }
        // Only a space character starts a collapse. It is kept, and when whitespace is not
        // preserved the run of any whitespace after it is dropped, so "a  \n b" becomes "a b".
        if (*p == L' ') {
            *out++ = *p++;
            if (!m_bPreserveWhitespace) {
                SkipWhitespace(p);
            }
            continue;
        }
        // Copies one whole character as Next measures it.
        LPWSTR next = Next(p);
        while (p < next) {
            *out++ = *p++;
        }
    }
    end = out;
    if (out < p) {
        // Terminated at once: a text that the parse leaves unclosed must not run on into
        // what decoding left behind.
        *out = L'\0';
        for (LPWSTR q = out + 1; q < p; ++q) {
            *q = L' ';
        }
    }
}

// Skips a comment to its "-->", a processing instruction to its "?>" and any other
// declaration to its closing '>' (past a bracketed internal subset).
void CXmlDocument::SkipDeclaration(LPWSTR& p)
{
    LPWSTR found = nullptr;
    size_t markLength = 0;
    // wcsstr finds the first "?>", so a processing instruction ends at the earliest one.
    if (*p == L'?') {
        found = std::wcsstr(p, L"?>");
        markLength = 2;
    } else if (p[1] == L'-' && p[2] == L'-') {
        found = std::wcsstr(p + 3, L"-->");
        markLength = 3;
    } else {
        // Brackets are counted so that a '>' inside "[...]", such as a DOCTYPE internal subset,
        // does not end the declaration.
        int depth = 0;
        for (LPWSTR q = p + 1; *q != L'\0'; ++q) {
            if (*q == L'[') {
                ++depth;
            } else if (*q == L']' && depth > 0) {
                --depth;
            } else if (*q == L'>' && depth == 0) {
                found = q;
                break;
            }
        }
        markLength = 1;
    }
    // With no end mark the cursor moves to the terminator, which ParseElements reads as the end of
    // the document.
    p = found != nullptr ? found + markLength : p + std::wcslen(p);
}

} // namespace ZvUI
