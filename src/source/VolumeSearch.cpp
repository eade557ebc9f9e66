/*
 * Walks the given stretches of a device sector by sector, collects the sectors that decode as NTFS
 * boot sectors, then turns those finds into volumes. SearchVolumes clips and sorts the stretches,
 * reads them in blocks and passes each whole sector to DecodeHit. The finds then go to
 * HitResolver, which decides for each one whether it opens or closes its volume and pairs it with
 * its other copy. Both halves share the list of finds: the search must fill it in ascending
 * position, because the resolver looks partners up by binary search and marks them used in place.
 * Volumes are resolved however the search ended.
 */
#include "source/VolumeSearch.h"

#include "volume/BootSector.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

// Boot sectors are looked for at every multiple of the smallest sector size.
constexpr std::uint64_t Step = MinBytesPerSector;
constexpr std::string_view FileSignature = "FILE";

// The mask works only while Step is a power of two; with 512, 5000 becomes 4608.
constexpr std::uint64_t AlignDown(std::uint64_t value) { return value & ~(Step - 1); }

// One decoded boot sector, which may be either the first sector of a volume or its backup. Used is
// set once the hit has started a volume or been paired into one, so it cannot yield a second.
struct BootSectorHit {
    std::uint64_t Position = 0;
    VolumeGeometry Geometry;
    std::uint64_t Serial = 0;
    bool Used = false;
};

std::optional<BootSectorHit> DecodeHit(std::uint64_t position, std::span<const std::byte> sector)
{
    // The OEM id is tested first, so a sector without it never reaches the full decode.
    if (!HasNTFSOemId(sector)) return std::nullopt;
    BootSectorHit hit;
    hit.Position = position;
    if (!DecodeBootSector(sector, hit.Geometry)) return std::nullopt;
    hit.Serial = LittleEndianReader(sector).U64(BootSectorField::SerialNumber).value_or(0);
    return hit;
}

// The serial number is compared along with the layout, so two volumes of identical size and format
// settings are not taken for copies of each other.
bool Agree(const BootSectorHit& a, const BootSectorHit& b)
{
    const VolumeGeometry& x = a.Geometry;
    const VolumeGeometry& y = b.Geometry;
    return a.Serial == b.Serial && x.BytesPerSector == y.BytesPerSector && x.SectorsPerCluster == y.SectorsPerCluster &&
           x.TotalSectors == y.TotalSectors && x.MFTCluster == y.MFTCluster && x.MFTMirrorCluster == y.MFTMirrorCluster &&
           x.FileRecordBytes == y.FileRecordBytes;
}

// Near the top of the range the usual addition would wrap to a small number, so the result is then
// the highest multiple of Step instead. Otherwise 513 gives 1024, and 512 stays 512.
std::uint64_t AlignUp(std::uint64_t value)
{
    return value > UINT64_MAX - (Step - 1) ? AlignDown(UINT64_MAX) : AlignDown(value + Step - 1);
}

// The bytes a volume of this geometry spans before its backup boot sector.
std::uint64_t SpanBeforeBackup(const VolumeGeometry& geometry)
{
    return static_cast<std::uint64_t>(geometry.TotalSectors) * static_cast<std::uint64_t>(geometry.BytesPerSector);
}

// Keeps references to the device and the hits, so both must outlive it. Resolving changes the Used
// flags but never the number or order of hits, which keeps both the loop in Resolve and the binary
// search valid.
class HitResolver {
public:
    HitResolver(const VolumeDevice& device, std::uint64_t deviceBytes, std::vector<BootSectorHit>& hits)
        : device_(device), deviceBytes_(deviceBytes), hits_(hits) {}

