/*
 * Presents scattered pieces of an MFT as one continuous device. The constructor turns fragments
 * counted in records into byte ranges, and ReadAt walks those ranges from the read's start,
 * passing each covered part to the searched disk and filling gaps with zeros. Both the binary
 * search and the forward walk rely on placed_ being sorted and free of overlap, which the
 * constructor establishes and ReadAt never changes.
 */
#include "scan/HarvestedMFTDevice.h"

#include <algorithm>

namespace velmora {

HarvestedMFTDevice::HarvestedMFTDevice(std::shared_ptr<const VolumeDevice> searched,
                                       const std::vector<MFTFragment>& fragments, std::uint32_t recordSize)
    : searched_(std::move(searched))
{
    std::vector<MFTFragment> ordered = fragments;
    std::sort(ordered.begin(), ordered.end(),
              [](const MFTFragment& a, const MFTFragment& b) { return a.FirstRecord < b.FirstRecord; });
    for (const MFTFragment& fragment : ordered) {
        Placed placed;
        std::uint64_t length = 0, diskEnd = 0;
        // The order of these tests matters, as each sum uses the product before it. With 1024-byte
        // records, FirstRecord 16 and RecordCount 4 give Begin 16384 and End 20480.
        if (recordSize == 0 || fragment.RecordCount == 0 ||
            __builtin_mul_overflow(fragment.FirstRecord, std::uint64_t{recordSize}, &placed.Begin) ||
            __builtin_mul_overflow(fragment.RecordCount, std::uint64_t{recordSize}, &length) ||
            __builtin_add_overflow(placed.Begin, length, &placed.End) ||
            __builtin_add_overflow(fragment.DiskByte, length, &diskEnd))
            continue;
        // Comparing with the last kept range is enough: in sorted order without overlaps, it has
        // the greatest End. A range that merely touches it is kept.
        if (!placed_.empty() && placed.Begin < placed_.back().End) continue;
        placed.DiskByte = fragment.DiskByte;
        placed_.push_back(placed);
    }
    bytes_ = placed_.empty() ? 0 : placed_.back().End;
}

DeviceRead HarvestedMFTDevice::ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const
{
    std::size_t done = 0;
    // The first fragment that ends after the read's start.
    auto next = std::upper_bound(placed_.begin(), placed_.end(), byteOffset,
                                 [](std::uint64_t at, const Placed& placed) { return at < placed.End; });
    while (done < buffer.size()) {
        const std::uint64_t at = byteOffset + done;
        if (at >= bytes_) {
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::byte{0});
            return DeviceRead::EndsAfter(done);
        }
        while (next != placed_.end() && next->End <= at) ++next;
        const std::size_t left = buffer.size() - done;
        if (next == placed_.end() || at < next->Begin) {
            // Records not found: zeros up to the next fragment.
            const std::uint64_t gap = (next == placed_.end() ? bytes_ : next->Begin) - at;
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(gap, left));
            std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(done), length, std::byte{0});
            done += length;
            continue;
        }
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(next->End - at, left));
        // Fragments that adjoin in the MFT may lie far apart on the disk, so each gets its own
        // read.
        const DeviceRead read = searched_->ReadAt(next->DiskByte + (at - next->Begin), buffer.subspan(done, length));
        // The count includes the zeros and fragments already delivered, so the caller sees one
        // read that stopped part way.
        if (!read) {
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done + length), buffer.end(), std::byte{0});
            return {done + read.Bytes, read.Stop};
        }
        done += length;
    }
    return DeviceRead::Whole(done);
}

} // namespace velmora
