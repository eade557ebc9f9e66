#include "scan/Recoverability.h"

#include <algorithm>

namespace velmora {

namespace {

// Merges touching and overlapping extents in place; the result is sorted.
void MergeExtents(std::vector<ClusterExtent>& extents)
{
    std::sort(extents.begin(), extents.end(),
              [](const ClusterExtent& a, const ClusterExtent& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const ClusterExtent& extent : extents) {
        if (kept > 0 && extent.first <= extents[kept - 1].End()) {
            ClusterExtent& last = extents[kept - 1];
            last.count = std::max(last.End(), extent.End()) - last.first;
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
    const std::uint64_t vcn = run.vcn + (part.first - run.clusters.first);
    const std::uint64_t start = vcn * clusterSize;
    const std::uint64_t end = start + part.count * clusterSize;
    if (start >= limit) return 0;
    return std::min(end, limit) - start;
}

// Bytes of the file that `run` holds at or past volume byte `deviceBytes`, where the image
// or disk ends; cut at `limit` as FileBytesIn is.
std::uint64_t FileBytesPast(const PlacedRun& run, std::uint64_t deviceBytes, std::uint64_t clusterSize, std::uint64_t limit)
{
    const std::uint64_t runStart = run.clusters.first * clusterSize;
    const std::uint64_t runBytes = run.clusters.count * clusterSize;
    if (deviceBytes >= runStart + runBytes) return 0;
    const std::uint64_t fileStart = run.vcn * clusterSize + (deviceBytes > runStart ? deviceBytes - runStart : 0);
    const std::uint64_t fileEnd = std::min(run.vcn * clusterSize + runBytes, limit);
    return fileStart < fileEnd ? fileEnd - fileStart : 0;
}

} // namespace

unsigned Recoverability::OverwrittenPercent() const
{
    if (storedBytes == 0 || overwrittenBytes == 0) return 0;
    if (overwrittenBytes >= storedBytes) return 100;
    // In whole numbers: a double's quotient can round 99.99...% up to the whole. Sizes
    // too large to multiply by 100 are scaled down first; the clamp keeps the ends.
    std::uint64_t part = overwrittenBytes, whole = storedBytes;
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
    if (file.resident) {
        result.verdict = Verdict::Intact; // the data lives in the record the scan read
        result.storedBytes = file.size;
        return result;
    }
    const std::uint64_t limit = file.compressed ? UINT64_MAX : file.size;
    const bool haveBitmap = volume.bitmap != nullptr && !volume.bitmap->Empty();

    std::vector<PlacedRun> stored;
    std::uint64_t mappedClusters = 0;
    for (const DataRun& run : file.runs) {
        if (run.Count <= 0) continue;
        const auto count = static_cast<std::uint64_t>(run.Count);
        if (!run.IsHole() && run.LCN >= 0) stored.push_back({mappedClusters, {static_cast<std::uint64_t>(run.LCN), count}});
        mappedClusters += count;
    }
    if (!file.runsComplete || (!file.compressed && mappedClusters * volume.clusterSize < file.size)) {
        result.verdict = Verdict::Damaged;
        result.reason = {VerdictWhy::RunListShort};
        return result;
    }

    std::vector<ClusterExtent> taken;
    std::vector<OwnedOverlap> owners, claims;
    for (const PlacedRun& run : stored) {
        result.storedBytes += FileBytesIn(run, run.clusters, volume.clusterSize, limit);
        if (run.clusters.End() > volume.clusterCount || run.clusters.End() < run.clusters.first) {
            result.verdict = Verdict::Damaged;
            result.reason = {VerdictWhy::ClustersPastVolume};
            return result;
        }
        taken.clear();
        if (haveBitmap) volume.bitmap->AllocatedExtents(run.clusters, taken);
        if (volume.ownership != nullptr) {
            const std::size_t before = owners.size();
            volume.ownership->Overlaps(run.clusters, owners);
            for (std::size_t i = before; i < owners.size(); ++i) taken.push_back(owners[i].clusters);
        }
        if (volume.deletedClaims != nullptr && volume.claimedLater) {
            claims.clear();
            volume.deletedClaims->Overlaps(run.clusters, claims);
            for (OwnedOverlap& claim : claims) {
                if (!volume.claimedLater(claim.ownerRecord)) continue;
                claim.deleted = true;
                taken.push_back(claim.clusters);
                owners.push_back(claim);
            }
        }
        MergeExtents(taken);
        for (const ClusterExtent& part : taken)
            result.overwrittenBytes += FileBytesIn(run, part, volume.clusterSize, limit);
        if (volume.deviceBytes > 0) result.unreadableBytes += FileBytesPast(run, volume.deviceBytes, volume.clusterSize, limit);
    }

    if (withOwners) result.owners = std::move(owners);
    if (result.unreadableBytes > 0) {
        // Told from the geometry alone: no read is needed to know the image ends before them.
        result.verdict = Verdict::Unreadable;
        result.reason = {VerdictWhy::BytesPastDeviceEnd, result.unreadableBytes, result.storedBytes};
    } else if (result.overwrittenBytes == 0 && !haveBitmap) {
        result.verdict = Verdict::Unknown;
        result.reason = {.Why = VerdictWhy::NoBitmap, .Bitmap = volume.bitmapProblem};
    } else if (result.overwrittenBytes == 0) {
        result.verdict = Verdict::Intact;
    } else if (result.overwrittenBytes >= result.storedBytes) {
        result.verdict = Verdict::Overwritten;
    } else {
        result.verdict = Verdict::PartlyOverwritten;
    }
    return result;
}

} // namespace velmora
