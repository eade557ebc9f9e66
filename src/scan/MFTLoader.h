#pragma once

#include "scan/ScanHost.h"
#include "scan/ScanState.h"

namespace velmora {

// Readies the MFT's extents (already in state.MFT.MFTExtents) for the scan's read: memory
// is flushed first through `host`, and MFTLoadSize set to what the scan reads. Nothing of
// the MFT is kept in memory, so only a damaged record 0 naming more than its volume holds,
// or the state's MFTLoadBudget, cuts it (at its end). An MFT read from its own device
// (MFT.RecordSource) is as long as MFTLoadSize says, cut by the same budget. Returns false
// when a Stop came during the flush.
bool PrepareMFTLoad(ScanState& state, ScanProgressHost& host, ScanEnvironment& environment, Progress& progress);

// Notes bytes [begin, end) of the MFT, read from the volume's bytes from `volumeByte` on,
// as not read: every record they touch is unreadable.
void NoteUnreadMFTBytes(MFTLayout& mft, std::uint64_t begin, std::uint64_t end, std::uint64_t volumeByte,
                        UnreadableWhy why);

} // namespace velmora
