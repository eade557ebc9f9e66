#pragma once

#include "volume/DataRuns.h"
#include "volume/VolumeGeometry.h"

#include <cstdint>
#include <vector>

namespace velmora {

// A stretch of an MFT found on a disk by its records alone: records FirstRecord to
// FirstRecord + RecordCount - 1 lie one after another from DiskByte of the searched device.
struct MFTFragment {
    std::uint64_t FirstRecord = 0;
    std::uint64_t RecordCount = 0;
    std::uint64_t DiskByte = 0;

    bool operator==(const MFTFragment&) const = default;
};

// Where a file system's geometry came from, most certain first.
enum class GeometrySource : std::uint8_t {
    BootSector,       // its boot sector, where it starts
    BackupBootSector, // the copy NTFS keeps in the volume's last sector
    Inferred,         // from what its records say of where their data lies
    Unknown,          // nothing ties its records to clusters: names and folders only, no data
};

// One NTFS file system the search of a disk (or of one volume) found from its FILE records:
// where it starts, its geometry and where its MFT's records lie. Two file systems are
// never merged: an old one under a re-partitioned disk or a quick format stays its own.
struct FoundFileSystem {
    std::uint64_t VolumeStart = 0; // byte of the searched device where cluster 0 lies
    VolumeGeometry Geometry;       // BytesPerSector, SectorsPerCluster, TotalSectors, FileRecordBytes at least
    GeometrySource Source = GeometrySource::Unknown;
    // For an inferred geometry: how many of the clues (a folder's index block where its
    // record says, $MFTMirr where $MFT says, ...) agree with it, out of how many were tried.
    std::uint32_t AgreeingClues = 0;
    std::uint32_t Clues = 0;
    // The MFT's extents in clusters, as its record 0 (or its copy in $MFTMirr) names them;
    // empty when neither was found.
    std::vector<DataRun> MFTExtents;
    // Where its records were found, by record number, none overlapping.
    std::vector<MFTFragment> Fragments;
    std::uint64_t RecordsFound = 0;
    std::uint64_t InUseRecords = 0; // of RecordsFound, those whose header says in use
    // One past the last byte of the searched device that was searched (0: not known): a
    // volume that runs past it is held only in part, and its files' clusters past it are
    // not on the device.
    std::uint64_t SearchedEnd = 0;
};

} // namespace velmora
