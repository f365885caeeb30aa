// Process-wide table of texts, image paths and layout paths by id.

#include "resource/UIResourceTable.h"

#include <algorithm>
#include <vector>

#include "manager/PaintManagerUI.h"

namespace ZvUI {

namespace {

// The last occurrence of each name counts, unlike CXmlNode's lookup by name.
void LastAttributes(const CXmlNode& node, LPCWSTR first, LPCWSTR& firstValue, LPCWSTR second, LPCWSTR& secondValue)
{
    // Both outputs start null so a caller can tell a missing attribute; names match without regard
    // to case, and a later match overwrites an earlier one, so for id="a" followed by id="b" the
    // result is "b".
    firstValue = nullptr;
    secondValue = nullptr;
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) {
        LPCWSTR name = node.GetAttributeName(i);
        if (_wcsicmp(name, first) == 0) {
            firstValue = node.GetAttributeValue(i);
        } else if (_wcsicmp(name, second) == 0) {
            secondValue = node.GetAttributeValue(i);
        }
    }
}

// Each value is deleted as a CUIString, so any map passed here must hold only CUIString pointers
// made with new.
void FreeStrings(CUIStringMap& map)
{
    map.ForEach([](LPCWSTR, LPVOID data) { delete static_cast<CUIString*>(data); });
    map.RemoveAll();
}

} // namespace

CUIResourceTable*& CUIResourceTable::Slot()
{
    static CUIResourceTable* table = new CUIResourceTable();
    return table;
}

unsigned long long& CUIResourceTable::TextChanges()
{
    static unsigned long long changes = 0;
    return changes;
}

unsigned long long CUIResourceTable::GetTextChanges()
{
    return TextChanges();
}

CUIResourceTable* CUIResourceTable::Instance()
{
    CUIResourceTable*& table = Slot();
    // The slot is null only after Release; the first call finds the table already made by the
    // static in Slot.
    if (table == nullptr) {
        table = new CUIResourceTable();
    }
    return table;
}

void CUIResourceTable::Release()
{
    CUIResourceTable*& table = Slot();
    delete table;
    table = nullptr;
    // Every text the old table gave is gone, so the change counter moves on.
    ++TextChanges();
}

CUIResourceTable::~CUIResourceTable()
{
    ResetResourceMap();
}

// --- loading ---

bool CUIResourceTable::LoadMarkup(LPCWSTR source)
{
    if (source == nullptr) {
        return false;
    }
    // A source whose first character is '<' is parsed as markup text; anything else, including an
    // empty string, is read as a UTF-8 file.
    if (source[0] == L'<') {
        return m_xml.Load(source);
    }
    return m_xml.LoadFromFile(source, CXmlDocument::kEncodingUtf8);
}

bool CUIResourceTable::LoadFromResource(LPCWSTR name, LPCWSTR type)
{
    // Integer ids are looked up in the resource module's resource section; a missing resource, a
    // failed load or a failed parse all return false.
    if (IS_INTRESOURCE(name)) {
        const HINSTANCE module = CPaintManagerUI::GetResourceModule();
        HRSRC resource = ::FindResourceW(module, name, type);
        if (resource == nullptr) {
            return false;
        }
        HGLOBAL loaded = ::LoadResource(module, resource);
        if (loaded == nullptr) {
            return false;
        }
        const DWORD size = ::SizeofResource(module, resource);
        const auto* bytes = static_cast<const BYTE*>(::LockResource(loaded));
        // Resource memory is read-only: the reader copies before it changes anything.
        const bool parsed = bytes != nullptr && m_xml.LoadFromMem(bytes, size, CXmlDocument::kEncodingUtf8);
        ::FreeResource(loaded);
        if (!parsed) {
            return false;
        }
    } else if (!LoadMarkup(name)) {
        return false;
    }
    // The entries go into maps that may already hold earlier loads; an id already present keeps
    // its first path.
    return LoadResourceTable(m_xml.GetRoot());
}

