#pragma once

#include "scan/ScanHost.h"
#include "scan/ScanState.h"

#include <cstdint>
#include <string_view>

namespace velmora {

// A file whose folder chain cannot be followed goes under the drive in "Folder 1",
// "Folder 2", ..., one for each parent reference, numbered as the scan meets them.
inline constexpr std::u16string_view LostFolderPrefix = u"Folder ";
// Longest path NTFS can hold; a parent chain longer than this loops or is damaged.
inline constexpr std::size_t MaxPathLength = 32767;

// The deleted files the scan found but does not list, by reason.
struct LeftOutCounts {
    std::int32_t Temporary = 0;  // ".tmp" in the name
    std::int32_t Empty = 0;      // no data
    std::int32_t SystemName = 0; // a name starting with "$", or none
    std::int32_t NeverUsed = 0;  // no name in any of its records: it never held a file
    std::int32_t Total() const { return Temporary + Empty + SystemName + NeverUsed; }
};

struct ScanCounts {
    std::int32_t DeletedCount = 0; // the listed files: the lines of the results
    std::int32_t ExistingCount = 0; // of those, the files that exist (when the scan lists them)
    std::int32_t LostFolderCount = 0;
    LeftOutCounts LeftOut;
    // Deleted records whose fixups or attribute chain could not be read: not listed.
    std::int32_t DamagedCount = 0;
    // Loaded records that could not be read from the volume (MFT.Unreadable): never scanned.
    std::int64_t UnreadableCount = 0;
};

// Reads the MFT (the first MFTLoadSize bytes of its extents) and stores every deleted
// file (or existing one, or both, as state.Listing says), with its rebuilt folder path,
// in state.Results, and marks the existing ones in state.Existing; each new folder goes into the
// host's tree. Notes the clusters the records own, the in-use folders and the records that
// could not be read, which are skipped. Should memory run out, the scan ends there and the
// MFT counts as cut at that record. Returns the counts reached, also when a Stop ended the
// walk early.
ScanCounts ScanDeletedRecords(ScanState& state, ScanEnvironment& environment, Progress& progress);

} // namespace velmora
