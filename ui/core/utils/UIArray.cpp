// Growable arrays of untyped pointers and of fixed-size elements.

#include "utils/UIArray.h"
#include "utils/UIWorkMeter.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace ZvUI {

namespace {

// Capacity after the array fills: 11 first, then doubling.
int GrownCapacity(int capacity)
{
    // Trace: 0 becomes 11, then 22, 44, 88.
    if (capacity == 0) {
        return 11;
    }
    // -1 when doubling would pass INT_MAX; callers treat a non-positive capacity as a failed
    // growth.
    return capacity > INT_MAX / 2 ? -1 : capacity * 2;
}

// Null when the block would pass INT_MAX bytes: element offsets are ints, and a 32-bit process could
// never have such a block, so both builds refuse it alike instead of one trying a huge allocation.
void* ReallocElements(void* block, int count, size_t elementSize)
{
    // With 8-byte elements any count above 268435455 is refused; a zero element size is refused
    // too, and a null block makes realloc act as malloc.
    if (count < 0 || elementSize == 0 || static_cast<size_t>(count) > static_cast<size_t>(INT_MAX) / elementSize) {
        return nullptr;
    }
    return realloc(block, static_cast<size_t>(count) * elementSize);
}

} // namespace

// --- CUIPtrArray ---

CUIPtrArray::CUIPtrArray(int preallocSize)
{
    if (preallocSize > 0) {
        // If the allocation fails the array starts empty with no capacity, as if nothing had been
        // preallocated.
        m_ppVoid = static_cast<LPVOID*>(ReallocElements(nullptr, preallocSize, sizeof(LPVOID)));
        m_nAllocated = m_ppVoid != nullptr ? preallocSize : 0;
    }
}

CUIPtrArray::CUIPtrArray(const CUIPtrArray& src)
{
    // Each element goes through Add, so the copy's capacity follows GrownCapacity rather than
    // matching src's.
    for (int i = 0; i < src.GetSize(); ++i) {
        Add(src.m_ppVoid[i]);
    }
}

CUIPtrArray::~CUIPtrArray()
{
    free(m_ppVoid);
}

void CUIPtrArray::Empty()
{
    free(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
}

void CUIPtrArray::Resize(int n)
{
    // Earlier contents are discarded; the n entries are zeroed by calloc and count as present. If
    // the allocation fails the array stays empty.
    Empty();
    if (n <= 0) {
        return;
    }
    m_ppVoid = static_cast<LPVOID*>(calloc(static_cast<size_t>(n), sizeof(LPVOID)));
    if (m_ppVoid != nullptr) {
        m_nCount = n;
        m_nAllocated = n;
    }
}

bool CUIPtrArray::Add(LPVOID p)
{
    // The count is raised first and the array grows when it reaches capacity, so a slot is always
    // spare: with capacity 11 the eleventh Add grows it to 22, and the first Add grows 0 to 11.
    if (++m_nCount >= m_nAllocated) {
        const int capacity = GrownCapacity(m_nAllocated);
        void* block = capacity > 0 ? ReallocElements(m_ppVoid, capacity, sizeof(LPVOID)) : nullptr;
        if (block == nullptr) {
            // Restoring the count leaves the array unchanged when growth fails.
            --m_nCount;
            return false;
        }
        m_ppVoid = static_cast<LPVOID*>(block);
        m_nAllocated = capacity;
    }
    m_ppVoid[m_nCount - 1] = p;
    return true;
}

bool CUIPtrArray::InsertAt(int index, LPVOID p)
{
    // Appending at index == count is checked before the range test, which would otherwise accept
    // it too.
    if (index == m_nCount) {
        return Add(p);
    }
    if (index < 0 || index > m_nCount) {
        return false;
    }
    // Add(nullptr) makes room at the end; the elements from index onward then move up by one.
    if (!Add(nullptr)) {
        return false;
    }
    // Trace: with 3 elements, inserting at 1 leaves a count of 4 after Add and moves 4 - 1 - 1 = 2
    // elements.
    memmove(&m_ppVoid[index + 1], &m_ppVoid[index], static_cast<size_t>(m_nCount - 1 - index) * sizeof(LPVOID));
    work_meter::Count(static_cast<unsigned long long>(m_nCount - 1 - index));
    m_ppVoid[index] = p;
    return true;
}

bool CUIPtrArray::SetAt(int index, LPVOID p)
{
    if (index < 0 || index >= m_nCount) {
        return false;
    }
    m_ppVoid[index] = p;
    return true;
}

bool CUIPtrArray::Remove(int index)
{
    if (index < 0 || index >= m_nCount) {
        return false;
    }
    --m_nCount;
    // The count is already lowered, so m_nCount - index is the number of elements after the
    // removed one; removing the last moves nothing.
    memmove(&m_ppVoid[index], &m_ppVoid[index + 1], static_cast<size_t>(m_nCount - index) * sizeof(LPVOID));
    work_meter::Count(static_cast<unsigned long long>(m_nCount - index));
    return true;
}

int CUIPtrArray::Find(LPVOID p) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_ppVoid[i] == p) {
            // Work is counted as comparisons made: i + 1 on a hit, all m_nCount on a miss.
            work_meter::Count(static_cast<unsigned long long>(i) + 1);
            return i;
        }
    }
    work_meter::Count(static_cast<unsigned long long>(m_nCount));
    return -1;
}