// Walks the subtree by its links rather than by recursion: a resource file may nest deeply.
bool CUIResourceTable::LoadResourceTable(const CXmlNode& element)
{
    if (!element.IsValid()) {
        return false;
    }
    // Document order: children are pushed last first, so the first child comes off next.
    std::vector<CXmlNode> pending;
    auto pushChildren = [&pending](const CXmlNode& parent) {
        const size_t mark = pending.size();
        for (CXmlNode child = parent.GetChild(); child.IsValid(); child = child.GetSibling()) {
            pending.push_back(child);
        }
        // Trace: children A, B, C are pushed as A, B, C and reversed to C, B, A, so back() yields
        // A first.
        std::reverse(pending.begin() + static_cast<ptrdiff_t>(mark), pending.end());
    };
    pushChildren(element);
    while (!pending.empty()) {
        const CXmlNode node = pending.back();
        pending.pop_back();
        // A node with children is only a container: its own attributes are never read, even when
        // it is named Image or Xml.
        if (node.HasChildren()) {
            pushChildren(node);
            continue;
        }
        LPCWSTR name = node.GetName();
        CUIStringMap* map = nullptr;
        if (_wcsicmp(name, L"Image") == 0) {
            map = &m_mapImagePaths;
        } else if (_wcsicmp(name, L"Xml") == 0) {
            map = &m_mapXmlPaths;
        }
        if (map == nullptr || !node.HasAttributes()) {
            continue;
        }
        LPCWSTR id = nullptr;
        LPCWSTR path = nullptr;
        LastAttributes(node, L"id", id, L"path", path);
        if (id == nullptr || path == nullptr) {
            continue;
        }
        // The first path of an id stays.
        auto* copy = new CUIString(path);
        // Insert refuses an id the map already holds, and the copy it did not take is deleted
        // here.
        if (!map->Insert(id, copy)) {
            delete copy;
        }
    }
    return true;
}

bool CUIResourceTable::LoadTextTable(LPCWSTR source)
{
    if (!LoadMarkup(source)) {
        return false;
    }
    const CXmlNode root = m_xml.GetRoot();
    if (!root.IsValid()) {
        return false;
    }
    // Only direct children of the root are read; Text elements nested deeper are ignored.
    for (CXmlNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
        if (_wcsicmp(node.GetName(), L"Text") != 0 || !node.HasAttributes()) {
            continue;
        }
        LPCWSTR id = nullptr;
        LPCWSTR value = nullptr;
        LastAttributes(node, L"id", id, L"value", value);
        if (id == nullptr || value == nullptr) {
            continue;
        }
        // Set hands back the value it replaced, which the table owns and so deletes; for a new id
        // that value is null and the delete does nothing.
        delete static_cast<CUIString*>(m_mapTexts.Set(id, new CUIString(value)));
    }
    // Counted once per successful load, even when no Text entry was added or changed.
    ++TextChanges();
    return true;
}

// --- lookups ---

CUIString CUIResourceTable::GetText(LPCWSTR id, LPCWSTR type)
{
    if (id == nullptr) {
        return CUIString();
    }
    auto* text = static_cast<CUIString*>(m_mapTexts.Find(id));
    // Only an answer is cached: after a null answer the source is asked again on the next call,
    // while a cached answer stays until ReloadTexts or ResetTextMap.
    if (text == nullptr && m_pQueryText != nullptr) {
        LPCWSTR answer = m_pQueryText->QueryControlText(id, type);
        if (answer != nullptr) {
            text = new CUIString(answer);
            m_mapTexts.Insert(id, text);
        }
    }
    // The caller gets its own copy, so a later reload or reset does not change a text already
    // returned.
    return text != nullptr ? *text : CUIString(id);
}

LPCWSTR CUIResourceTable::GetImagePath(LPCWSTR id) const
{
    if (id == nullptr) {
        return nullptr;
    }
    const auto* path = static_cast<const CUIString*>(m_mapImagePaths.Find(id));
    return path != nullptr ? path->GetData() : nullptr;
}

LPCWSTR CUIResourceTable::GetXmlPath(LPCWSTR id) const
{
    if (id == nullptr) {
        return nullptr;
    }
    const auto* path = static_cast<const CUIString*>(m_mapXmlPaths.Find(id));
    return path != nullptr ? path->GetData() : nullptr;
}

void CUIResourceTable::SetTextSource(IQueryControlText* source)
{
    // Ids the table lacks are answered by the new source, or by themselves.
    m_pQueryText = source;
    ++TextChanges();
}

void CUIResourceTable::ReloadTexts()
{
    if (m_pQueryText == nullptr) {
        return;
    }
    // Counted before asking, even if no answer differs from the cached text.
    ++TextChanges();
    m_mapTexts.ForEach([this](LPCWSTR id, LPVOID data) {
        // A null answer keeps the cached text; any other answer overwrites it, including a value
        // loaded by LoadTextTable.
        LPCWSTR answer = m_pQueryText->QueryControlText(id, nullptr);
        if (answer != nullptr)
            *static_cast<CUIString*>(data) = answer;
    });
}

// The maps are emptied as their strings are freed, so nothing points at freed memory.
void CUIResourceTable::ResetResourceMap()
{
    FreeStrings(m_mapImagePaths);
    FreeStrings(m_mapXmlPaths);
    FreeStrings(m_mapTexts);
    ++TextChanges();
}

void CUIResourceTable::ResetTextMap()
{
    FreeStrings(m_mapTexts);
    ++TextChanges();
}

} // namespace ZvUI
