#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// A stretch of clusters on the volume: `first` and the `count` that follow it.
struct ClusterExtent {
    std::uint64_t First = 0;
    std::uint64_t Count = 0;
    std::uint64_t End() const { return First + Count; }
    bool operator==(const ClusterExtent&) const = default;
};

// Clusters of a deleted file that another record claims: one in use owns them now, or a
// deleted one (`Deleted`) took them over after this file let them go.
struct OwnedOverlap {
    ClusterExtent Clusters;
    std::uint64_t OwnerRecord = 0;
    bool Deleted = false;
    bool operator==(const OwnedOverlap&) const = default;
};

// Which in-use record owns which clusters: the runs of every record in use, gathered while
// the scan walks the MFT. It also catches clusters that $Bitmap still shows free after a
// record took them. 24 bytes per run.
class ClusterOwnership {
public:
    void Add(ClusterExtent clusters, std::uint64_t ownerRecord);
    // Takes over what another map gathered (a second thread's share of the records).
    void Merge(ClusterOwnership&& other);
    // Sorts what was added; call once after the last Add and before any query.
    void Seal();
    // After Seal: keeps only the runs that overlap another run, the clusters that more
    // than one record claims. The deleted records' map needs no more, and stays small.
    void KeepOverlapping();

    std::size_t RunCount() const { return runs_.size() + gathered_; }

    // The parts of `clusters` that in-use records own, in cluster order. Overlapping
    // owners (a damaged volume) each report their part.
    void Overlaps(ClusterExtent clusters, std::vector<OwnedOverlap>& out) const;

private:
    struct OwnedRun {
        std::uint64_t first;
        std::uint32_t count; // long runs are split so that the count fits
        std::uint32_t owner; // record numbers fit 32 bits on every volume NTFS allows
    };
    // Runs are gathered in chunks of a fixed size rather than in one growing vector, whose
    // doublings would hold up to three times the runs at once; Seal moves them into runs_.
    std::vector<std::vector<OwnedRun>> chunks_;
    std::size_t gathered_ = 0;               // runs in chunks_
    std::vector<OwnedRun> runs_;             // by first cluster, once sealed
    std::vector<std::uint64_t> reachBefore_; // [i]: the furthest end of runs_[0..i], for the search
};

// The volume's $Bitmap: one bit per cluster, set while the cluster is allocated.
class VolumeBitmap {
public:
    VolumeBitmap() = default;
    VolumeBitmap(std::vector<std::uint8_t> bits, std::uint64_t clusterCount);

    bool Empty() const { return clusterCount_ == 0; }
    std::uint64_t ClusterCount() const { return clusterCount_; }
    // Allocated clusters in `clusters`; clusters past the volume's end are not counted.
    std::uint64_t AllocatedIn(ClusterExtent clusters) const;
    // The allocated stretches inside `clusters`, in order.
    void AllocatedExtents(ClusterExtent clusters, std::vector<ClusterExtent>& out) const;

private:
    bool Allocated(std::uint64_t cluster) const { return (bits_[cluster >> 3] >> (cluster & 7)) & 1U; }
    std::vector<std::uint8_t> bits_;
    std::uint64_t clusterCount_ = 0;
};

} // namespace velmora
