#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// Why a stretch of the MFT could not be read.
enum class UnreadableWhy : std::uint8_t {
    ReadFailed,    // the device said no (a bad sector, a disk that stopped answering)
    PastDeviceEnd, // the device or image ends before it: an image cut short
    OutsideVolume, // the MFT's extent lies past the volume's last sector
};

// Records [FirstRecord, EndRecord) of the MFT, and the bytes of the volume they were to
// be read from, [VolumeBegin, VolumeEnd). A record counts when any of its bytes could
// not be read. An extent a damaged record 0 puts below cluster 0 has its offsets wrap
// round: read as signed, they are the negative offsets it names.
struct UnreadableStretch {
    std::int64_t FirstRecord = 0;
    std::int64_t EndRecord = 0;
    std::uint64_t VolumeBegin = 0;
    std::uint64_t VolumeEnd = 0;
    UnreadableWhy Why = UnreadableWhy::ReadFailed;

    std::int64_t Records() const { return EndRecord - FirstRecord; }
    bool operator==(const UnreadableStretch&) const = default;
};

// The records of a loaded MFT that could not be read, as a few stretches in record
// order, no record in two of them: a dead disk is one stretch per MFT extent, not a
// list of every record.
class UnreadableRecords {
public:
    // Adds a stretch. One that follows the last on the volume, for the same reason,
    // joins it; records already held stay with the stretch that holds them.
    void Add(UnreadableStretch stretch);

    bool Contains(std::int64_t record) const
    {
        return !stretches_.empty() && record >= stretches_.front().FirstRecord && record < stretches_.back().EndRecord &&
               Holds(record);
    }
    bool Empty() const { return stretches_.empty(); }
    std::int64_t Count() const;
    // Records that could not be read for `why`.
    std::int64_t Count(UnreadableWhy why) const;
    const std::vector<UnreadableStretch>& Stretches() const { return stretches_; }
    void Clear() { stretches_.clear(); }

private:
    bool Holds(std::int64_t record) const;

    std::vector<UnreadableStretch> stretches_;
};

} // namespace velmora
