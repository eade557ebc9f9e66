#pragma once

#include <cstdint>

namespace velmora {

// Why the window offers a deep scan after a Find that passed its checks.
enum class DeepScanOffer : std::uint8_t {
    None,
    FreshMFT,   // the MFT holds no more records than a format writes
    FewRecords, // nothing deleted and few records on a volume large enough for many
};

// What a Find saw of the volume it listed.
struct FindSize {
    std::uint64_t VolumeBytes = 0;
    std::uint64_t MFTRecords = 0; // the records the MFT's data holds, in use or not
    std::int64_t DeletedFiles = 0;
};

// A format writes the system records and a few reserved ones: mkntfs 28 at 4 KiB
// clusters, one cluster of 64 at 64 KiB.
inline constexpr std::uint64_t FreshMFTMostRecords = 64;
// A volume larger than this that held files held more records than below.
inline constexpr std::uint64_t FewRecordsVolumeBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t FewRecordsMost = 256;

DeepScanOffer DeepScanOfferAfterFind(const FindSize& found);

} // namespace velmora
