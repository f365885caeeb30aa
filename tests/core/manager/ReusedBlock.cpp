// The test binary's operator new and delete: plain malloc and free, except for the one block a
// ReuseNextFreedBlock keeps aside.
#include "ReusedBlock.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

// The tests that arm this run on the main thread and allocate nothing else of the size in between.
std::size_t g_size = 0;
void* g_kept = nullptr;
void* g_reused = nullptr;

void Release(void* block)
{
    if (block == nullptr)
        return;
    if (g_size != 0 && g_kept == nullptr && g_reused == nullptr && _msize(block) == g_size) {
        g_kept = block;
        return;
    }
    std::free(block);
}

} // namespace

namespace zvtest {

ReuseNextFreedBlock::ReuseNextFreedBlock(std::size_t size)
{
    g_size = size;
    g_kept = nullptr;
    g_reused = nullptr;
}

ReuseNextFreedBlock::~ReuseNextFreedBlock()
{
    std::free(g_kept);
    g_size = 0;
    g_kept = nullptr;
    g_reused = nullptr;
}

void* ReuseNextFreedBlock::Reused() const
{
    return g_reused;
}

} // namespace zvtest

void* operator new(std::size_t size)
{
    if (g_kept != nullptr && size == g_size) {
        g_reused = g_kept;
        g_kept = nullptr;
        return g_reused;
    }
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* block) noexcept
{
    Release(block);
}

void operator delete[](void* block) noexcept
{
    Release(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}
