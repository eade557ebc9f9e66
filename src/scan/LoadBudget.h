#pragma once

#include "volume/DataRuns.h"

#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr std::int64_t MemoryReserve = 200LL * 1024 * 1024;
inline constexpr std::int64_t MFTLoadFloor = 128LL * 1024 * 1024;
// An MFT up to this size is loaded whatever size the boot sector gives the volume.
inline constexpr std::int64_t MFTSanityFloor = 512LL * 1024 * 1024;

// The most MFT bytes to load: all of it while it fits in available memory; otherwise
// available memory less 200 MiB, and 128 MiB when that leaves nothing.
std::int64_t MFTLoadLimit(std::int64_t mftBytes, std::uint64_t availableMemory);

// Fits the MFT's extents to the memory limit and returns the number of bytes to load.
// The MFT is cut at its end: the extents are kept in order up to the limit, the one that
// crosses it is shortened (never below one cluster) and those after it are dropped, so
// every loaded record stays at its own number. The caller says so when it cuts.
struct MFTFit {
    std::int64_t LoadBytes = 0;  // what the fitted extents hold
    std::int64_t WholeBytes = 0; // what they held before
};
// `budget`, when above 0, lowers the limit further.
MFTFit FitMFTToMemory(std::vector<DataRun>& extents, std::int64_t clusterBytes, std::uint64_t availableMemory,
                      std::int64_t budget = 0);

// 1 MiB blocks for the memory flush before a load: 70% of the available memory in MiB,
// rounded half to even.
std::int32_t MemoryFlushBlocks(std::uint64_t availableBytes);

} // namespace velmora
