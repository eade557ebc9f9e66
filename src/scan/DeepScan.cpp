/*
 * Harvests records from a byte range, groups the finds into file systems, and picks the likeliest
 * of those by known geometry, then record count.
 */
#include "scan/DeepScan.h"

#include <utility>

namespace velmora {

DeepSearch SearchForFileSystems(std::shared_ptr<const VolumeDevice> device, std::uint64_t start, std::uint64_t length,
                                const HarvestProgress& progress)
{
    DeepSearch search;
    search.Harvest = HarvestRecords(std::move(device), start, length, progress);
    search.FileSystems = FindFileSystems(search.Harvest.Finds);
    // The end asked for, even when a Stop ended the harvest sooner.
    for (FoundFileSystem& found : search.FileSystems) found.SearchedEnd = start + length;
    return search;
}

std::optional<std::size_t> LikeliestFileSystem(const std::vector<FoundFileSystem>& found)
{
    std::optional<std::size_t> best;
    const auto better = [](const FoundFileSystem& a, const FoundFileSystem& b) {
        const bool aPlaced = a.Source != GeometrySource::Unknown, bPlaced = b.Source != GeometrySource::Unknown;
        // Known geometry outranks any count: 10 records with it beat 5000 without.
        if (aPlaced != bPlaced) return aPlaced;
        return a.RecordsFound > b.RecordsFound;
    };
    // Equal candidates keep the earlier index, as better is strict.
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!best || better(found[i], found[*best])) best = i;
    return best;
}

} // namespace velmora
