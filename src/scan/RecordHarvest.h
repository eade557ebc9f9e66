#pragma once

#include "scan/HarvestParse.h"
#include "scan/UnreadableRecords.h"
#include "volume/VolumeDevice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// Disk bytes read per block of a harvest.
inline constexpr std::size_t HarvestBlockBytes = std::size_t{4} << 20;

// The clues a harvest keeps, at most, of each kind: enough for the geometry of many file
// systems, while a disk full of look-alikes cannot make them large. Records are all kept.
inline constexpr std::size_t MaxBootSectorClues = 4096;
inline constexpr std::size_t MaxSystemRecordClues = 1024;
inline constexpr std::size_t MaxFolderIndexClues = std::size_t{1} << 18;
inline constexpr std::size_t MaxIndexBlockClues = std::size_t{1} << 18;

// Disk bytes [Begin, End) that could not be read, and why.
struct UnreadRange {
    std::uint64_t Begin = 0;
    std::uint64_t End = 0;
    UnreadableWhy Why = UnreadableWhy::ReadFailed;
    bool operator==(const UnreadRange&) const = default;
};

struct RecordHarvest {
    HarvestFinds Finds;             // records by disk byte; clues by disk byte, up to the bounds
    std::uint64_t CluesLeftOut = 0; // past the bounds
    std::vector<UnreadRange> Unread; // in order, neighbours of one reason joined
    std::uint64_t BytesDone = 0;     // read, skipped as holes, or unreadable
    bool Stopped = false;            // the host asked to stop: what came before stands
    bool OutOfMemory = false;        // ended early for want of memory: what came before stands
};

// Called on the caller's thread about every 10 ms with the bytes done so far and in all;
// false stops the harvest.
using HarvestProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Reads disk bytes [start, start + length) of `device` (whole 512-byte sectors from the
// first at or after `start`) in blocks of HarvestBlockBytes on a thread of its own, and
// parses them as they arrive on a pool of threads (one per usable processor, at most 8),
// for FILE records and the clues to their file systems' geometry. Holes the device names
// are skipped. A block that fails is read again in smaller pieces; what stays unreadable
// is reported in Unread.
RecordHarvest HarvestRecords(std::shared_ptr<const VolumeDevice> device, std::uint64_t start, std::uint64_t length,
                             const HarvestProgress& progress = {});

} // namespace velmora
