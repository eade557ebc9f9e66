#pragma once

#include "source/ContainerProblem.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Follows the section chain of each segment file of an E01 image (in order: .E01, .E02,
// ...) to its closing section. libewf opens a segment file cut short and reads what was
// cut off as zeros, or refuses it with a reason that does not say so. Returns the reason
// when a section reaches past its file's end, or when the last segment file names one
// after it; nothing when the chain closes or is not one this check understands (libewf
// judges those itself).
std::optional<ContainerProblem> FindEwfSegmentCut(const std::vector<std::string>& segmentPaths);

} // namespace velmora
