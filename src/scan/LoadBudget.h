#pragma once

#include "volume/ClusterList.h"

#include <cstdint>
#include <vector>

namespace velmora {

inline constexpr std::int64_t MFTLoadCap = 512LL * 1024 * 1024;
inline constexpr std::int64_t MemoryReserve = 200LL * 1024 * 1024;
inline constexpr std::int64_t MFTLoadFloor = 128LL * 1024 * 1024;

// The most MFT bytes to load: 512 MiB while the MFT fits in available memory; otherwise
// available memory less 200 MiB, and 128 MiB when that leaves nothing.
std::int64_t MFTLoadLimit(std::int64_t mftBytes, std::uint64_t availableMemory);

// Fits the MFT's extents to the memory limit and returns the number of bytes to load.
// Only the longest extent (the first of equal ones) is shortened, one cluster past the
// point where the load falls below the limit, and never below one cluster. Should even
// that not fit (a damaged record 0 naming huge extents or huge numbers of them), extents
// are dropped from the end, and the first one cut, until it does.
std::int64_t FitMFTToMemory(std::vector<ClusterRun>& extents, std::int64_t clusterBytes,
                            std::uint64_t availableMemory);

// 1 MiB blocks for the memory flush before a load: 70% of the available memory in MiB,
// rounded half to even.
std::int32_t MemoryFlushBlocks(std::uint64_t availableBytes);

} // namespace velmora
