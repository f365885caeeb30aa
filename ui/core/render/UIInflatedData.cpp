// The hand-over of a PNG's inflated data from the image check to our decoder.
#include "render/UIInflatedData.h"

#include "render/UIDecodeBudget.h"

namespace ZvUI {

namespace {

thread_local UIInflatedData* t_lent = nullptr;

} // namespace

UIInflatedData::~UIInflatedData()
{
    Clear();
}

bool UIInflatedData::Reserve(size_t capacity)
{
    Clear();
    m_data = static_cast<unsigned char*>(UIDecodeBudget::Allocate(capacity));
    if (m_data == nullptr)
        return false;
    m_capacity = capacity;
    return true;
}

void UIInflatedData::SetComplete(size_t size)
{
    m_size = size <= m_capacity ? size : m_capacity;
    m_complete = m_data != nullptr;
}

void UIInflatedData::Clear()
{
    UIDecodeBudget::Free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_complete = false;
}

UIInflatedData::Lend::Lend(UIInflatedData& data) : m_outer(t_lent)
{
    t_lent = &data;
}

UIInflatedData::Lend::~Lend()
{
    t_lent = m_outer;
}

unsigned char* UIInflatedData::Take(size_t& size)
{
    UIInflatedData* lent = t_lent;
    size = 0;
    if (lent == nullptr || !lent->m_complete)
        return nullptr;
    // Taken once: a second PNG in the same decode would otherwise read the first one's rows.
    unsigned char* data = lent->m_data;
    size = lent->m_size;
    lent->m_data = nullptr;
    lent->m_capacity = 0;
    lent->m_size = 0;
    lent->m_complete = false;
    return data;
}

} // namespace ZvUI
