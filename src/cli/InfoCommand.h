#pragma once

#include <iosfwd>
#include <string>

namespace velmora::cli {

// `velmora-cli info VOLUME`: the designator, the boot-sector geometry, the MFT record
// size and the MFT's extents. Returns the process exit code.
int RunInfo(const std::string& volumePath, std::ostream& out, std::ostream& err);

} // namespace velmora::cli
