// String-keyed hash map of untyped pointers, with move-to-front lookups.

#include "utils/UIStringMap.h"

#include "utils/UIString.h"
#include "utils/UIWorkCounts.h"

#include <new>

namespace ZvUI {

// One entry of a bucket's doubly linked chain; prev is null only at the head, which lets removal
// and move-to-front unlink a node without walking the chain.
struct CUIStringMap::Node {
    CUIString key;
    LPVOID data = nullptr;
    Node* prev = nullptr;
    Node* next = nullptr;
};

namespace {

constexpr int kMinBuckets = 16;
// A growing map keeps at most this many keys a bucket on average.
constexpr int kMaxLoad = 4;

// A null key is stored and looked up as the empty string, so null and empty name the same entry.
LPCWSTR KeyText(LPCWSTR key)
{
    return key != nullptr ? key : L"";
}

} // namespace

CUIStringMap::CUIStringMap()
{
    // Most maps of this kind (a control's custom attributes) stay empty: the buckets come with
    // the first key.
    m_grows = true;
    // Read by HasBuckets; once buckets exist or Resize has run, nothing is made on demand any
    // more.
    m_deferred = true;
}

bool CUIStringMap::HasBuckets()
{
    // A failed allocation leaves m_deferred set, so the next insert tries again.
    if (m_aT == nullptr && m_deferred) {
        m_aT = new (std::nothrow) Node*[kDefaultBuckets]();
        m_nBuckets = m_aT != nullptr ? kDefaultBuckets : 0;
    }
    return m_nBuckets > 0;
}

CUIStringMap::CUIStringMap(int buckets)
{
    // A small, zero or negative count still gets kMinBuckets buckets.
    if (buckets < kMinBuckets) {
        buckets = kMinBuckets;
    }
    m_aT = new (std::nothrow) Node*[buckets]();
    m_nBuckets = m_aT != nullptr ? buckets : 0;
}

CUIStringMap::~CUIStringMap()
{
    // Resize(0) frees every node and the table, leaving no buckets.
    Resize(0);
}

UINT CUIStringMap::HashKey(LPCWSTR key)
{
    key = KeyText(key);
    UINT hash = 0;
    size_t i = wcslen(key);
    while (i > 0) {
        // Example: for "ab", 'b' comes first, then 'a': (0*33+98)*33+97 = 3331.
        hash = hash * 33u + static_cast<UINT>(key[--i]);
    }
    return hash;
}

// Callers must make sure buckets exist, since the index divides by m_nBuckets; the bucket is
// handed back so callers can relink the found node.
CUIStringMap::Node* CUIStringMap::FindNode(LPCWSTR key, UINT* bucket) const
{
    *bucket = HashKey(key) % static_cast<UINT>(m_nBuckets);
    for (Node* node = m_aT[*bucket]; node != nullptr; node = node->next) {
        // Every node visited counts as one map step.
        work_count::Add(work_count::kMapSteps);
        if (node->key == KeyText(key)) {
            return node;
        }
    }
    return nullptr;
}

LPVOID CUIStringMap::Find(LPCWSTR key, bool moveToFront) const
{
    if (m_nBuckets == 0 || m_nCount == 0) {
        return nullptr;
    }
    UINT bucket = 0;
    Node* node = FindNode(key, &bucket);
    if (node == nullptr) {
        return nullptr;
    }
    // A head node (prev null) stays put; any other move reorders the bucket and so drops GetAt's
    // cursor. Find is const, yet it relinks nodes through the table's pointers.
    if (moveToFront && node->prev != nullptr) {
        ForgetCursor();
        node->prev->next = node->next;
        if (node->next != nullptr) {
            node->next->prev = node->prev;
        }
        node->prev = nullptr;
        node->next = m_aT[bucket];
        // The bucket cannot be empty here: the node had a predecessor in it.
        m_aT[bucket]->prev = node;
        m_aT[bucket] = node;
    }
    return node->data;
}

bool CUIStringMap::Insert(LPCWSTR key, LPVOID data)
{
    // Makes the put-off buckets of a default map before anything else.
    if (!HasBuckets()) {
        return false;
    }
    // Any present key refuses, a null value too: a second node would shadow the first.
    if (m_nCount > 0) {
        UINT bucket = 0;
        if (FindNode(key, &bucket) != nullptr) {
            // A refused duplicate is still moved to the front of its bucket, as a successful
            // lookup would be.
            Find(key, true);
            return false;
        }
    }
    Node* node = new (std::nothrow) Node;
    if (node == nullptr) {
        return false;
    }
    ForgetCursor();
    // Grow runs before the bucket is picked because it changes the bucket count; e.g. with 83
    // buckets, inserting when 332 keys are held grows the table to 167.
    if (m_grows && m_nCount >= m_nBuckets * kMaxLoad) {
        Grow();
    }
    const UINT bucket = HashKey(key) % static_cast<UINT>(m_nBuckets);
    node->key = KeyText(key);
    node->data = data;
    node->next = m_aT[bucket];
    if (node->next != nullptr) {
        node->next->prev = node;
    }
    // New keys go to the head of their bucket, so they come first in GetAt's walk of that bucket.
    m_aT[bucket] = node;
    ++m_nCount;
    ++m_changes;
    return true;
}

LPVOID CUIStringMap::Set(LPCWSTR key, LPVOID data)
{
    if (!HasBuckets()) {
        // With no buckets to be had, the caller's own value comes back.
        return data;
    }
    if (m_nCount > 0) {
        UINT bucket = 0;
        if (Node* node = FindNode(key, &bucket)) {
            LPVOID previous = node->data;
            node->data = data;
            ++m_changes;
            return previous;
        }
    }
    Insert(key, data);
    return nullptr;
}

bool CUIStringMap::Remove(LPCWSTR key)
{
    // A map with no buckets has nothing to remove, and FindNode would divide by zero.
    if (m_nBuckets == 0 || m_nCount == 0) {
        return false;
    }
    UINT bucket = 0;
    Node* node = FindNode(key, &bucket);
    if (node == nullptr) {
        return false;
    }
    ForgetCursor();
    // Unlinking a head node moves the bucket head to its successor.
    if (node->prev != nullptr) {
        node->prev->next = node->next;
    } else {
        m_aT[bucket] = node->next;
    }
    if (node->next != nullptr) {
        node->next->prev = node->prev;
    }
    delete node;
    --m_nCount;
    ++m_changes;
    return true;
}

void CUIStringMap::RemoveAll()
{
    // The flag is read before Resize, which clears it; Resize(m_nBuckets) keeps the bucket count,
    // which is 0 for a map whose buckets were put off.
    const bool deferred = m_deferred && m_aT == nullptr;
    Resize(m_nBuckets);
    // A map that never had buckets still gets them with its first key.
    m_deferred = deferred;
}

int CUIStringMap::Resize(int n)
{
    // After an explicit resize, even to 0, no buckets are made on demand, so Insert refuses until
    // some exist.
    m_deferred = false;
    ForgetCursor();
    for (int i = 0; i < m_nBuckets; ++i) {
        Node* node = m_aT[i];
        while (node != nullptr) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
    delete[] m_aT;
    m_aT = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
    ++m_changes;
    if (n < 0) {
        n = 0;
    }
    if (n > 0) {
        // A failed allocation leaves the map with no buckets.
        m_aT = new (std::nothrow) Node*[n]();
        m_nBuckets = m_aT != nullptr ? n : 0;
    }
    return n;
}

void CUIStringMap::Grow()
{
    // 2n+1 keeps the count odd: 83 becomes 167, then 335.
    const int buckets = m_nBuckets * 2 + 1;
    Node** table = new (std::nothrow) Node*[buckets]();
    if (table == nullptr) {
        return;  // lookups get longer, nothing is lost
    }
    // Each chain is moved from its tail, so keys that share a new bucket keep their order.
    for (int i = 0; i < m_nBuckets; ++i) {
        Node* tail = m_aT[i];
        while (tail != nullptr && tail->next != nullptr) {
            tail = tail->next;
        }
        for (Node* node = tail; node != nullptr;) {
            work_count::Add(work_count::kMapSteps);
            Node* previous = node->prev;
            // Nodes keep no hash, so it is recomputed from the stored key.
            const UINT bucket = HashKey(node->key.GetData()) % static_cast<UINT>(buckets);
            node->prev = nullptr;
            node->next = table[bucket];
            if (node->next != nullptr) {
                node->next->prev = node;
            }
            table[bucket] = node;
            node = previous;
        }
    }
    delete[] m_aT;
    m_aT = table;
    m_nBuckets = buckets;
}

LPCWSTR CUIStringMap::GetAt(int index) const
{
    if (m_nBuckets == 0 || m_nCount == 0 || index < 0) {
        return nullptr;
    }
    // Asking again for the last index answers at once.
    if (index == m_cursorIndex) {
        return m_cursorNode->key.GetData();
    }
    int position = 0;
    int bucket = m_nBuckets - 1;
    Node* node = nullptr;
    // Only a forward step resumes from the cursor; a smaller index restarts from the last bucket.
    // E.g. after GetAt(4), GetAt(5) starts at the cursor's next node, while GetAt(3) walks from
    // position 0.
    if (m_cursorIndex >= 0 && index > m_cursorIndex) {
        position = m_cursorIndex + 1;
        bucket = m_cursorBucket;
        node = m_cursorNode->next;
    } else {
        node = m_aT[bucket];
    }
    for (;;) {
        work_count::Add(work_count::kMapSteps);
        while (node == nullptr) {
            work_count::Add(work_count::kMapSteps);
            // Buckets are walked downward, so running below bucket 0 means the index is past the
            // end.
            if (--bucket < 0) {
                return nullptr;
            }
            node = m_aT[bucket];
        }
        if (position == index) {
            m_cursorIndex = index;
            m_cursorBucket = bucket;
            m_cursorNode = node;
            return node->key.GetData();
        }
        ++position;
        node = node->next;
    }
}

void CUIStringMap::ForEach(const std::function<void(LPCWSTR key, LPVOID data)>& visit) const
{
    // Uses GetAt's order, last bucket first and head to tail, without touching the cursor.
    for (int i = m_nBuckets - 1; i >= 0; --i) {
        for (Node* node = m_aT[i]; node != nullptr; node = node->next) {
            visit(node->key.GetData(), node->data);
        }
    }
}

LPCWSTR CUIStringMap::FindKeyIf(const std::function<bool(LPCWSTR key, LPVOID data)>& match) const
{
    // Stops at the first match; the result points into that node's stored key.
    for (int i = m_nBuckets - 1; i >= 0; --i) {
        for (Node* node = m_aT[i]; node != nullptr; node = node->next) {
            if (match(node->key.GetData(), node->data)) {
                return node->key.GetData();
            }
        }
    }
    return nullptr;
}

} // namespace ZvUI
