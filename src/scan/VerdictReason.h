#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

// Why the scanned volume's $Bitmap could not be used to judge the files.
enum class BitmapProblem : std::uint8_t {
    None,
    RecordDamaged, // record 6 was not loaded, fails its fixups, or its attribute list is broken
    NoData,        // record 6 has no data stream
    Short,         // its data covers fewer clusters than the volume has (At: the clusters covered)
    Unreadable,    // a read of its clusters failed (At: the byte offset on the volume)
};

struct BitmapFault {
    BitmapProblem Problem = BitmapProblem::None;
    std::uint64_t At = 0;
    std::uint64_t VolumeClusters = 0; // for Short: the clusters the volume has

    explicit operator bool() const { return Problem != BitmapProblem::None; }
    bool operator==(const BitmapFault&) const = default;
};

// Why a file's verdict is what it is where the verdict alone does not say: the window and
// the command-line tool word it (language/VerdictMessages.h).
enum class VerdictWhy : std::uint8_t {
    None,
    RecordNotLoaded,           // the file's record is not in the loaded MFT
    RecordChanged,             // the file's record changed since the scan
    NoData,                    // the file has no data
    ExtensionReused,           // an extension record of the file belongs to another file now
    RecordDamaged,             // the file's record is damaged
    RunListShort,              // the run list ends before the end of the data
    ClustersPastVolume,        // clusters past the volume's end
    BytesPastDeviceEnd,        // Bytes of its Of bytes lie past the end of the image or disk
    NoBitmap,                  // $Bitmap could not be used: Bitmap says why
    FirstClusterPastDeviceEnd, // the first cluster lies past the end of the image or disk (At, when known)
    FirstClusterUnreadable,    // the first cluster could not be read (At, when known)
    FirstBytesOfType,          // the first bytes are of MimeType, not of the type the name says
    NoRecord,                  // the results line holds no record
    NoVolume,                  // only the MFT was scanned: there is no volume to read the data from
    GeometryUnknown,           // the records were found, but not where the volume's clusters lie
};

struct VerdictReason {
    VerdictWhy Why = VerdictWhy::None;
    std::uint64_t Bytes = 0;
    std::uint64_t Of = 0;
    std::optional<std::uint64_t> At{}; // the volume byte where a read failed
    BitmapFault Bitmap{};
    std::string MimeType{}; // libmagic's name for what the first bytes are

    explicit operator bool() const { return Why != VerdictWhy::None; }
    bool operator==(const VerdictReason&) const = default;
};

} // namespace velmora
