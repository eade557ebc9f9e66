#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// Large buffers (such as the loaded MFT) get whole pages of their own, so the bytes of an
// image or device can be mapped into them instead of copied: the page cache then serves
// them directly, without a fresh page to fault in and fill for every 4 KiB.
inline constexpr std::size_t PageBufferMinimum = std::size_t{4} << 20;

// Anonymous, zero-filled pages for `bytes` bytes, or nullptr when the system refuses.
void* AllocatePageBuffer(std::size_t bytes);
// Releases a page buffer, with whatever was mapped into it.
void FreePageBuffer(void* start, std::size_t bytes);
// Whether `bytes` more memory could be had now, where an address-space limit (ulimit -v)
// or the system's commit limit may refuse it: maps and unmaps them, touching no page.
bool AddressSpaceFor(std::size_t bytes);

// Maps where.size() bytes of the open file `fd`, from byte `offset`, over `where`,
// privately: writing to the buffer never reaches the file. Only done when `where` lies in
// a page buffer, starts on a page boundary and spans whole pages, `offset` is on a page
// boundary and the whole range lies inside the file (`fileBytes`); false otherwise, with
// `where` left as it was, for the caller to read instead.
//
// A range whose pages cannot all be read now is not mapped either (false), so the
// caller's read says where it fails. Should the file shrink later, or a page fail to come
// in, that page reads as zeros instead of raising SIGBUS, and LostPagesIn names it.
bool MapFileInto(int fd, std::uint64_t offset, std::uint64_t fileBytes, std::span<std::byte> where);

// Bytes [Begin, End) of a range that are zeros in place of pages lost after they were
// mapped.
struct LostBytes {
    std::size_t Begin = 0;
    std::size_t End = 0;
    bool operator==(const LostBytes&) const = default;
};
// The lost stretches of `where` (which lies in one page buffer), in order, whole pages
// each; empty when none was lost. Should the handler have lost count of the runs, the
// whole rest of the buffer from the first uncounted page is named.
std::vector<LostBytes> LostPagesIn(std::span<const std::byte> where);
// Forgets the pages lost in the page buffer that starts at `start`, for a buffer used
// again for other bytes once its losses were seen.
void ForgetLostPagesOf(const void* start);

} // namespace velmora
