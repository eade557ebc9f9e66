/*
 * Turns a fixture's manifest into inputs for tests that work on an MFT without searching the image
 * for it. The raw copy and the found-file-system description both walk the manifest's extents in
 * listed order, so that order decides which record number each byte belongs to. The copy comes
 * back in memory, and a test that needs it as a file writes it out in a separate step.
 */
#pragma once

#include "FixtureManifest.h"
#include "platform/FileVolumeDevice.h"
#include "scan/FoundFileSystem.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::test {

// The fixture's MFT as a forensic tool extracts it: its bytes copied through its extents,
// record n at byte n * the record size.
inline std::vector<std::byte> BareMFTOf(const FixtureManifest& fixture)
{
    const FileVolumeDevice image(fixture.ImagePath());
    const std::int64_t clusterBytes = fixture.bytesPerSector * fixture.sectorsPerCluster;
    std::vector<std::byte> mft;
    for (const DataRun& extent : fixture.mftExtents) {
        const std::size_t at = mft.size();
        // Growing first and then taking the span matters, since the resize may move the buffer;
        // the span from `at` on is exactly this extent's length.
        mft.resize(at + static_cast<std::size_t>(extent.Count * clusterBytes));
        // The LCN counts from byte 0 of the image, so the image must begin with the volume itself.
        if (!image.ReadAt(static_cast<std::uint64_t>(extent.LCN * clusterBytes), std::span(mft).subspan(at)))
            throw std::runtime_error("cannot read the MFT of " + fixture.volume);
    }
    return mft;
}

inline void WriteBytes(const std::string& path, std::span<const std::byte> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream failed, so this one check covers them too.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// What a search of the fixture's image would find of its file system: its boot sector's
// geometry and one fragment per MFT extent, from record `firstRecord` on.
inline FoundFileSystem FoundFromManifest(const FixtureManifest& fixture, std::uint64_t firstRecord = 0)
{
    FoundFileSystem found;
    found.Geometry.BytesPerSector = static_cast<std::int32_t>(fixture.bytesPerSector);
    found.Geometry.SectorsPerCluster = static_cast<std::int32_t>(fixture.sectorsPerCluster);
    found.Geometry.TotalSectors = fixture.totalSectors;
    found.Geometry.MFTCluster = fixture.mftCluster;
    found.Geometry.FileRecordBytes = static_cast<std::int32_t>(fixture.mftRecordSize);
    found.Source = GeometrySource::BootSector;
    found.MFTExtents = fixture.mftExtents;
    const auto clusterBytes = static_cast<std::uint64_t>(fixture.bytesPerSector * fixture.sectorsPerCluster);
    const auto recordSize = static_cast<std::uint64_t>(fixture.mftRecordSize);
    std::uint64_t record = 0;
    for (const DataRun& extent : fixture.mftExtents) {
        const std::uint64_t records = static_cast<std::uint64_t>(extent.Count) * clusterBytes / recordSize;
        // With firstRecord 100 and extents of 64 and 200 records, the first skips all 64 and adds
        // no fragment; the second skips 36 and starts at record 100 with 164 records.
        const std::uint64_t skip = firstRecord > record ? std::min(firstRecord - record, records) : 0;
        if (records > skip)
            found.Fragments.push_back(
                {record + skip, records - skip, static_cast<std::uint64_t>(extent.LCN) * clusterBytes + skip * recordSize});
        // Advances by the whole extent, skipped records included, to keep numbering tied to the
        // MFT's start.
        record += records;
    }
    for (const MFTFragment& fragment : found.Fragments) found.RecordsFound += fragment.RecordCount;
    return found;
}

} // namespace velmora::test
