#include "scan/MFTPieceReader.h"

#include "volume/SectorReader.h"

#include <algorithm>

namespace velmora {

namespace {

void Note(std::vector<UnreadBytes>& unread, std::size_t begin, std::size_t end, UnreadableWhy why)
{
    if (begin >= end) return;
    if (!unread.empty() && unread.back().End == begin && unread.back().Why == why) {
        unread.back().End = end;
        return;
    }
    unread.push_back({begin, end, why});
}

std::size_t BytesReadBefore(const SectorRead& read, std::uint64_t start)
{
    return read.At > start ? static_cast<std::size_t>(read.At - start) : 0;
}

} // namespace

std::vector<UnreadBytes> MFTPieceReader::Read(std::uint64_t sector, std::span<std::byte> piece)
{
    std::vector<UnreadBytes> unread;
    if (piece.empty()) return unread;
    if (gone_) {
        std::fill(piece.begin(), piece.end(), std::byte{0});
        Note(unread, 0, piece.size(), UnreadableWhy::ReadFailed);
        return unread;
    }
    const SectorRead whole = ReadSectors(volume_, sector, piece);
    if (whole) {
        deadPieces_ = 0;
        return unread;
    }
    const std::uint64_t start = SectorByteOffset(sector, volume_.Geometry.BytesPerSector);
    const std::size_t read = std::min(BytesReadBefore(whole, start), piece.size());
    bool any = read > 0;
    switch (whole.Problem) {
    case SectorReadProblem::PastDeviceEnd: Note(unread, read, piece.size(), UnreadableWhy::PastDeviceEnd); break;
    case SectorReadProblem::BeyondVolume: Note(unread, 0, piece.size(), UnreadableWhy::OutsideVolume); break;
    case SectorReadProblem::DeviceFailed: any = ReadAround(sector, piece, read, unread) || any; break;
    default: Note(unread, 0, piece.size(), UnreadableWhy::ReadFailed); break;
    }
    // A device past whose end the piece lies still answers; one that fails every read
    // of several pieces in a row is taken as gone.
    if (any || whole.Problem != SectorReadProblem::DeviceFailed) deadPieces_ = 0;
    else if (++deadPieces_ >= DeadPiecesBeforeGivingUp) gone_ = true;
    return unread;
}

bool MFTPieceReader::ReadAround(std::uint64_t sector, std::span<std::byte> piece, std::size_t from,
                                std::vector<UnreadBytes>& unread)
{
    const auto sectorBytes = static_cast<std::size_t>(volume_.Geometry.BytesPerSector);
    const std::uint64_t start = SectorByteOffset(sector, volume_.Geometry.BytesPerSector);
    bool any = false;
    int failedInARow = 0;
    // The sector the read failed in is read again whole.
    for (std::size_t at = from / sectorBytes * sectorBytes; at < piece.size(); at += sectorBytes) {
        if (!keepGoing_()) { // zeros as well
            Note(unread, at, piece.size(), UnreadableWhy::ReadFailed);
            break;
        }
        const auto one = piece.subspan(at, std::min(sectorBytes, piece.size() - at));
        const SectorRead read = ReadSectors(volume_, sector + at / sectorBytes, one);
        if (read) {
            any = true;
            failedInARow = 0;
            continue;
        }
        const std::size_t good = std::min(BytesReadBefore(read, start + at), one.size());
        any = any || good > 0;
        if (read.Problem == SectorReadProblem::PastDeviceEnd) {
            Note(unread, at + good, piece.size(), UnreadableWhy::PastDeviceEnd);
            break;
        }
        Note(unread, at + good, at + one.size(), UnreadableWhy::ReadFailed);
        if (++failedInARow >= FailedSectorsBeforeGivingUp) {
            // The rest still holds the zeros of the failed read of the whole piece.
            Note(unread, at + one.size(), piece.size(), UnreadableWhy::ReadFailed);
            break;
        }
    }
    return any;
}

} // namespace velmora
