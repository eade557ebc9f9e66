#include "recovery/FileData.h"

#include "recovery/OutputFolder.h"
#include "volume/SectorReader.h"

#include <algorithm>
#include <span>

namespace velmora {

namespace {

DataWritten WriteResident(const DecodedRecord& file, int out)
{
    const auto length = std::min(static_cast<std::size_t>(std::max(file.ResidentLength, 0)), file.ResidentBuf.size());
    return WriteAll(out, std::span(file.ResidentBuf).first(length)) ? DataWritten::Written : DataWritten::WriteFailed;
}

} // namespace

DataWritten WriteFileData(ScanState& state, RestoreHost& host, int out, ByteBuffer& buffer)
{
    const DecodedRecord& file = state.CurrentFile;
    if (file.Resident) return WriteResident(file, out);
    if (file.FSize <= 0 || file.ClusterList.Empty()) return DataWritten::NoData;

    const Volume& volume = state.ScannedVolume;
    const VolumeGeometry& geometry = volume.Geometry;
    if (geometry.BytesPerSector <= 0 || geometry.SectorsPerCluster <= 0) return DataWritten::Written;
    const auto sectorBytes = static_cast<std::uint64_t>(geometry.BytesPerSector);
    const std::uint64_t clusterBytes = sectorBytes * static_cast<std::uint64_t>(geometry.SectorsPerCluster);
    const std::uint64_t pieceLimit = RestorePieceBytes / sectorBytes * sectorBytes;

    // No file holds more than the sectors the volume has (0 to TotalSectors): a damaged
    // record claiming more would otherwise pour out zeros until the disk is full.
    const std::uint64_t volumeBytes =
        geometry.TotalSectors < 0 ? 0 : (static_cast<std::uint64_t>(geometry.TotalSectors) + 1) * sectorBytes;
    std::uint64_t remaining = std::min(static_cast<std::uint64_t>(file.FSize), volumeBytes);
    for (const ClusterRun& run : file.ClusterList.Runs()) {
        host.PumpEvents();
        if (!state.ScanActive) break;
        if (run.Count <= 0) continue;
        const std::uint64_t runBytes = clusterBytes * static_cast<std::uint64_t>(run.Count);
        const auto firstSector = static_cast<std::uint64_t>(ClusterToSector(geometry, run.LCN));
        for (std::uint64_t done = 0; done < runBytes && remaining > 0;) {
            if (done > 0) {
                host.PumpEvents();
                if (!state.ScanActive) return DataWritten::Written;
            }
            const std::uint64_t piece = std::min(pieceLimit, runBytes - done);
            const std::uint64_t wanted = std::min(piece, remaining);
            // Whole sectors, never past the piece: the last piece of a file reads no more
            // than the sectors that hold its end.
            const std::uint64_t readBytes = (wanted + sectorBytes - 1) / sectorBytes * sectorBytes;
            if (buffer.size() < readBytes) buffer.resize(static_cast<std::size_t>(readBytes));
            const std::span<std::byte> bytes(buffer.data(), static_cast<std::size_t>(readBytes));
            // A failed read leaves the buffer zeroed.
            ReadSectors(volume, static_cast<std::uint32_t>(firstSector + done / sectorBytes), bytes);
            if (!WriteAll(out, bytes.first(static_cast<std::size_t>(wanted)))) return DataWritten::WriteFailed;
            done += piece;
            remaining -= wanted;
        }
        if (remaining == 0) break;
    }
    return DataWritten::Written;
}

} // namespace velmora
