#include "scan/ClusterOwnership.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace velmora {

namespace {

// 256 KiB a chunk: large enough to come from its own mapping, which freeing returns.
constexpr std::size_t ChunkRuns = 16384;

} // namespace

void ClusterOwnership::Add(ClusterExtent clusters, std::uint64_t ownerRecord)
{
    constexpr std::uint64_t MaxPiece = std::numeric_limits<std::uint32_t>::max();
    const auto owner = static_cast<std::uint32_t>(std::min<std::uint64_t>(ownerRecord, MaxPiece));
    while (clusters.Count > 0) {
        const std::uint64_t piece = std::min(clusters.Count, MaxPiece);
        if (chunks_.empty() || chunks_.back().size() == ChunkRuns) chunks_.emplace_back().reserve(ChunkRuns);
        chunks_.back().push_back({clusters.First, static_cast<std::uint32_t>(piece), owner});
        ++gathered_;
        clusters.First += piece;
        clusters.Count -= piece;
    }
}

void ClusterOwnership::Merge(ClusterOwnership&& other)
{
    for (auto& chunk : other.chunks_) chunks_.push_back(std::move(chunk));
    gathered_ += other.gathered_;
    other = {};
}

void ClusterOwnership::Seal()
{
    runs_.reserve(runs_.size() + gathered_);
    for (auto& chunk : chunks_) {
        runs_.insert(runs_.end(), chunk.begin(), chunk.end());
        chunk = {}; // freed at once, so the copy never holds the runs twice
    }
    chunks_.clear();
    gathered_ = 0;
    std::sort(runs_.begin(), runs_.end(), [](const OwnedRun& a, const OwnedRun& b) { return a.first < b.first; });
    reachBefore_.resize(runs_.size());
    std::uint64_t reach = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) reachBefore_[i] = reach = std::max(reach, runs_[i].first + runs_[i].count);
}

void ClusterOwnership::KeepOverlapping()
{
    // Sorted by first cluster: a run overlaps a later one exactly when the next run starts
    // before its end, and an earlier one when the furthest end before it passes its start.
    std::vector<bool> keep(runs_.size(), false);
    std::uint64_t reach = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const std::uint64_t end = runs_[i].first + runs_[i].count;
        if (i > 0 && reach > runs_[i].first) keep[i] = true;
        if (i + 1 < runs_.size() && runs_[i + 1].first < end) keep[i] = true;
        reach = std::max(reach, end);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (keep[i]) runs_[kept++] = runs_[i];
    runs_.resize(kept);
    runs_.shrink_to_fit();
    reachBefore_.resize(kept);
    reach = 0;
    for (std::size_t i = 0; i < kept; ++i) reachBefore_[i] = reach = std::max(reach, runs_[i].first + runs_[i].count);
    reachBefore_.shrink_to_fit();
}

void ClusterOwnership::Overlaps(ClusterExtent clusters, std::vector<OwnedOverlap>& out) const
{
    if (clusters.Count == 0) return;
    // The first run whose reach passes the query's start: no run before it reaches in. On
    // a sound volume runs do not overlap, and the walk below meets only runs that do.
    const auto from = std::upper_bound(reachBefore_.begin(), reachBefore_.end(), clusters.First);
    auto it = runs_.begin() + (from - reachBefore_.begin());
    for (; it != runs_.end() && it->first < clusters.End(); ++it) {
        const std::uint64_t start = std::max(it->first, clusters.First);
        const std::uint64_t end = std::min(it->first + it->count, clusters.End());
        if (start < end) out.push_back({{start, end - start}, it->owner});
    }
}

VolumeBitmap::VolumeBitmap(std::vector<std::uint8_t> bits, std::uint64_t clusterCount)
    : bits_(std::move(bits)), clusterCount_(std::min<std::uint64_t>(clusterCount, std::uint64_t{bits_.size()} * 8))
{
}

std::uint64_t VolumeBitmap::AllocatedIn(ClusterExtent clusters) const
{
    std::uint64_t cluster = std::min(clusters.First, clusterCount_);
    const std::uint64_t end = std::min(clusters.End() < clusters.First ? clusterCount_ : clusters.End(), clusterCount_);
    std::uint64_t allocated = 0;
    for (; cluster < end && (cluster & 7) != 0; ++cluster) allocated += Allocated(cluster);
    for (; cluster + 8 <= end; cluster += 8) allocated += std::popcount(bits_[cluster >> 3]);
    for (; cluster < end; ++cluster) allocated += Allocated(cluster);
    return allocated;
}

void VolumeBitmap::AllocatedExtents(ClusterExtent clusters, std::vector<ClusterExtent>& out) const
{
    const std::uint64_t end = std::min(clusters.End() < clusters.First ? clusterCount_ : clusters.End(), clusterCount_);
    std::uint64_t cluster = std::min(clusters.First, end);
    // Whole bytes at a time where they are all free or all allocated.
    const auto wholeByte = [&](std::uint8_t value) {
        return (cluster & 7) == 0 && cluster + 8 <= end && bits_[cluster >> 3] == value;
    };
    while (cluster < end) {
        if (wholeByte(0x00)) {
            cluster += 8;
        } else if (!Allocated(cluster)) {
            ++cluster;
        } else {
            const std::uint64_t start = cluster;
            while (cluster < end && Allocated(cluster)) cluster += wholeByte(0xFF) ? 8 : 1;
            out.push_back({start, cluster - start});
        }
    }
}

} // namespace velmora
