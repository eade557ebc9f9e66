#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace velmora::cli {

// `velmora-cli info SOURCE [--partition N]`: the designator, the boot-sector geometry, the MFT record
// size and the MFT's extents. Returns the process exit code.
int RunInfo(const std::string& sourcePath, std::optional<int> partition, std::ostream& out, std::ostream& err);

} // namespace velmora::cli
