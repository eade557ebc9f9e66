#pragma once

#include "recovery/RestoreHost.h"
#include "scan/ContentTypeCheck.h"
#include "volume/ByteBuffer.h"
#include "volume/StreamLayout.h"
#include "volume/Volume.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// The most a restore reads or writes in one call: runs of any length, 4 GiB and more
// included, go through one buffer of at most this size. 1 MiB keeps the buffer in the
// processor's cache between the read and the write; 16 MiB pieces measured at about 70 %
// of dd's speed, 1 MiB ones at over 90 % (bench/compare-restore.sh).
inline constexpr std::size_t RestorePieceBytes = std::size_t{1} << 20;

// Why a stretch of a restored file holds zeros instead of its data.
enum class ZeroReason {
    UnreadableSectors,  // the volume refused the read
    PastDeviceEnd,      // the image or disk ends before these bytes
    BadCompressionUnit, // a compression unit that does not decompress
    PastVolume,         // its clusters lie past the end of the volume
    MissingRuns,        // the record no longer says where these bytes lie
    LargerThanVolume,   // the size exceeds the volume: the rest was not written
};

struct ZeroRange {
    std::int64_t Offset = 0;
    std::int64_t Length = 0;
    ZeroReason Why = ZeroReason::UnreadableSectors;
    bool operator==(const ZeroRange&) const = default;
};

// How many of a stream's first bytes the writer keeps: what the content check wants.
inline constexpr std::size_t KeptFirstBytes = ContentCheckBytes;

struct StreamWritten {
    std::int64_t Bytes = 0;          // written to the output
    std::vector<ZeroRange> Zeros;    // adjacent stretches of one reason are merged
    bool Stopped = false;            // a Stop came before the end
    int WriteError = 0;              // errno of a failed write, else 0
    std::string Sha256;              // of what was written, when asked for
    // The output's first KeptFirstBytes bytes (fewer for a shorter one), zeros included:
    // the content check looks at what was written instead of reading the volume again.
    std::vector<std::byte> FirstBytes;
};

// Writes the stream `layout` describes to `out`: resident bytes as they stand; runs
// read cluster by cluster in pieces of at most RestorePieceBytes, holes as zeros,
// compressed units decompressed, and every byte at or past ValidSize as zeros. A piece
// whose read fails is read again sector by sector (ReadSectorsAround): only the sectors
// that fail, and what lies past the device's end, are zeros, and Zeros name them. Never
// more than the volume holds (TotalSectors) is written: a damaged size cannot fill the
// disk. Before each piece the host pumps events and a Stop (`active` turning false)
// ends the write. With `hash` the SHA-256 of the output is taken on the way.
StreamWritten WriteStream(const StreamLayout& layout, const Volume& volume, int out, RestoreHost& host,
                          const std::function<bool()>& active, ByteBuffer& buffer, bool hash);

} // namespace velmora
