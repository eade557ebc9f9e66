/*
 * Reads MFT records again by number once the scan has passed them. A number is checked against the
 * loaded range and the unreadable records, turned into a byte offset, and mapped through the MFT's
 * extents to volume sectors, unless the MFT has a device of its own. The seen-record path puts a
 * mutex-guarded cache in the scan state before that read, and the record sources wrap the same
 * reads as callbacks for the stream decoder.
 */
#include "scan/LoadedRecords.h"

#include "volume/SectorReader.h"

#include <algorithm>
#include <map>
#include <memory>

namespace velmora {

bool IsLoadedRecord(const MFTLayout& mft, std::uint64_t number)
{
    // A negative size becomes 0 here, as the cast would otherwise make it huge. The division drops
    // a partial record at the end: 10,500 loaded bytes of 1024-byte records give numbers 0 to 9.
    const auto size = static_cast<std::uint64_t>(std::max(mft.MFTRecordSize, 0));
    return size != 0 && number < mft.LoadedBytes() / size;
}

std::optional<std::uint64_t> LoadedRecordNumber(const MFTLayout& mft, std::int64_t recordOffset)
{
    const std::int64_t size = mft.MFTRecordSize;
    // An offset inside a record names none: with 1024-byte records, 2048 gives record 2 and 2050
    // gives nothing.
    if (size <= 0 || recordOffset < 0 || recordOffset % size != 0) return std::nullopt;
    const auto number = static_cast<std::uint64_t>(recordOffset / size);
    if (!IsLoadedRecord(mft, number)) return std::nullopt;
    return number;
}

SectorRead ReadMFTBytes(const Volume& volume, const MFTLayout& mft, std::uint64_t mftOffset, std::span<std::byte> bytes)
{
    // Zeroed first, so a stretch that no read reaches does not keep the caller's old bytes.
    std::fill(bytes.begin(), bytes.end(), std::byte{0});
    if (mft.RecordSource) {
        const DeviceRead read = mft.RecordSource->ReadAt(mftOffset, bytes);
        if (read) return {};
        // The position reported is where the read stopped: 512 bytes into a read from 4096 gives
        // 4608.
        return {read.Stop == DeviceReadStop::EndOfDevice ? SectorReadProblem::PastDeviceEnd : SectorReadProblem::DeviceFailed,
                mftOffset + read.Bytes};
    }
    const std::uint64_t clusterBytes = volume.Geometry.ClusterBytes();
    if (clusterBytes == 0) return {SectorReadProblem::BeyondVolume, 0};
    const auto sectorBytes = static_cast<std::uint64_t>(volume.Geometry.BytesPerSector);
    std::size_t done = 0;
    for (const MFTPiece& piece : MFTPiecesOf(mft.MFTExtents, clusterBytes, mftOffset, bytes.size())) {
        // The device is read in whole sectors, so a piece that starts or ends inside one is
        // refused rather than rounded.
        if (sectorBytes == 0 || piece.VolumeByte % sectorBytes != 0 || piece.Length % sectorBytes != 0)
            return {SectorReadProblem::BeyondVolume, piece.VolumeByte};
        if (SectorRead read = ReadSectors(volume, piece.VolumeByte / sectorBytes, bytes.subspan(done, piece.Length)); !read)
            return read;
        done += piece.Length;
    }
    // The extents ended before the range did. What was read stays in the buffer, but the read
    // counts as failed.
    if (done < bytes.size()) return {SectorReadProblem::BeyondVolume, 0};
    return {};
}

RecordRead ReadLoadedRecord(const ScanState& state, std::uint64_t number, std::vector<std::byte>& bytes)
{
    const MFTLayout& mft = state.MFT;
    const auto size = static_cast<std::size_t>(std::max(mft.MFTRecordSize, 0));
    bytes.assign(size, std::byte{0});
    RecordRead result;
    if (!IsLoadedRecord(mft, number)) {
        result.Problem = RecordReadProblem::NotLoaded;
        return result;
    }
    if (mft.Unreadable.Contains(static_cast<std::int64_t>(number))) {
        result.Problem = RecordReadProblem::Unreadable;
        return result;
    }
    // The product cannot overflow: the check above keeps it below the loaded byte count.
    if (SectorRead read = ReadMFTBytes(state.ScannedVolume, mft, number * size, bytes); !read) {
        // Sectors before the failing one may already be filled in; they are wiped so that half a
        // record is not taken for a whole one.
        std::fill(bytes.begin(), bytes.end(), std::byte{0});
        result.Problem = RecordReadProblem::Unreadable;
        result.Read = read;
    }
    return result;
}

RecordRead ReadSeenRecord(const ScanState& state, std::uint64_t number, std::vector<std::byte>& bytes)
{
    SeenRecordCache& seen = *state.SeenRecords;
    {
        std::lock_guard lock(seen.Mutex);
        if (const auto found = seen.Records.find(number); found != seen.Records.end()) {
            bytes = found->second.second;
            return found->second.first;
        }
    }
    // Read without the lock, so lookups of other records need not wait for the disk. Two threads
    // may therefore read the same record at once.
    const RecordRead read = ReadLoadedRecord(state, number, bytes);
    std::lock_guard lock(seen.Mutex);
    // Bounded: a volume whose every file overlaps another reads them again past this.
    if (seen.Records.size() >= SeenRecordCache::MostRecords) seen.Records.clear();
    // An entry another thread added meanwhile is left as it is. Failed reads are stored too, so
    // they are not tried again while the entry lasts.
    seen.Records.emplace(number, std::pair{read, bytes});
    return read;
}

RecordSource LoadedRecordSource(const ScanState& state)
{
    RecordSource source = VolumeRecordSource(state.ScannedVolume);
    // The decoder holds on to a record it asked for while it reads it: each is kept for
    // as long as the source lives.
    auto kept = std::make_shared<std::map<std::uint64_t, std::vector<std::byte>>>();
    source.RecordAt = [&state, kept](std::uint64_t number) -> std::span<const std::byte> {
        // Map nodes do not move, so spans handed out earlier stay valid as records are added. A
        // failed read leaves an empty entry, which later calls return without reading again.
        // Copies of the source share this map, and it has no lock.
        auto [at, added] = kept->try_emplace(number);
        if (added && !ReadLoadedRecord(state, number, at->second)) at->second.clear();
        return at->second;
    };
    return source;
}

RecordSource VolumeRecordSource(const Volume& volume)
{
    const VolumeGeometry& geometry = volume.Geometry;
    RecordSource source;
    source.ClusterBytes = static_cast<std::int64_t>(geometry.BytesPerSector) * geometry.SectorsPerCluster;
    source.ReadClusters = [&volume](std::int64_t lcn, std::span<std::byte> bytes) {
        const std::int64_t sector = ClusterToSector(volume.Geometry, lcn);
        // A negative sector is refused before the cast could turn it into a huge one.
        return sector >= 0 && static_cast<bool>(ReadSectors(volume, static_cast<std::uint64_t>(sector), bytes));
    };
    return source;
}

} // namespace velmora
