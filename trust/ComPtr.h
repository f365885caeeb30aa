// An owning COM interface pointer, released when it goes.
#pragma once

namespace ZvTrust {

template <class T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr()
    {
        if (p)
            p->Release();
    }
    // For the out-parameter of QueryInterface and its kin.
    void** Out() { return reinterpret_cast<void**>(&p); }
};

} // namespace ZvTrust
