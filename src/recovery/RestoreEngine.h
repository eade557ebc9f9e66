#pragma once

#include "recovery/RestoreHost.h"
#include "scan/ScanState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One file to restore: its line of the results (section and key), the position of its
// row in the file list (from 0; it names the file when its own name cannot be used),
// and where it goes: directly into the restore folder when SubFolders is empty, else
// into those folders below it, one component each (for C:\Users\Public\ that is
// {"Users", "Public"}; for a lost folder {"Folder 1"}).
struct RestoreItem {
    std::u16string Section;
    std::u16string Key;
    std::int64_t RowPosition = 0;
    std::vector<std::u16string> SubFolders;
};

// What became of one item.
enum class ItemOutcome {
    Restored,    // written and counted, also when a Stop cut its runs short
    NoEntry,     // passed over: no line, an empty value, no "#", an offset not a number or 0
    NoName,      // passed over: neither its own name nor its substitute could be created
    Unreadable,  // its record does not lie in the loaded MFT: the output stays empty
    NoData,      // non-resident without a size or without runs: the output stays empty
    Stopped,     // passed over after a Stop
    WriteFailed, // writing or closing its output failed, which ended the restore
    NotReached,  // the restore ended before it
};

struct RestoreResult {
    std::int32_t Restored = 0;
    // The restore ended early because nothing more could be written: the restore folder
    // could not be opened, a write or close failed, or the folder took no new file for
    // want of space. Problem says which.
    bool WriteFailed = false;
    bool Stopped = false;
    std::string Problem;
    std::vector<ItemOutcome> Outcomes; // one per item, in order
};

// Restores `items` in order into `restoreFolder`, which must exist. Shared by the window
// and the command-line tool.
//
// ScanActive is raised for the restore and lowered at its end; a Stop lowers it from
// the host's PumpEvents, and every item after that is passed over. Before each item
// the gauge shows (items handled) x 100 / (items) when that differs from what it
// shows; the caller shows 100 at the end.
//
// An item's output is named after its key (UTF-8). A name that cannot be used ("/" or
// NUL in it, ".", "..", empty) or cannot be created is replaced by
// "Restored file <RowPosition><extension>"; a folder component likewise by
// "Restored folder <depth>". Nothing is written through a symbolic link or outside
// `restoreFolder`: a link already at an output name is left alone and the substitute
// name is used. Restoring again replaces the earlier output. The record is decoded
// after its output is created, so an unreadable record leaves an empty file behind.
// See WriteFileData for how the data is read.
RestoreResult RestoreFiles(ScanState& state, RestoreHost& host, const std::string& restoreFolder,
                           const std::vector<RestoreItem>& items);

} // namespace velmora
