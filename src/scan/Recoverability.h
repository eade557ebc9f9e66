#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/VerdictReason.h"
#include "volume/DataRuns.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

enum class Verdict : std::uint8_t {
    Intact,             // nothing on the volume claims the file's clusters now
    PartlyOverwritten,  // some of them were given to other data
    Overwritten,        // all of them were
    ContentMismatch,    // they look free, but the first bytes are not of the name's type
    Damaged,            // clusters past the volume's end, or a run list that broke off
    Unreadable,         // clusters past the end of the image or disk, or whose read failed
    Unknown,            // the facts could not be read; `Reason` says which
};
// Unknown stays last: tables of one entry per verdict are this long.
inline constexpr std::size_t VerdictCount = static_cast<std::size_t>(Verdict::Unknown) + 1;

struct FileLayout {
    bool Resident = false;
    std::uint64_t Size = 0;        // bytes of data
    bool Compressed = false;       // clusters hold compressed units: count them whole
    std::span<const DataRun> Runs; // non-resident data, in file order from cluster 0
    bool RunsComplete = true;      // false when the run list broke off or a piece is missing
    // An existing file's record number: $Bitmap and the in-use runs under this number show
    // its own clusters taken, which they are by the file itself; only another record's
    // claim counts against it.
    std::optional<std::uint64_t> ExistingRecord;
};

struct VolumeFacts {
    std::uint64_t ClusterSize = 0;
    std::uint64_t ClusterCount = 0;
    const VolumeBitmap* Bitmap = nullptr;        // empty or null: $Bitmap could not be read
    const ClusterOwnership* Ownership = nullptr; // the runs of the records in use
    BitmapFault BitmapProblem;                   // why there is no bitmap, when there is none
    // Bytes of the volume the image or disk really holds; 0: not known. An image cut short
    // holds fewer than the volume's clusters.
    std::uint64_t DeviceBytes = 0;
    // Clusters more than one deleted record claims, and which of those records took them
    // after the judged file: those hold the other file's data, though $Bitmap shows them free.
    const ClusterOwnership* DeletedClaims = nullptr;
    std::function<bool(std::uint64_t record)> ClaimedLater;
};

struct Recoverability {
    velmora::Verdict Verdict = velmora::Verdict::Unknown;
    std::uint64_t StoredBytes = 0;      // the file's bytes that lie in clusters (holes excluded)
    std::uint64_t OverwrittenBytes = 0; // of those, the bytes in clusters in use now
    std::uint64_t UnreadableBytes = 0;  // of those, the bytes past the end of the image or disk
    VerdictReason Reason;               // for Unknown, Damaged, Unreadable and ContentMismatch
    std::vector<OwnedOverlap> Owners;   // records holding the file's clusters, when asked
    bool Encrypted = false;             // EFS: the clusters hold ciphertext, so a restore writes nothing

    // The overwritten share in per cent, rounded up so that any loss shows, but never
    // to 100 while a byte is left: 4,096 of 4,097 bytes are 99%, one of a million 1%.
    unsigned OverwrittenPercent() const;
};

// Which files a verdict filter keeps: intact ones, or every one that still holds some of
// its data (the window's filter and `velmora-cli scan --only`).
enum class VerdictFilter : std::uint8_t { Intact, Recoverable };
bool Keeps(VerdictFilter filter, Verdict verdict);

// Works out how much of a deleted file's data is still where its record says (of an
// existing one: whether another record claims its clusters too). With
// `withOwners`, the overlaps with in-use records and with deleted records written later
// are listed too (for a tooltip or the JSON).
Recoverability JudgeRecoverability(const FileLayout& file, const VolumeFacts& volume, bool withOwners = false);

} // namespace velmora
