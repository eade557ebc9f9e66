#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/DeletedRecord.h"
#include "scan/FileTime.h"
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

// A deleted file's base record, as the scan's per-record work found it.
struct DeletedFile {
    std::uint64_t Number = 0;
    DeletedRecord Found;
    // Only when Found.NeedsExtensions: the record as loaded, for the look beyond it.
    std::vector<std::byte> Loaded;
    // A listed file's unnamed data stream, when the record alone gave it (the verdict is
    // judged from it); its resident bytes are left out.
    std::optional<LayoutResult> Layout;
};

// What one block of the MFT says, from its records alone.
struct BlockSummary {
    ClusterOwnership InUse;   // clusters of the records in use
    ClusterOwnership Deleted; // clusters the deleted records held
    std::vector<FolderRecord> Folders;
    std::vector<DeletedFile> Files;    // every deleted base record that is no folder, in record order
    std::vector<std::pair<std::uint64_t, std::uint64_t>> FreedExtensions; // (base reference, extension record)
    std::vector<std::pair<std::u16string, std::uint64_t>> LiveFolderNames; // (LiveFolders key, folder record)
    std::int32_t Damaged = 0;
    bool Stopped = false;
};

// The scratch space of one parser thread.
struct BlockParser {
    std::vector<std::byte> Scratch;
    std::vector<std::byte> FolderScratch;
    std::vector<std::byte> OwnerScratch;
    LocalTimeConverter Times;
};

// Reads every record of `block` that could be read. `stop`, once raised, ends the work
// (Stopped is then set).
BlockSummary ParseMFTBlock(const MFTBlock& block, std::size_t recordSize, std::uint64_t volumeClusters,
                           const std::atomic<bool>& stop, BlockParser& parser);

} // namespace velmora
