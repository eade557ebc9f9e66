#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// One thing a file system's records say of where its clusters lie: cluster LCN of the
// volume was found at DiskByte of the searched device (a folder's index block, $MFTMirr's
// copies, the MFT's first records).
struct ClusterClue {
    std::int64_t LCN = 0;
    std::uint64_t DiskByte = 0;
    auto operator<=>(const ClusterClue&) const = default;
};

// The cluster sizes tried: the sector NTFS reads in up to the largest cluster it formats.
inline constexpr std::uint64_t SmallestInferredCluster = 512;
inline constexpr std::uint64_t LargestInferredCluster = std::uint64_t{2} << 20;
// Clues weighed at most; more say nothing new and would only cost time.
inline constexpr std::size_t MaxWeighedClues = std::size_t{1} << 16;

struct InferredGeometry {
    bool Found = false;
    std::uint64_t VolumeStart = 0;  // device byte of cluster 0
    std::uint64_t ClusterBytes = 0;
    std::uint32_t AgreeingClues = 0; // clues that put cluster 0 at VolumeStart
    std::uint32_t Clues = 0;         // distinct clues weighed
};

// The cluster size and volume start that make the most clues agree: for each size, every
// clue names a start (DiskByte - LCN * size), and the size whose most named start is named
// most often wins. Nothing is found unless at least two clues agree and no other size or
// start is as well supported: one clue fits every cluster size.
InferredGeometry InferGeometry(std::span<const ClusterClue> clues);

} // namespace velmora
