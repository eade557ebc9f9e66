#pragma once

#include "scan/UnreadableRecords.h"
#include "volume/DataRuns.h"
#include "volume/Volume.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace velmora {

// A stretch of the MFT's bytes that lies in one extent.
struct MFTPiece {
    std::uint64_t MFTOffset = 0;    // where it lies in the MFT
    std::uint64_t ExtentOffset = 0; // how far into its extent
    std::uint64_t VolumeByte = 0;   // where it lies on the volume
    std::size_t Length = 0;
};

// The pieces of the MFT's bytes [offset, offset + length), in order, found through its
// extents; they cover less than asked where the extents end first.
inline std::vector<MFTPiece> MFTPiecesOf(const std::vector<DataRun>& extents, std::uint64_t clusterBytes,
                                         std::uint64_t offset, std::size_t length)
{
    std::vector<MFTPiece> pieces;
    std::uint64_t extentStart = 0;
    std::size_t done = 0;
    for (const DataRun& extent : extents) {
        if (done == length) break;
        const std::uint64_t extentEnd =
            extentStart + static_cast<std::uint64_t>(std::max<std::int64_t>(extent.Count, 0)) * clusterBytes;
        const std::uint64_t at = offset + done;
        if (at >= extentStart && at < extentEnd) {
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(extentEnd - at, length - done));
            pieces.push_back({at, at - extentStart, static_cast<std::uint64_t>(extent.LCN) * clusterBytes + (at - extentStart), piece});
            done += piece;
        }
        extentStart = extentEnd;
    }
    return pieces;
}

// The Master File Table the scan read and where it lies on the volume. Record n lies at
// byte n * MFTRecordSize of the MFT, found through MFTExtents, or of RecordSource when that
// is set; the scan reads the MFT as it goes and keeps none of it but record 0. A cut MFT
// loses its end, never a piece in between.
struct MFTLayout {
    // Record 0 as located, raw: $MFT's own record, which names the extents.
    std::vector<std::byte> RecordZero;
    std::int32_t MFTRecordSize = 0;
    // 64-bit, so an MFT of 2 GiB or more is cut by the memory budget like any other.
    std::int64_t MFTLoadSize = 0;
    // What record 0's extents hold; more than MFTLoadSize when the MFT did not fit in memory
    // and its end was cut.
    std::int64_t MFTWholeSize = 0;
    std::vector<DataRun> MFTExtents; // start cluster and length, in the MFT's own order; no holes
    // A device whose bytes are the MFT itself (an extracted $MFT, the records a search of a
    // disk found), read instead of the volume through MFTExtents; MFTLoadSize is then
    // what its owner says it holds. Null: the MFT is read from the volume.
    std::shared_ptr<const VolumeDevice> RecordSource;
    // The records the scan could not read from the volume: never scanned.
    UnreadableRecords Unreadable;

    std::int32_t MFTExtentCount() const { return static_cast<std::int32_t>(MFTExtents.size()); }
    // The bytes of the MFT the scan read.
    std::uint64_t LoadedBytes() const { return static_cast<std::uint64_t>(std::max<std::int64_t>(MFTLoadSize, 0)); }
    bool WasCut() const { return MFTWholeSize > MFTLoadSize; }
    // Whole records in `bytes` of the MFT.
    std::int64_t RecordsIn(std::int64_t bytes) const { return MFTRecordSize > 0 ? bytes / MFTRecordSize : 0; }
};

// The sector size the MFT's own device is read in when the volume gives none.
inline constexpr std::int32_t RecordSourceSectorBytes = 512;

// RecordSource as a volume of its own with one extent from its byte 0, so that the MFT's
// reads go through the same sector reads and retries as those from the scanned volume.
// Its end is the device's: a short one is read as an image cut short.
struct RecordSourceRead {
    Volume Source;
    std::vector<DataRun> Extents;
};

inline RecordSourceRead RecordSourceReadOf(const MFTLayout& mft, const VolumeGeometry& volume)
{
    RecordSourceRead read;
    read.Source.Device = mft.RecordSource;
    VolumeGeometry& geometry = read.Source.Geometry;
    geometry.BytesPerSector = volume.BytesPerSector > 0 ? volume.BytesPerSector : RecordSourceSectorBytes;
    // The volume's clusters where it has them, so a failed block is read again in the
    // same pieces as from the volume.
    geometry.SectorsPerCluster = std::max<std::int32_t>(
        volume.BytesPerSector > 0 && volume.SectorsPerCluster > 0 ? volume.SectorsPerCluster : 8, 1);
    geometry.TotalSectors = std::numeric_limits<std::int64_t>::max() / geometry.BytesPerSector;
    const std::uint64_t clusterBytes = geometry.ClusterBytes();
    read.Extents = {{0, static_cast<std::int64_t>((mft.LoadedBytes() + clusterBytes - 1) / clusterBytes)}};
    return read;
}

} // namespace velmora
