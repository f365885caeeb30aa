#pragma once
// Replaces the test binary's operator new and delete with malloc and free, telling WatchNew of
// every request first. Include it in one file of the binary, which defines WatchNew.

#include <cstdlib>
#include <new>

void WatchNew(std::size_t size);

void* operator new(std::size_t size)
{
    WatchNew(size);
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