int CUIPtrArray::FindLast(LPVOID p) const
{
    for (int i = m_nCount - 1; i >= 0; --i) {
        if (m_ppVoid[i] == p) {
            // From the end, a hit at i took m_nCount - i comparisons.
            work_meter::Count(static_cast<unsigned long long>(m_nCount - i));
            return i;
        }
    }
    work_meter::Count(static_cast<unsigned long long>(m_nCount));
    return -1;
}

LPVOID CUIPtrArray::GetAt(int index) const
{
    if (index < 0 || index >= m_nCount) {
        return nullptr;
    }
    return m_ppVoid[index];
}

// --- CUIValArray ---

CUIValArray::CUIValArray(int elementSize, int preallocSize)
    : m_iElementSize(elementSize)
{
    // A non-positive element size leaves the array without a buffer.
    if (preallocSize > 0 && elementSize > 0) {
        m_pVoid = static_cast<LPBYTE>(ReallocElements(nullptr, preallocSize, static_cast<size_t>(elementSize)));
        m_nAllocated = m_pVoid != nullptr ? preallocSize : 0;
    }
}

CUIValArray::~CUIValArray()
{
    free(m_pVoid);
}

bool CUIValArray::Add(LPCVOID pData)
{
    // A non-positive size becomes 0, which ReallocElements refuses, so for such an array every Add
    // fails.
    const size_t elementSize = static_cast<size_t>(m_iElementSize > 0 ? m_iElementSize : 0);
    // pData may be one of our own elements; keep its offset across a reallocation.
    auto* source = static_cast<const BYTE*>(pData);
    const bool self = m_pVoid != nullptr && source >= m_pVoid && source < m_pVoid + m_nCount * elementSize;
    const size_t offset = self ? static_cast<size_t>(source - m_pVoid) : 0;

    if (++m_nCount >= m_nAllocated) {
        const int capacity = GrownCapacity(m_nAllocated);
        void* block = capacity > 0 ? ReallocElements(m_pVoid, capacity, elementSize) : nullptr;
        if (block == nullptr) {
            --m_nCount;
            return false;
        }
        m_pVoid = static_cast<LPBYTE>(block);
        m_nAllocated = capacity;
        if (self) {
            // realloc may have freed the old block, so the source is pointed again at the same
            // offset in the new one.
            source = m_pVoid + offset;
        }
    }
    // pData must point at elementSize readable bytes.
    memcpy(m_pVoid + (m_nCount - 1) * elementSize, source, elementSize);
    return true;
}

bool CUIValArray::Remove(int index)
{
    if (index < 0 || index >= m_nCount) {
        return false;
    }
    --m_nCount;
    const size_t elementSize = static_cast<size_t>(m_iElementSize);
    memmove(m_pVoid + index * elementSize, m_pVoid + (index + 1) * elementSize,
            static_cast<size_t>(m_nCount - index) * elementSize);
    return true;
}

LPVOID CUIValArray::GetAt(int index) const
{
    if (index < 0 || index >= m_nCount) {
        return nullptr;
    }
    // The offset is computed in size_t, so index times element size does not overflow int.
    return m_pVoid + static_cast<size_t>(index) * static_cast<size_t>(m_iElementSize);
}

} // namespace ZvUI
