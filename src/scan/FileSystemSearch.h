#pragma once

#include "scan/FoundFileSystem.h"
#include "scan/HarvestParse.h"

#include <vector>

namespace velmora {

// The file systems the records of a harvest belong to, in the order of their first
// fragment on the device. Records of one size whose position and number put record 0 at
// one byte lie in one stretch of one MFT; a boot sector that agrees with a stretch gives
// its geometry, else the clues its records hold are weighed (InferGeometry). Stretches of
// one geometry that claim no record twice, and stretches the MFT's own runs place, are one
// file system; a stretch of records 0-3 where its $MFTMirr lies is its mirror. Nothing
// else is joined: an old file system under a newer one stays its own.
std::vector<FoundFileSystem> FindFileSystems(const HarvestFinds& finds);

} // namespace velmora
