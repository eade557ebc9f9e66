/*
 * Reads a range in one piece and, only when the device itself fails, goes over the remainder
 * sector by sector. Each failed stretch goes to one collector, which zeros the bytes and builds
 * the list returned. The failure count belongs to the caller and carries over between calls, so
 * dead sectors that span two buffers still count as one row.
 */
#include "volume/ReadAround.h"

#include "volume/SectorReader.h"

#include <algorithm>

namespace velmora {

namespace {

class Misses {
public:
    explicit Misses(std::span<std::byte> buffer) : buffer_(buffer) {}

    // Zeros [offset, end) of the buffer and notes it.
    void Add(std::size_t offset, std::size_t end, SectorReadProblem why)
    {
        end = std::min(end, buffer_.size());
        if (offset >= end) return;
        std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(offset), buffer_.begin() + static_cast<std::ptrdiff_t>(end),
                  std::byte{0});
        // Merging looks only at the last entry, so stretches must be added in ascending order.
        // With 512-byte sectors, failures at 1024 and 1536 become one entry of offset 1024 and
        // length 1024.
        if (!missed_.empty() && missed_.back().Why == why && missed_.back().Offset + missed_.back().Length == offset)
            missed_.back().Length += end - offset;
        else
            missed_.push_back({offset, end - offset, why});
    }

    std::vector<MissedBytes> Take() { return std::move(missed_); }

private:
    std::span<std::byte> buffer_;
    std::vector<MissedBytes> missed_;
};

} // namespace

std::vector<MissedBytes> ReadSectorsAround(const Volume& volume, std::uint64_t sector, std::span<std::byte> buffer,
                                           ReadRetry& retry, const std::function<bool()>& goOn)
{
    const SectorRead whole = ReadSectors(volume, sector, buffer);
    if (whole) {
        retry.FailedInARow = 0;
        return {};
    }
    Misses misses(buffer);
    const auto sectorBytes = static_cast<std::size_t>(std::max(volume.Geometry.BytesPerSector, 0));
    const std::uint64_t start = sectorBytes == 0 ? 0 : SectorByteOffset(sector, volume.Geometry.BytesPerSector);
    // The bytes before the first one not read were read, whatever the reason.
    const auto notRead = [&](const SectorRead& read) {
        // `At` counts from the volume's start, so subtracting `start` gives a buffer offset, for
        // single-sector reads too. The inner min keeps the unsigned subtraction from wrapping when
        // `At` is below `start`.
        return static_cast<std::size_t>(std::clamp<std::uint64_t>(read.At - std::min(read.At, start), 0, buffer.size()));
    };
    if (whole.Problem != SectorReadProblem::DeviceFailed) {
        // Past the device's end nothing more can be read; a read refused before the device
        // (no geometry, beyond the volume) is refused again sector by sector.
        const std::size_t from = whole.Problem == SectorReadProblem::PastDeviceEnd ? notRead(whole) : 0;
        misses.Add(from, buffer.size(), whole.Problem);
        return misses.Take();
    }

    // Rounds down to a sector start, as ReadSectors takes whole sectors only: first unread byte
    // 1300 gives 1300 / 512 * 512 = 1024. The division cannot be by zero, since DeviceFailed is
    // reported only after the sector size was found positive.
    std::size_t at = notRead(whole) / sectorBytes * sectorBytes;
    while (at < buffer.size()) {
        if (retry.FailedInARow >= MaxFailedSectorsInARow || (goOn && !goOn())) {
            misses.Add(at, buffer.size(), SectorReadProblem::DeviceFailed);
            break;
        }
        const auto one = buffer.subspan(at, std::min(sectorBytes, buffer.size() - at));
        const SectorRead read = ReadSectors(volume, sector + at / sectorBytes, one);
        if (read) {
            retry.FailedInARow = 0;
        } else if (read.Problem == SectorReadProblem::DeviceFailed) {
            ++retry.FailedInARow;
            misses.Add(at, at + one.size(), SectorReadProblem::DeviceFailed);
        } else {
            // A device ending 100 bytes into the sector at 1024 keeps those 100 bytes, and the
            // miss starts at 1124.
            misses.Add(read.Problem == SectorReadProblem::PastDeviceEnd ? notRead(read) : at, buffer.size(), read.Problem);
            break;
        }
        at += one.size();
    }
    return misses.Take();
}

} // namespace velmora
