#pragma once

#include "scan/ScanHost.h"
#include "scan/ScanState.h"

namespace velmora {

// MFT clusters read per request.
inline constexpr std::int32_t MFTChunkClusters = 128;

// Loads the MFT's extents (already in state.MFT.MFTExtents) into MFTBuffer within the
// memory budget, in requests of 128 clusters plus one tail per extent, each into its
// final place. An MFT that does not fit (in the budget, or in what the system grants)
// is cut at its end. A request that fails is read again around the failure, a sector
// at a time; whatever still could not be read is zeros, and its records go into
// MFT.Unreadable. Memory is flushed first through `host`; the steps and the gauge go
// through `progress`. Returns false when a Stop ended the load.
bool LoadMFT(ScanState& state, ScanProgressHost& host, ScanEnvironment& environment, Progress& progress);

// Notes bytes [begin, end) of MFTBuffer, read from the volume's bytes from `volumeByte`
// on, as not read: every record they touch is unreadable.
void NoteUnreadMFTBytes(MFTLayout& mft, std::uint64_t begin, std::uint64_t end, std::uint64_t volumeByte,
                        UnreadableWhy why);

// Notes the records of pages of MFTBuffer that were mapped from an image and lost since
// (the image cut or failing while it was read): they read as zeros now.
void NoteLostMFTPages(MFTLayout& mft, const VolumeGeometry& geometry);

} // namespace velmora
