#pragma once
// Holds the allocator to one address: while a ReuseNextFreedBlock lives, the next block of its size
// that is deleted is kept aside and handed to the next new of that size, so the object built next
// lands where the freed one was, on every run.

#include <cstddef>

namespace zvtest {

class ReuseNextFreedBlock {
public:
    explicit ReuseNextFreedBlock(std::size_t size);
    ~ReuseNextFreedBlock();
    ReuseNextFreedBlock(const ReuseNextFreedBlock&) = delete;
    ReuseNextFreedBlock& operator=(const ReuseNextFreedBlock&) = delete;

    // The block that was kept and given out again, or null while that has not happened.
    void* Reused() const;
};

} // namespace zvtest
