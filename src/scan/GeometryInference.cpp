/*
 * Finds a volume's start and cluster size by a vote among clues. InferGeometry turns each clue
 * into a start for every doubling of the cluster size, sorts the starts so that equal ones are
 * neighbours, and lets MostNamed count them. The best count over all sizes wins, unless it is tied
 * or below two.
 */
#include "scan/GeometryInference.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// The start named most often among `starts` (sorted), how often, and whether another
// start is named as often.
struct Vote {
    std::uint64_t Start = 0;
    std::uint32_t Count = 0;
    bool Tied = false;
};

Vote MostNamed(const std::vector<std::uint64_t>& starts)
{
    Vote vote;
    for (std::size_t i = 0; i < starts.size();) {
        std::size_t j = i;
        while (j < starts.size() && starts[j] == starts[i]) ++j;
        const auto count = static_cast<std::uint32_t>(j - i);
        // Starts 5, 5, 9, 9 give start 5, count 2, tied; a longer run later clears the tie.
        if (count > vote.Count) vote = {starts[i], count, false};
        else if (count == vote.Count) vote.Tied = true;
        i = j;
    }
    return vote;
}

} // namespace

InferredGeometry InferGeometry(std::span<const ClusterClue> given)
{
    std::vector<ClusterClue> clues(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(std::min(given.size(), MaxWeighedClues)));
    std::sort(clues.begin(), clues.end());
    // A clue given twice must not count as two that agree.
    clues.erase(std::unique(clues.begin(), clues.end()), clues.end());
    std::erase_if(clues, [](const ClusterClue& clue) { return clue.LCN < 0; });

    InferredGeometry best;
    best.Clues = static_cast<std::uint32_t>(clues.size());
    bool tied = false;
    std::vector<std::uint64_t> starts;
    starts.reserve(clues.size());
    // Clues LCN 10 at byte 1089536 and LCN 20 at 1130496 both give start 1048576 at size 4096, but
    // 1084416 and 1120256 at 512.
    for (std::uint64_t size = SmallestInferredCluster; size <= LargestInferredCluster; size *= 2) {
        starts.clear();
        for (const ClusterClue& clue : clues) {
            const auto lcn = static_cast<std::uint64_t>(clue.LCN);
            // A start before the device's first byte is no start.
            if (lcn <= clue.DiskByte / size) starts.push_back(clue.DiskByte - lcn * size);
        }
        std::sort(starts.begin(), starts.end());
        const Vote vote = MostNamed(starts);
        if (vote.Count > best.AgreeingClues) {
            best.VolumeStart = vote.Start;
            best.ClusterBytes = size;
            best.AgreeingClues = vote.Count;
            tied = vote.Tied;
        } else if (vote.Count == best.AgreeingClues) {
            tied = true;
        }
    }
    best.Found = best.AgreeingClues >= 2 && !tied;
    // The clue counts stay set, so a caller can still see how close the vote came.
    if (!best.Found) {
        best.VolumeStart = 0;
        best.ClusterBytes = 0;
    }
    return best;
}

} // namespace velmora
