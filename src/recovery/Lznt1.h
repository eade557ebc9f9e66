#pragma once

#include <cstddef>
#include <span>

namespace velmora {

// Decompresses one LZNT1 compression unit (the clusters NTFS stores for 16 clusters of a
// compressed file) into `output`, which holds the unit's full uncompressed size. The
// stream ends at a zero chunk header or at the end of `compressed`; output bytes it does
// not reach are zeros, as NTFS reads them. False when the stream is damaged: `output` is
// then all zeros, so nothing half-decoded is ever taken for the file's bytes.
bool DecompressLznt1Unit(std::span<const std::byte> compressed, std::span<std::byte> output);

} // namespace velmora
