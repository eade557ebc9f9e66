#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// Large buffers (such as the loaded MFT) get whole pages of their own, so the bytes of an
// image or device can be mapped into them instead of copied: the page cache then serves
// them directly, without a fresh page to fault in and fill for every 4 KiB.
inline constexpr std::size_t PageBufferMinimum = std::size_t{4} << 20;

// Anonymous, zero-filled pages for `bytes` bytes, or nullptr when the system refuses.
void* AllocatePageBuffer(std::size_t bytes);
// Releases a page buffer, with whatever was mapped into it.
void FreePageBuffer(void* start, std::size_t bytes);

// Maps where.size() bytes of the open file `fd`, from byte `offset`, over `where`,
// privately: writing to the buffer never reaches the file. Only done when `where` lies in
// a page buffer, starts on a page boundary and spans whole pages, `offset` is on a page
// boundary and the whole range lies inside the file (`fileBytes`); false otherwise, with
// `where` left as it was, for the caller to read instead.
//
// Should the file shrink later, its pages that were mapped read as zeros instead of
// raising SIGBUS, as a short read would have given.
bool MapFileInto(int fd, std::uint64_t offset, std::uint64_t fileBytes, std::span<std::byte> where);

} // namespace velmora
