#include "scan/MFTLocator.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordDecoder.h"
#include "volume/SectorReader.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <vector>

namespace velmora {

VolumeCheck LocateMFT(Volume& volume, MFTLayout& layout, DecodedRecord& currentFile)
{
    if (!volume.Device || !volume.Device->Exists()) return VolumeCheck::DriveNotFound;
    if (!ReadBootSector(volume)) return VolumeCheck::BootSectorUnreadable;

    const VolumeGeometry& geometry = volume.Geometry;
    const auto bytesPerSector = static_cast<std::size_t>(geometry.BytesPerSector);
    const auto firstSector = static_cast<std::uint32_t>(ClusterToSector(geometry, geometry.MFTCluster));

    layout.MFTBuffer.assign(bytesPerSector, std::byte{0});
    if (!ReadSectors(volume, firstSector, layout.MFTBuffer)) return VolumeCheck::MFTUnreadable;

    // The record size follows from the update sequence, one entry per 512-byte stride,
    // so a volume with 4096-byte sectors gets its 4 KiB records right.
    const std::size_t updateSequenceCount = *LittleEndianReader(layout.MFTBuffer).U16(0x06);
    const std::size_t recordSize = RecordSizeFromUpdateSequence(updateSequenceCount);
    if (recordSize == 0 || recordSize > static_cast<std::size_t>(MaxMFTRecordSize))
        return VolumeCheck::MFTUnreadable;
    layout.MFTRecordSize = static_cast<std::int32_t>(recordSize);

    // Read all of record 0, not just its first sector: the MFT's run list may reach past
    // it. Should the longer read fail, the first sector is used and the rest stays zero.
    const std::size_t wholeSectors = (recordSize + bytesPerSector - 1) / bytesPerSector * bytesPerSector;
    if (wholeSectors > bytesPerSector) {
        ByteBuffer record(wholeSectors);
        if (ReadSectors(volume, firstSector, record)) layout.MFTBuffer = std::move(record);
    }
    layout.MFTBuffer.resize(recordSize, std::byte{0});

    DecodeMFTRecord(layout.MFTBuffer, 0, layout.MFTRecordSize, currentFile);
    if (currentFile.ClusterList.Empty()) return VolumeCheck::MFTUnreadable;
    layout.MFTExtents = currentFile.ClusterList.Runs();
    return VolumeCheck::Passed;
}

} // namespace velmora
