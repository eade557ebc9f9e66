#pragma once

#include "volume/DataRuns.h"
#include "volume/VolumeGeometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// One FILE record found on a disk, as little of it as the search for file systems needs.
struct HarvestedRecord {
    static constexpr std::uint16_t InUse = 0x1;
    static constexpr std::uint16_t Folder = 0x2;

    std::uint64_t DiskByte = 0;
    std::uint64_t BaseReference = 0;  // 0 in a base record
    std::uint64_t FurthestCluster = 0; // one past the last cluster its runs name; 0 for none
    std::uint32_t Number = 0;         // the record's own number field
    std::uint32_t RecordBytes = 0;
    std::uint16_t Sequence = 0;
    std::uint16_t Flags = 0;

    bool IsInUse() const { return (Flags & InUse) != 0; }
    bool IsFolder() const { return (Flags & Folder) != 0; }
    bool operator==(const HarvestedRecord&) const = default;
};
static_assert(sizeof(HarvestedRecord) <= 64);

// A sector that decodes as an NTFS boot sector: the volume's first sector, or its backup in
// the volume's last.
struct BootSectorClue {
    std::uint64_t DiskByte = 0;
    VolumeGeometry Geometry;
};

// Record 0 ($MFT), 1 ($MFTMirr) or 6 ($Bitmap), from the MFT or a copy of it: the runs of
// its unnamed data from VCN 0 and the data's size in bytes.
struct SystemRecordClue {
    std::uint64_t DiskByte = 0;
    std::uint32_t Number = 0;
    std::uint32_t RecordBytes = 0;
    std::uint64_t DataBytes = 0;
    std::vector<DataRun> Runs;
};

// A folder's $INDEX_ALLOCATION as its record names it: VCN 0 lies at cluster LCN.
struct FolderIndexClue {
    std::uint64_t DiskByte = 0; // of the folder's record
    std::uint32_t Folder = 0;
    std::uint32_t RecordBytes = 0;
    std::int64_t LCN = 0;
};

// An index block found on the disk: its VCN field and the folder its first entry's name
// says holds it.
struct IndexBlockClue {
    std::uint64_t DiskByte = 0;
    std::uint64_t VCN = 0;
    std::uint64_t Folder = 0;
};

// What one stretch of disk bytes holds.
struct HarvestFinds {
    std::vector<HarvestedRecord> Records;
    std::vector<BootSectorClue> BootSectors;
    std::vector<SystemRecordClue> SystemRecords;
    std::vector<FolderIndexClue> FolderIndexes;
    std::vector<IndexBlockClue> IndexBlocks;
};

// The size of the FILE record at the start of `bytes` when it is one: its signature, a
// record size NTFS uses (512 bytes to 64 KiB, a power of two), an update sequence of one
// entry per 512 bytes that every stride end matches, a header of NTFS 3.1 with its record
// number, the first attribute and the bytes in use inside it. 0 otherwise, and when the
// record would reach past `bytes`.
std::size_t FileRecordBytesAt(std::span<const std::byte> bytes);
// The same for an index block ("INDX").
std::size_t IndexBlockBytesAt(std::span<const std::byte> bytes);

// Keeps the runs of a system record up to this many: a fragmented $MFT names more in
// records of its own, and garbage must not make the clues large.
inline constexpr std::size_t MaxRunsPerClue = 512;

// Looks at every 512-byte position of `window` (whose first byte is disk byte
// `windowByte`, a multiple of 512) and adds to `finds` what lies there: FILE records, index
// blocks and boot sectors. One that does not fit the window is not seen; neither is one
// that lies wholly in its first `seenBefore` bytes, which the window before this one held.
class HarvestParser {
public:
    void Parse(std::span<const std::byte> window, std::uint64_t windowByte, std::size_t seenBefore,
               HarvestFinds& finds);

private:
    void TakeRecord(std::span<const std::byte> record, std::uint64_t diskByte, HarvestFinds& finds);
    void TakeIndexBlock(std::span<const std::byte> block, std::uint64_t diskByte, HarvestFinds& finds);

    std::vector<std::byte> scratch_;
    DecodedRuns runs_;
};

} // namespace velmora
