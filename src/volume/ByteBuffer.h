#pragma once

#include "volume/PageMemory.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace velmora {

// An allocator that leaves new elements uninitialised, so a buffer that is about to be
// filled by reads is not zeroed first. Callers zero what they do not fill. Buffers of
// PageBufferMinimum bytes or more are page buffers, which a device can map its bytes into.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < PageBufferMinimum) return std::allocator<T>::allocate(n);
        if (void* pages = AllocatePageBuffer(n * sizeof(T))) return static_cast<T*>(pages);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < PageBufferMinimum)
            std::allocator<T>::deallocate(p, n);
        else
            FreePageBuffer(p, n * sizeof(T));
    }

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
