#pragma once
// A PNG's data as the image check inflated them, kept for our decoder so they are inflated once.

#include <cstddef>

namespace ZvUI {

class UIInflatedData {
public:
    UIInflatedData() = default;
    UIInflatedData(const UIInflatedData&) = delete;
    UIInflatedData& operator=(const UIInflatedData&) = delete;
    ~UIInflatedData();

    // Room for capacity bytes, from the decoder's allocator and counted against the decode budget
    // in force; false when it cannot be had.
    [[nodiscard]] bool Reserve(size_t capacity);
    unsigned char* Data() const { return m_data; }
    size_t Capacity() const { return m_capacity; }
    // The check reached the end of the stream: size bytes of the block are the data.
    void SetComplete(size_t size);
    [[nodiscard]] bool IsComplete() const { return m_complete; }
    void Clear();

    // While a Lend lives, our decoder's next PNG on this thread takes the lent data instead of
    // inflating its own; what it does not take is freed with the owner.
    class Lend {
    public:
        explicit Lend(UIInflatedData& data);
        Lend(const Lend&) = delete;
        Lend& operator=(const Lend&) = delete;
        ~Lend();

    private:
        UIInflatedData* m_outer;
    };

    // For the decoder: the lent data, handed over with their size (the caller frees them with
    // UIDecodeBudget::Free), or null when none are lent on this thread.
    static unsigned char* Take(size_t& size);

private:
    unsigned char* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_size = 0;
    bool m_complete = false;
};

} // namespace ZvUI
