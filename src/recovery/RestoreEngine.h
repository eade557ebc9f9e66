#pragma once

#include "recovery/RestoreHost.h"
#include "recovery/StreamWriter.h"
#include "scan/Recoverability.h"
#include "scan/ScanState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One file to restore: the listed folder (such as C:\Users\) and the file's name in it,
// the position of its row in the file list (from 0; it names the file when its own name
// cannot be used), and where it goes: directly into the restore folder when SubFolders is
// empty, else into those folders below it, one component each (for C:\Users\Public\ that
// is {"Users", "Public"}; for a lost folder {"Folder 1"}). RestoreItemList makes them.
struct RestoreItem {
    std::u16string Folder;
    std::u16string Name;
    std::int64_t RowPosition = 0;
    std::vector<std::u16string> SubFolders;
    // The record the row stands for (FileRow::RecordOffset): of several versions of one
    // name it picks the right one. 0: the first line of Name.
    std::int64_t RecordOffset = 0;
};

// What became of one item. Exact and Partial were written; every other outcome leaves
// no file behind.
enum class ItemOutcome {
    Exact,            // every byte as the scan saw the file
    Partial,          // written, with stretches of zeros (the report's Zeros say where and why)
    ChangedSinceScan, // the record's bytes differ from what the scan read: scan again
    ExtensionReused,  // an extension record of the file now belongs to another one
    Encrypted,        // EFS-encrypted: its clusters hold ciphertext only Windows can open
    NoEntry,          // no line, an empty value, no "#", an offset not a number or 0
    NoName,           // neither its own name nor its substitute could be created
    Unreadable,       // its record does not lie in the loaded MFT, or is damaged
    NoData,           // no data stream, or a non-resident one without a size or runs
    Stopped,          // a Stop came before or while it was written
    WriteFailed,      // creating, writing or closing its output failed (Error tells why)
    NotReached,       // the restore ended before it
    NoVolume,         // its data lies in clusters, and the scan had no volume (or no geometry) to read them from
};

struct ItemReport {
    ItemOutcome Outcome = ItemOutcome::NotReached;
    std::string Path;             // the output, relative to the restore folder
    std::int64_t Size = 0;        // bytes written
    std::string Sha256;           // of what was written, with RestoreOptions::Hash
    std::vector<ZeroRange> Zeros; // for Partial
    int Error = 0;                // errno of a failed create, write or close
    // Named streams written beside the file as "name.ext:stream" (with Streams).
    std::vector<std::string> Streams;
    // For a written file: whether its clusters still held it at the scan (with the
    // content check of its first bytes), and the share that was overwritten before.
    Verdict Judgement = Verdict::Unknown;
    unsigned OverwrittenPercent = 0;
    // Why it is Unknown, Damaged, Unreadable or ContentMismatch; for ContentMismatch, the
    // MIME type libmagic gave the first bytes, empty where plain text settled it unasked.
    VerdictReason JudgementReason;
};

// What ended a restore early.
enum class RestoreFailure : std::uint8_t {
    None,
    FolderNotOpened, // the restore folder could not be opened
    CannotCreate,    // the folder took no new file (Path: the file's name)
    WritingFailed,   // a write or close of an output failed (Path: the output below the folder)
};

struct RestoreProblem {
    RestoreFailure Failure = RestoreFailure::None;
    std::string Path{}; // UTF-8
    int Error = 0;      // errno

    explicit operator bool() const { return Failure != RestoreFailure::None; }
};

struct RestoreOptions {
    bool Hash = false;    // take the SHA-256 of every output
    bool Streams = false; // write named streams beside their file
};

struct RestoreResult {
    std::int32_t Restored = 0; // exact
    std::int32_t Partial = 0;
    std::int32_t NotRestored = 0; // neither exact nor partial, not reached ones included
    // The restore ended early because nothing more could be written: the restore folder
    // could not be opened, a write or close failed, or the folder took no new file for
    // want of space. Problem says which.
    bool WriteFailed = false;
    bool Stopped = false;
    RestoreProblem Problem;
    // Written files whose verdict is Unknown, for want of a $Bitmap the scan could use
    // (UnjudgedBecause says why, as the first of them was told): whether another file
    // took their clusters before the scan cannot be told. Their bytes are what the
    // clusters held at the scan.
    std::int32_t Unjudged = 0;
    VerdictReason UnjudgedBecause;
    std::vector<ItemReport> Reports; // one per item, in order

    std::vector<ItemOutcome> Outcomes() const;
};

// Restores `items` in order into `restoreFolder`, which must exist. Shared by the window
// and the command-line tool.
//
// A listed file is restored from its record as the scan saw it: a record whose bytes
// differ from the scan's fingerprint is not restored (ChangedSinceScan). Its data is
// read as NTFS defines it (see WriteStream), following the attribute list into the
// extension records. Restored files take their modification and access times from
// $STANDARD_INFORMATION.
//
// ScanActive is raised for the restore and lowered at its end; a Stop lowers it from
// the host's PumpEvents, and every item after that is passed over. Before each item
// the gauge shows (items handled) x 100 / (items) when that differs from what it
// shows; the caller shows 100 at the end.
//
// An item's output is named after its key (UTF-8); an existing file is never replaced:
// the output becomes "name (2).ext", "name (3).ext", ... A name that cannot be used ("/"
// or NUL in it, ".", "..", empty) or cannot be created is replaced by
// "Restored file <RowPosition><extension>"; a folder component likewise by a new
// "Restored folder <depth>", "Restored folder <depth> (2)", ..., one for each such
// folder, which keeps it for the whole restore. Nothing is written through a symbolic
// link or outside `restoreFolder`. An output that is not finished (a Stop, a failed
// write) is removed.
RestoreResult RestoreFiles(ScanState& state, RestoreHost& host, const std::string& restoreFolder,
                           const std::vector<RestoreItem>& items, const RestoreOptions& options = {});

} // namespace velmora
