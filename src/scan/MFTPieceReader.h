#pragma once

#include "scan/UnreadableRecords.h"
#include "volume/Volume.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

// Failed sectors in a row after which the rest of a load piece is not tried: a wide bad
// stretch on a disk that takes seconds per failed read must not take hours.
inline constexpr int FailedSectorsBeforeGivingUp = 16;
// Load pieces in a row of which not a byte could be read, after which the device counts
// as gone (unplugged, dead) and the rest of the MFT is not asked of it.
inline constexpr int DeadPiecesBeforeGivingUp = 4;

// Bytes [Begin, End) of a piece that could not be read, and why.
struct UnreadBytes {
    std::size_t Begin = 0;
    std::size_t End = 0;
    UnreadableWhy Why = UnreadableWhy::ReadFailed;
    bool operator==(const UnreadBytes&) const = default;
};

// Reads the pieces of the MFT's load. Where a piece's read fails, the rest of it is read
// again a sector at a time, so that only the sectors that fail are lost; past the end of
// the device nothing is read again.
class MFTPieceReader {
public:
    // `keepGoing` runs before each retried sector; false stops the retries (a Stop).
    MFTPieceReader(const Volume& volume, std::function<bool()> keepGoing)
        : volume_(volume), keepGoing_(std::move(keepGoing))
    {
    }

    // Reads `piece` from `sector` on. What could not be read is zeros, and comes back
    // as stretches in order.
    std::vector<UnreadBytes> Read(std::uint64_t sector, std::span<std::byte> piece);
    // The device stopped answering: no piece is asked of it any more.
    bool DeviceGone() const { return gone_; }

private:
    // Reads the piece from byte `from` on, sector by sector; true when any sector was read.
    bool ReadAround(std::uint64_t sector, std::span<std::byte> piece, std::size_t from, std::vector<UnreadBytes>& unread);

    const Volume& volume_;
    std::function<bool()> keepGoing_;
    int deadPieces_ = 0;
    bool gone_ = false;
};

} // namespace velmora
