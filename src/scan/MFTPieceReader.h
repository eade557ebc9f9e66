#pragma once

#include "scan/UnreadableRecords.h"
#include "volume/ReadAround.h"
#include "volume/Volume.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

// Load pieces in a row of which not a byte could be read, once a run of failed sectors
// has ended the retries, after which the device counts as gone (unplugged, dead) and the
// rest of the MFT is not asked of it: on a real disk every failed read may cost a timeout.
inline constexpr int DeadPiecesBeforeGivingUp = 4;

// Bytes [Begin, End) of a piece that could not be read, and why.
struct UnreadBytes {
    std::size_t Begin = 0;
    std::size_t End = 0;
    UnreadableWhy Why = UnreadableWhy::ReadFailed;
    bool operator==(const UnreadBytes&) const = default;
};

// Reads the pieces of the MFT's load, each as ReadSectorsAround does (a failed piece is
// read again sector by sector), with its run of failed sectors carried from one piece to
// the next.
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
    // A larger read that succeeded whole, past the pieces: the run of failures ends.
    void NoteWholeRead()
    {
        retry_.FailedInARow = 0;
        deadPieces_ = 0;
    }
    // The device counts as gone: nothing more is asked of it.
    bool Gone() const { return gone_; }

private:
    const Volume& volume_;
    std::function<bool()> keepGoing_;
    ReadRetry retry_;
    int deadPieces_ = 0;
    bool gone_ = false;
};

} // namespace velmora
