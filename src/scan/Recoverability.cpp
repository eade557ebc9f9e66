#include "scan/Recoverability.h"

#include <algorithm>

namespace velmora {

namespace {

// Merges touching and overlapping extents in place; the result is sorted.
void MergeExtents(std::vector<ClusterExtent>& extents)
{
    std::sort(extents.begin(), extents.end(),
              [](const ClusterExtent& a, const ClusterExtent& b) { return a.First < b.First; });
    std::size_t kept = 0;
    for (const ClusterExtent& extent : extents) {
        if (kept > 0 && extent.First <= extents[kept - 1].End()) {
            ClusterExtent& last = extents[kept - 1];
            last.Count = std::max(last.End(), extent.End()) - last.First;
        } else {
            extents[kept++] = extent;
        }
    }
    extents.resize(kept);
}

// A stored run of the file: where it lies on the volume and where it starts in the file.
struct PlacedRun {
    std::uint64_t vcn = 0;
    ClusterExtent clusters;
};

// Bytes of the file that `part` (inside `run`) holds: clusters map to file bytes through
// the run's VCN, cut at `limit` (the file's size; no cut for compressed units).
std::uint64_t FileBytesIn(const PlacedRun& run, ClusterExtent part, std::uint64_t clusterSize, std::uint64_t limit)
{
    const std::uint64_t vcn = run.vcn + (part.First - run.clusters.First);
    const std::uint64_t start = vcn * clusterSize;
    const std::uint64_t end = start + part.Count * clusterSize;
    if (start >= limit) return 0;
    return std::min(end, limit) - start;
}

// Bytes of the file that `run` holds at or past volume byte `deviceBytes`, where the image
// or disk ends; cut at `limit` as FileBytesIn is.
std::uint64_t FileBytesPast(const PlacedRun& run, std::uint64_t deviceBytes, std::uint64_t clusterSize, std::uint64_t limit)
{
    const std::uint64_t runStart = run.clusters.First * clusterSize;
    const std::uint64_t runBytes = run.clusters.Count * clusterSize;
    if (deviceBytes >= runStart + runBytes) return 0;
    const std::uint64_t fileStart = run.vcn * clusterSize + (deviceBytes > runStart ? deviceBytes - runStart : 0);
    const std::uint64_t fileEnd = std::min(run.vcn * clusterSize + runBytes, limit);
    return fileStart < fileEnd ? fileEnd - fileStart : 0;
}

} // namespace

unsigned Recoverability::OverwrittenPercent() const
{
    if (StoredBytes == 0 || OverwrittenBytes == 0) return 0;
    if (OverwrittenBytes >= StoredBytes) return 100;
    // In whole numbers: a double's quotient can round 99.99...% up to the whole. Sizes
    // too large to multiply by 100 are scaled down first; the clamp keeps the ends.
    std::uint64_t part = OverwrittenBytes, whole = StoredBytes;
    while (part > UINT64_MAX / 100) part >>= 8, whole >>= 8;
    const std::uint64_t hundredfold = part * 100;
    const auto percent = static_cast<unsigned>(hundredfold / whole + (hundredfold % whole != 0));
    return std::clamp(percent, 1u, 99u);
}

bool Keeps(VerdictFilter filter, Verdict verdict)
{
    if (filter == VerdictFilter::Intact) return verdict == Verdict::Intact;
    return verdict == Verdict::Intact || verdict == Verdict::PartlyOverwritten;
}

Recoverability JudgeRecoverability(const FileLayout& file, const VolumeFacts& volume, bool withOwners)
{
    Recoverability result;
    if (file.Resident) {
        result.Verdict = Verdict::Intact; // the data lives in the record the scan read
        result.StoredBytes = file.Size;
        return result;
    }
    const std::uint64_t limit = file.Compressed ? UINT64_MAX : file.Size;
    const bool existing = file.ExistingRecord.has_value();
    const bool haveBitmap = !existing && volume.Bitmap != nullptr && !volume.Bitmap->Empty();

    std::vector<PlacedRun> stored;
    std::uint64_t mappedClusters = 0;
    for (const DataRun& run : file.Runs) {
        if (run.Count <= 0) continue;
        const auto count = static_cast<std::uint64_t>(run.Count);
        if (!run.IsHole() && run.LCN >= 0) stored.push_back({mappedClusters, {static_cast<std::uint64_t>(run.LCN), count}});
        mappedClusters += count;
    }
    if (!file.RunsComplete || (!file.Compressed && mappedClusters * volume.ClusterSize < file.Size)) {
        result.Verdict = Verdict::Damaged;
        result.Reason = {VerdictWhy::RunListShort};
        return result;
    }

    std::vector<ClusterExtent> taken;
    std::vector<OwnedOverlap> owners, claims;
    for (const PlacedRun& run : stored) {
        result.StoredBytes += FileBytesIn(run, run.clusters, volume.ClusterSize, limit);
        if (run.clusters.End() > volume.ClusterCount || run.clusters.End() < run.clusters.First) {
            result.Verdict = Verdict::Damaged;
            result.Reason = {VerdictWhy::ClustersPastVolume};
            return result;
        }
        taken.clear();
        if (haveBitmap) volume.Bitmap->AllocatedExtents(run.clusters, taken);
        if (volume.Ownership != nullptr) {
            const std::size_t before = owners.size();
            volume.Ownership->Overlaps(run.clusters, owners);
            if (existing)
                owners.erase(std::remove_if(owners.begin() + static_cast<std::ptrdiff_t>(before), owners.end(),
                                            [&](const OwnedOverlap& owner) { return owner.OwnerRecord == *file.ExistingRecord; }),
                             owners.end());
            for (std::size_t i = before; i < owners.size(); ++i) taken.push_back(owners[i].Clusters);
        }
        // A deleted record cannot have taken clusters that a record in use holds now.
        if (!existing && volume.DeletedClaims != nullptr && volume.ClaimedLater) {
            claims.clear();
            volume.DeletedClaims->Overlaps(run.clusters, claims);
            for (OwnedOverlap& claim : claims) {
                if (!volume.ClaimedLater(claim.OwnerRecord)) continue;
                claim.Deleted = true;
                taken.push_back(claim.Clusters);
                owners.push_back(claim);
            }
        }
        MergeExtents(taken);
        for (const ClusterExtent& part : taken)
            result.OverwrittenBytes += FileBytesIn(run, part, volume.ClusterSize, limit);
        if (volume.DeviceBytes > 0) result.UnreadableBytes += FileBytesPast(run, volume.DeviceBytes, volume.ClusterSize, limit);
    }

    if (withOwners) result.Owners = std::move(owners);
    if (result.UnreadableBytes > 0) {
        // Told from the geometry alone: no read is needed to know the image ends before them.
        result.Verdict = Verdict::Unreadable;
        result.Reason = {VerdictWhy::BytesPastDeviceEnd, result.UnreadableBytes, result.StoredBytes};
    } else if (result.OverwrittenBytes == 0 && !haveBitmap && !existing) {
        result.Verdict = Verdict::Unknown;
        result.Reason = {.Why = VerdictWhy::NoBitmap, .Bitmap = volume.BitmapProblem};
    } else if (result.OverwrittenBytes == 0) {
        result.Verdict = Verdict::Intact;
    } else if (result.OverwrittenBytes >= result.StoredBytes) {
        result.Verdict = Verdict::Overwritten;
    } else {
        result.Verdict = Verdict::PartlyOverwritten;
    }
    return result;
}

} // namespace velmora
