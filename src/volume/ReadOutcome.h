#pragma once

#include <cstdint>

namespace velmora {

// What a step that reads or decodes disk bytes ran into, and where. `Problem` is the
// reason's None value on success; `At` is the byte offset it concerns (on the volume
// for a read, inside the structure for a decode).
template <typename Reason>
struct ReadOutcome {
    Reason Problem{};
    std::uint64_t At = 0;

    explicit operator bool() const { return Problem == Reason{}; }
};

enum class SectorReadProblem : std::uint8_t {
    None,
    NoDevice,
    NoGeometry,      // no sector size to read in
    BeyondVolume,    // the first sector lies past TotalSectors
    NotWholeSectors, // the buffer is not a whole number of sectors
    DeviceFailed,    // the device could not read the range; `At` is the first byte not read
    PastDeviceEnd,   // the device or image ends inside the range; `At` is where it ends
};
using SectorRead = ReadOutcome<SectorReadProblem>;

enum class BootSectorProblem : std::uint8_t {
    None,
    Unreadable,             // no read size from 512 to 4096 bytes succeeded
    NotNTFS,                // no "NTFS    " at byte 3
    BadSectorSize,          // bytes per sector not a power of two from 512 to 4096
    BadSectorsPerCluster,   // not a power of two (0 would map every cluster to sector 0)
    ClusterTooLarge,        // clusters beyond the 2 MiB NTFS formats
    NoSectors,              // a volume of no sectors
    VolumeTooLarge,         // a byte offset inside the volume would not fit 63 bits
    NoMFTCluster,           // the MFT at cluster 0, over the boot sector
    MFTOutsideVolume,       // the MFT's first cluster at or past the volume's last
    MFTMirrorOutsideVolume, // $MFTMirr's first cluster at or past the volume's last
    BadFileRecordSize,      // clusters per file record giving no size NTFS uses
    BadIndexRecordSize,     // clusters per index record giving no size NTFS uses
};
using BootSectorRead = ReadOutcome<BootSectorProblem>;

enum class FixupProblem : std::uint8_t {
    None,
    HeaderOutsideRecord,  // the record is too short for the array's offset and count
    ArrayOutsideRecord,   // the array reaches past the record
    StridesPastRecord,    // the array restores strides the record does not have
    ArrayOverStrideEnd,   // the array lies over a stride end it restores
};
using FixupOutcome = ReadOutcome<FixupProblem>;

enum class RunListProblem : std::uint8_t {
    None,              // the end marker
    SparseRun,         // a run without an offset (or without a length) ends the decoding
    FieldTooWide,      // a length or offset field of more than 8 bytes
    PastRecord,        // the list reaches past the record without an end marker
    NoLength,          // a run of no clusters (or a negative count)
    ClusterOutOfRange, // the run would start below cluster 0 or past 2^63
};
using RunListOutcome = ReadOutcome<RunListProblem>;

} // namespace velmora
