#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/DeletedRecord.h"
#include "scan/FileTime.h"
#include "scan/ListedLayouts.h"
#include "scan/MFTStream.h"
#include "volume/StreamLayout.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// A record the folder walk can go through: one whose attributes read and that holds a
// folder, in use or not, whatever its signature says (what its attributes still say of
// the folder is worth more than a lost folder).
struct FolderRecord {
    std::uint64_t Number = 0;
    std::uint16_t Sequence = 0; // the header's, as loaded
    bool InUse = false;
    // Where its name is: read (Name), in an extension record its attribute list names (to
    // be looked up when a walk comes by, from the record kept in Fixed), or not to be had.
    enum class NameFrom : std::uint8_t { Record, List, Nowhere };
    NameFrom NameAt = NameFrom::Record;
    FileNameFields Name;
    std::vector<std::byte> Fixed; // only while NameAt is List: the record, fixups applied where they hold
};

// A listed kind of file whose base record lacks its name or data: the look beyond it
// waits until every block is read.
struct ExtendedFile {
    DeletedRecord Found;
    std::vector<std::byte> Loaded; // the record as loaded
};

// A file's base record (deleted, or existing when the scan lists those), as the scan's
// per-record work found it: what a DeletedRecord holds, in 64 bytes and its name in the
// block's arena, for there may be millions of them until the last block is read.
struct DeletedFile {
    static constexpr std::uint32_t NotExtended = 0xFFFFFFFF;
    std::uint64_t Number = 0;
    std::uint64_t ParentRecord = 0;
    std::int64_t Size = 0;
    std::uint64_t Fingerprint = 0;
    std::uint64_t Created = 0; // PackDateTime's, when HasCreated
    std::uint32_t NameBegin = 0;
    std::uint32_t NameLength = 0;
    std::uint32_t Extended = NotExtended; // its ExtendedFile in the block, if any
    std::uint16_t ParentSequence = 0;
    DeletedRecord::Outcome Result = DeletedRecord::Outcome::Unlisted;
    DeletedRecord::LeftOut Why = DeletedRecord::LeftOut::None;
    bool NameRead : 1 = false;
    bool NameKept : 1 = false;
    bool DataFound : 1 = false;
    bool SizeRead : 1 = false;
    bool HasResident : 1 = false;
    bool Resident : 1 = false;
    bool HasCreated : 1 = false;
    bool HasLayout : 1 = false; // the block's Layouts holds its stream
    bool Existing : 1 = false;  // its record is in use
};
static_assert(sizeof(DeletedFile) <= 64);

// What one block of the MFT says, from its records alone.
struct BlockSummary {
    ClusterOwnership InUse;   // clusters of the records in use
    ClusterOwnership Deleted; // clusters the deleted records held
    std::vector<FolderRecord> Folders;
    std::vector<DeletedFile> Files;    // every base record of a listed kind that is no folder, in record order
    std::vector<char16_t> Names;       // the files' names, one after another
    std::vector<ExtendedFile> Extended;
    // The listed files' streams, when the record alone gave them (their verdicts are
    // judged from these).
    ListedLayouts Layouts;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> FreedExtensions; // (base reference, extension record)
    std::vector<std::pair<std::u16string, std::uint64_t>> LiveFolderNames; // (LiveFolders key, folder record)
    std::int32_t Damaged = 0;
    bool Stopped = false;
};

// A local time in 64 bits, and back: years to milliseconds, as FILETIMEs give them.
std::uint64_t PackDateTime(const LocalDateTime& time);
LocalDateTime UnpackDateTime(std::uint64_t packed);

// The compact form of what InspectDeletedRecord found, its name appended to `names`.
DeletedFile PackDeletedFile(std::uint64_t number, const DeletedRecord& found, std::vector<char16_t>& names);

// The DeletedRecord a DeletedFile stands for, its name taken from `names`.
DeletedRecord UnpackDeletedFile(const DeletedFile& file, const std::vector<char16_t>& names);

// The scratch space of one parser thread.
struct BlockParser {
    std::vector<std::byte> Scratch;
    std::vector<std::byte> FolderScratch;
    LocalTimeConverter Times;
};

// Reads every record of `block` that could be read; the files are those of the kinds
// `listing` names. `stop`, once raised, ends the work (Stopped is then set).
BlockSummary ParseMFTBlock(const MFTBlock& block, std::size_t recordSize, std::uint64_t volumeClusters,
                           const std::atomic<bool>& stop, BlockParser& parser,
                           ListedFiles listing = ListedFiles::Deleted);

} // namespace velmora
