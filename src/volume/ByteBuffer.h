#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

// An allocator that leaves new elements uninitialised, so a buffer that is about to be
// filled by reads is not zeroed first. Callers zero what they do not fill.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<std::byte, DefaultInitAllocator<std::byte>>;

} // namespace velmora