    std::vector<FoundVolume> Resolve()
    {
        std::vector<FoundVolume> volumes;
        for (BootSectorHit& hit : hits_) {
            if (hit.Used) continue;
            // Marked before Place runs, so that a hit cannot be found as its own partner when its
            // span is zero.
            hit.Used = true;
            volumes.push_back(Place(hit));
        }
        std::sort(volumes.begin(), volumes.end(), [](const FoundVolume& a, const FoundVolume& b) {
            return a.StartByte != b.StartByte ? a.StartByte < b.StartByte : a.SizeBytes < b.SizeBytes;
        });
        return volumes;
    }

private:
    // Tries the hit as the first sector, then as the backup, and only then weighs it alone. With
    // 2047 sectors of 512 bytes the span is 1,048,064: a hit at 1,048,576 has its partner at
    // 2,096,640 if it comes first, or at 512 if it is the backup.
    FoundVolume Place(const BootSectorHit& hit)
    {
        const std::uint64_t span = SpanBeforeBackup(hit.Geometry);
        const bool backupFits = hit.Position <= UINT64_MAX - span;
        if (backupFits && TakePartner(hit, hit.Position + span)) return Volume(hit, hit.Position, VolumeFind::BootSectorAndBackup);
        const bool couldBeBackup = hit.Position >= span;
        if (couldBeBackup && TakePartner(hit, hit.Position - span))
            return Volume(hit, hit.Position - span, VolumeFind::BootSectorAndBackup);
        // A start at Position - span would lie before the device, so only the first reading is
        // left. From here on that subtraction cannot wrap.
        if (!couldBeBackup) return Volume(hit, hit.Position, VolumeFind::BootSectorOnly);

        // One copy alone: it starts its volume or ends it. The MFT where each reading puts
        // it tells them apart; failing that, a volume that would run past the device's end
        // is taken for one whose backup this is.
        const bool mftAsFirst = HoldsRecord(hit, hit.Position);
        const bool mftAsBackup = HoldsRecord(hit, hit.Position - span);
        if (mftAsBackup != mftAsFirst)
            return mftAsFirst ? Volume(hit, hit.Position, VolumeFind::BootSectorOnly)
                              : Volume(hit, hit.Position - span, VolumeFind::BackupOnly);
        // The comparison is strict because the backup sector begins at Position + span and so
        // needs that byte to be on the device.
        const bool fitsAsFirst = backupFits && hit.Position + span < deviceBytes_;
        return fitsAsFirst ? Volume(hit, hit.Position, VolumeFind::BootSectorOnly)
                           : Volume(hit, hit.Position - span, VolumeFind::BackupOnly);
    }

    static FoundVolume Volume(const BootSectorHit& hit, std::uint64_t start, VolumeFind how)
    {
        FoundVolume volume;
        volume.StartByte = start;
        // The span leaves out the backup's own sector, so one more is added: 2047 sectors of 512
        // bytes make a volume of 1,048,576.
        volume.SizeBytes = SpanBeforeBackup(hit.Geometry) + static_cast<std::uint64_t>(hit.Geometry.BytesPerSector);
        volume.HowFound = how;
        volume.Geometry = hit.Geometry;
        volume.SerialNumber = hit.Serial;
        return volume;
    }

    // Whether the other copy of `hit` lies at `position`: among the finds (then it is
    // used up), or, where the search did not reach, read there.
    bool TakePartner(const BootSectorHit& hit, std::uint64_t position)
    {
        const auto found = std::lower_bound(hits_.begin(), hits_.end(), position,
                                            [](const BootSectorHit& h, std::uint64_t at) { return h.Position < at; });
        if (found != hits_.end() && found->Position == position) {
            // A find at this position settles the question without a read: it is refused if it
            // already belongs to another volume or differs.
            if (found->Used || !Agree(hit, *found)) return false;
            found->Used = true;
            return true;
        }
        std::vector<std::byte> sector(static_cast<std::size_t>(Step));
        // The first test keeps the subtraction in the second from wrapping; together they ask for
        // a whole sector inside the device.
        if (position > deviceBytes_ || deviceBytes_ - position < Step || !device_.ReadAt(position, sector)) return false;
        const auto other = DecodeHit(position, sector);
        return other && Agree(hit, *other);
    }

    // Whether a file record lies where `hit` puts the MFT, or its mirror, for a volume at `start`.
    bool HoldsRecord(const BootSectorHit& hit, std::uint64_t start) const
    {
        const std::uint64_t clusterBytes = hit.Geometry.ClusterBytes();
        // Either location is enough, so a lost MFT start can still be made up for by its mirror. A
        // location that is off the device or unreadable is passed over rather than counted against
        // the reading.
        for (const std::int64_t cluster : {hit.Geometry.MFTCluster, hit.Geometry.MFTMirrorCluster}) {
            if (cluster <= 0) continue;
            const std::uint64_t offset = static_cast<std::uint64_t>(cluster) * clusterBytes;
            if (start > UINT64_MAX - offset || start + offset > deviceBytes_ || deviceBytes_ - (start + offset) < Step)
                continue;
            std::vector<std::byte> sector(static_cast<std::size_t>(Step));
            if (!device_.ReadAt(start + offset, sector)) continue;
            if (std::equal(FileSignature.begin(), FileSignature.end(), sector.begin(),
                           [](char c, std::byte b) { return static_cast<std::byte>(c) == b; }))
                return true;
        }
        return false;
    }

