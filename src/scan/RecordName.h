#pragma once

#include "scan/ScanState.h"

#include <cstdint>
#include <string>

namespace velmora {

// The name a loaded record holds in its own $FILE_NAME (its long name, else its DOS
// name); empty when it holds none there or is damaged. Names the live files that own a
// deleted file's clusters.
std::u16string RecordName(const ScanState& state, std::uint64_t record);

} // namespace velmora
