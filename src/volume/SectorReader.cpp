#include "volume/SectorReader.h"

#include <algorithm>

namespace velmora {

std::int64_t ClusterToSector(const VolumeGeometry& geometry, std::int64_t cluster)
{
    // Wrapping multiplication: a damaged run list must not make this undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(cluster) *
                                     static_cast<std::uint64_t>(geometry.SectorsPerCluster));
}

std::uint64_t SectorByteOffset(std::uint64_t sector, std::int32_t bytesPerSector)
{
    return sector * static_cast<std::uint64_t>(bytesPerSector);
}

SectorRead ReadSectors(const Volume& volume, std::uint64_t sector, std::span<std::byte> buffer)
{
    // The device zeroes what it did not read; a read refused before reaching the device
    // zeroes the whole buffer, so the buffer is written once on the fast path.
    const std::int32_t bytesPerSector = volume.Geometry.BytesPerSector;
    SectorRead outcome;
    if (bytesPerSector <= 0) {
        outcome.Problem = SectorReadProblem::NoGeometry;
    } else {
        outcome.At = SectorByteOffset(sector, bytesPerSector);
        if (!volume.Device)
            outcome.Problem = SectorReadProblem::NoDevice;
        else if (volume.Geometry.TotalSectors < 0 || sector > static_cast<std::uint64_t>(volume.Geometry.TotalSectors))
            outcome.Problem = SectorReadProblem::BeyondVolume;
        else if (buffer.size() % static_cast<std::size_t>(bytesPerSector) != 0)
            outcome.Problem = SectorReadProblem::NotWholeSectors;
        else if (!buffer.empty()) {
            const DeviceRead read = volume.Device->ReadAt(outcome.At, buffer);
            if (!read) {
                outcome.Problem = read.Stop == DeviceReadStop::EndOfDevice ? SectorReadProblem::PastDeviceEnd
                                                                          : SectorReadProblem::DeviceFailed;
                outcome.At += read.Bytes;
            }
            return outcome;
        }
    }
    if (!outcome) std::fill(buffer.begin(), buffer.end(), std::byte{0});
    return outcome;
}
} // namespace velmora
