/*
 * Decides how much of an MFT to load and trims its extents to that. Sums and products stop at
 * INT64_MAX instead of wrapping, so an absurd size compares as too large, not as small or
 * negative. FitMFTToMemory measures the whole, takes the lower of the memory limit and the
 * caller's budget, and cuts from the end; MemoryFlushBlocks separately turns free memory into a
 * block count.
 */
#include "scan/LoadBudget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

// A damaged record 0 can name more clusters than 64 bits hold.
std::int64_t ClusterSum(const std::vector<DataRun>& extents)
{
    std::int64_t sum = 0;
    for (const auto& extent : extents)
        if (__builtin_add_overflow(sum, std::max<std::int64_t>(extent.Count, 0), &sum)) return INT64_MAX;
    return sum;
}

// Clusters times bytes per cluster; a damaged record 0 can name more than 64 bits hold.
std::int64_t Bytes(std::int64_t clusters, std::int64_t clusterBytes)
{
    std::int64_t bytes = 0;
    return __builtin_mul_overflow(clusters, clusterBytes, &bytes) ? INT64_MAX : bytes;
}

} // namespace

std::int64_t MFTLoadLimit(std::int64_t mftBytes, std::uint64_t availableMemory)
{
    const auto available = static_cast<std::int64_t>(std::min<std::uint64_t>(availableMemory, INT64_MAX));
    if (mftBytes <= available) return mftBytes;
    const std::int64_t limit = available - MemoryReserve;
    return limit < 0 ? MFTLoadFloor : limit;
}

MFTFit FitMFTToMemory(std::vector<DataRun>& extents, std::int64_t clusterBytes, std::uint64_t availableMemory,
                      std::int64_t budget)
{
    for (auto& extent : extents) extent.Count = std::max<std::int64_t>(extent.Count, 0);
    if (clusterBytes <= 0 || extents.empty()) return {};

    const std::int64_t whole = Bytes(ClusterSum(extents), clusterBytes);
    std::int64_t limit = MFTLoadLimit(whole, availableMemory);
    // A budget of zero or less sets no cap, and a positive one can only lower the limit.
    if (budget > 0) limit = std::min(limit, budget);
    if (whole <= limit) return {whole, whole};

    std::int64_t kept = 0; // clusters
    // Rounds down to whole clusters but keeps at least one. A limit of 10000 with 4096-byte
    // clusters fits 2, so extents of 1 and 5 clusters become 1 and 1, and 8192 bytes are loaded.
    const std::int64_t fitting = std::max<std::int64_t>(limit / clusterBytes, 1);
    std::size_t count = 0;
    while (count < extents.size() && kept < fitting) {
        DataRun& extent = extents[count++];
        extent.Count = std::min(extent.Count, fitting - kept);
        kept += extent.Count;
    }
    extents.resize(count);
    return {Bytes(kept, clusterBytes), whole};
}

std::int32_t MemoryFlushBlocks(std::uint64_t availableBytes)
{
    constexpr double BlockBytes = 1024 * 1024;
    const double blocks = std::nearbyint(static_cast<double>(availableBytes) * 0.7 / BlockBytes);
    if (blocks <= 0) return 0;
    // Tested before the cast, because converting a double that does not fit the integer is
    // undefined.
    if (blocks >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(blocks);
}

} // namespace velmora