    const VolumeDevice& device_;
    std::uint64_t deviceBytes_;
    std::vector<BootSectorHit>& hits_;
};

} // namespace

VolumeSearchResult SearchVolumes(const VolumeDevice& device, std::uint64_t deviceBytes,
                                 std::span<const ByteStretch> stretches, const VolumeSearchControl& control)
{
    VolumeSearchResult result;
    std::vector<ByteStretch> order;
    for (const ByteStretch& stretch : stretches) {
        // Begin moves up to a sector boundary and End down to the device size, so [100, 5000)
        // becomes [512, 5000). A stretch left empty by this is dropped.
        const ByteStretch clipped{AlignUp(stretch.Begin), std::min(stretch.End, deviceBytes)};
        if (clipped.Begin < clipped.End) order.push_back(clipped);
    }
    std::sort(order.begin(), order.end(), [](const ByteStretch& a, const ByteStretch& b) { return a.Begin < b.Begin; });
    for (const ByteStretch& stretch : order) result.BytesToSearch += stretch.End - stretch.Begin;

    // Stays sorted by position and free of duplicates, because the stretches are sorted and the
    // position only moves forward.
    std::vector<BootSectorHit> hits;
    // A small search (a gap of a few MiB, a fuzz input) needs no full-size block.
    std::uint64_t longest = 0;
    for (const ByteStretch& stretch : order) longest = std::max(longest, stretch.End - stretch.Begin);
    // Block-sized steps keep the position on a sector boundary. A shorter buffer is as long as the
    // longest stretch, so one read then reaches the end of any of them.
    std::vector<std::byte> block(static_cast<std::size_t>(std::min<std::uint64_t>(VolumeSearchBlockBytes, longest)));
    const auto report = [&] {
        if (control.Progress) control.Progress(result.BytesSearched, result.BytesToSearch);
    };
    const auto endAt = [&](VolumeSearchEnd end, std::uint64_t at) {
        result.End = end;
        result.StoppedAt = at;
    };

    std::uint64_t searchedUpTo = 0; // stretches may overlap: no byte is searched twice
    for (const ByteStretch& stretch : order) {
        std::uint64_t position = std::max(stretch.Begin, AlignUp(searchedUpTo));
        // The total counts overlaps twice, so the part already covered is credited here. After [0,
        // 1024), the stretch [512, 2048) starts at 1024 with 512 bytes counted as done.
        if (position < stretch.End) result.BytesSearched += position - stretch.Begin;
        while (result.End == VolumeSearchEnd::Searched && position < stretch.End) {
            if (control.Stop && control.Stop()) {
                endAt(VolumeSearchEnd::Stopped, position);
                break;
            }
            const std::uint64_t data = device.NextDataAt(position);
            if (data > position) {
                // Data may begin inside a sector, so the jump goes back to that sector's start:
                // data at 5000 resumes at 4608. Skipped bytes count as searched.
                const std::uint64_t next = data >= stretch.End ? stretch.End : std::max(position, AlignDown(data));
                result.BytesSearched += next - position;
                position = next;
                if (position >= stretch.End) break;
            }
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), stretch.End - position));
            const DeviceRead read = device.ReadAt(position, std::span(block).first(length));
            // Runs before the read's outcome is checked, so whole sectors delivered ahead of a
            // failure are still examined.
            for (std::size_t at = 0; at + Step <= read.Bytes; at += Step) {
                auto hit = DecodeHit(position + at, std::span(block).subspan(at, Step));
                if (!hit) continue;
                // Reaching the limit does not end the search; the next find beyond it does, and
                // that one is not kept.
                if (hits.size() >= control.MaxFinds) {
                    endAt(VolumeSearchEnd::Capped, position + at);
                    result.BytesSearched += at;
                    break;
                }
                hits.push_back(*hit);
            }
            // Leaves before the read check below, which could otherwise replace Capped with a read
            // failure.
            if (result.End != VolumeSearchEnd::Searched) break;
            if (!read) {
                endAt(read.Stop == DeviceReadStop::EndOfDevice ? VolumeSearchEnd::DeviceEnded : VolumeSearchEnd::ReadFailed,
                      position + read.Bytes);
                result.BytesSearched += read.Bytes;
                break;
            }
            position += length;
            result.BytesSearched += length;
            report();
        }
        searchedUpTo = std::max(searchedUpTo, position);
        if (result.End != VolumeSearchEnd::Searched) break;
    }
    // Covers the ways out of the loop that skip the report there, such as a hole reaching to the
    // stretch's end.
    report();

    result.Volumes = HitResolver(device, deviceBytes, hits).Resolve();
    return result;
}

} // namespace velmora
