/*
 * Reads the MFT load one piece at a time, turning each missed stretch into an offset range with a
 * reason. The failure counts carry over between calls, and once they mark the device as gone,
 * further pieces are zeroed and reported unread without a read.
 */
#include "scan/MFTPieceReader.h"

#include <algorithm>

namespace velmora {

namespace {

UnreadableWhy WhyOf(SectorReadProblem problem)
{
    switch (problem) {
    case SectorReadProblem::PastDeviceEnd: return UnreadableWhy::PastDeviceEnd;
    case SectorReadProblem::BeyondVolume: return UnreadableWhy::OutsideVolume;
    default: return UnreadableWhy::ReadFailed;
    }
}

} // namespace

std::vector<UnreadBytes> MFTPieceReader::Read(std::uint64_t sector, std::span<std::byte> piece)
{
    std::vector<UnreadBytes> unread;
    if (piece.empty()) return unread;
    if (gone_) {
        std::fill(piece.begin(), piece.end(), std::byte{0});
        unread.push_back({0, piece.size(), UnreadableWhy::ReadFailed});
        return unread;
    }
    // Only a piece with a device failure and no byte read can count towards giving up: with 4096
    // bytes, 4096 missed may count, while 3584 missed clears the count.
    std::size_t missedBytes = 0;
    bool failed = false;
    for (const MissedBytes& missed : ReadSectorsAround(volume_, sector, piece, retry_, keepGoing_)) {
        unread.push_back({missed.Offset, missed.Offset + missed.Length, WhyOf(missed.Why)});
        missedBytes += missed.Length;
        failed = failed || missed.Why == SectorReadProblem::DeviceFailed;
    }
    // A piece past the device's end says nothing of a disk that still answers.
    if (!failed || missedBytes < piece.size()) deadPieces_ = 0;
    else if (retry_.FailedInARow >= MaxFailedSectorsInARow && ++deadPieces_ >= DeadPiecesBeforeGivingUp) gone_ = true;
    return unread;
}

} // namespace velmora
