#include "scan/LoadBudget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

std::int64_t ClusterSum(const std::vector<ClusterRun>& extents)
{
    std::int64_t sum = 0;
    for (const auto& extent : extents) sum += std::max(extent.Count, 0);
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
    if (mftBytes <= available) return MFTLoadCap;
    const std::int64_t limit = available - MemoryReserve;
    return limit < 0 ? MFTLoadFloor : limit;
}

std::int64_t FitMFTToMemory(std::vector<ClusterRun>& extents, std::int64_t clusterBytes,
                            std::uint64_t availableMemory)
{
    for (auto& extent : extents) extent.Count = std::max(extent.Count, 0);
    if (clusterBytes <= 0 || extents.empty()) return 0;

    std::int64_t load = Bytes(ClusterSum(extents), clusterBytes);
    const std::int64_t limit = MFTLoadLimit(load, availableMemory);
    if (load <= limit) return load;

    // Shorten the longest extent: try counts c0, c0 - 1, ... and stop at the first whose
    // load is below the limit, or at 2; the extent keeps one cluster less than the count
    // tried last, so the load's last cluster stays zero.
    const auto longest = std::max_element(extents.begin(), extents.end(),
                                          [](const ClusterRun& a, const ClusterRun& b) { return a.Count < b.Count; });
    const std::int64_t original = longest->Count;
    if (original >= 2) {
        const std::int64_t rest = ClusterSum(extents) - original;
        const std::int64_t fitting = (limit - 1) / clusterBytes - rest; // largest count whose load < limit
        const std::int64_t tried = std::clamp<std::int64_t>(fitting, 2, original);
        load = Bytes(rest + tried, clusterBytes);
        longest->Count = static_cast<std::int32_t>(tried - 1);
    }
    if (load >= limit) {
        while (extents.size() > 1 && Bytes(ClusterSum(extents), clusterBytes) >= limit) extents.pop_back();
        if (Bytes(ClusterSum(extents), clusterBytes) >= limit)
            extents.front().Count = static_cast<std::int32_t>(std::max<std::int64_t>(1, (limit - 1) / clusterBytes));
        load = Bytes(ClusterSum(extents), clusterBytes);
    }
    return load;
}

std::int32_t MemoryFlushBlocks(std::uint64_t availableBytes)
{
    constexpr double BlockBytes = 1024 * 1024;
    const double blocks = std::nearbyint(static_cast<double>(availableBytes) * 0.7 / BlockBytes);
    if (blocks <= 0) return 0;
    if (blocks >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(blocks);
}

} // namespace velmora
