#pragma once

#include "scan/FileSystemSearch.h"
#include "scan/FoundFileSystemScan.h"
#include "scan/RecordHarvest.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// What the deep scan's read of a whole volume or disk found: the records and clues
// (with the stretches it could not read), and the file systems they make up.
struct DeepSearch {
    RecordHarvest Harvest;
    std::vector<FoundFileSystem> FileSystems;
};

// Reads bytes [start, start + length) of `device` for FILE records (HarvestRecords) and
// groups what it found into file systems (FindFileSystems). A Stop through `progress`
// keeps what was found up to there: the file systems of the bytes read.
DeepSearch SearchForFileSystems(std::shared_ptr<const VolumeDevice> device, std::uint64_t start, std::uint64_t length,
                                const HarvestProgress& progress = {});

// The file system a user most likely wants from a search: the one with the most records
// whose geometry is known (their data can come back), else the one with the most records.
// Nothing when none was found.
std::optional<std::size_t> LikeliestFileSystem(const std::vector<FoundFileSystem>& found);

} // namespace velmora
