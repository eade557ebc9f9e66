#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace velmora::test {

// An LZNT1 stream of `data` in 4 KiB chunks, as NTFS writes a compression unit: each
// chunk compressed with greedy back-references, or stored raw when that is no smaller.
// The stream has no end marker; a reader stops at its end or at a zero header.
std::vector<std::byte> Lznt1Compress(std::span<const std::byte> data);

} // namespace velmora::test
