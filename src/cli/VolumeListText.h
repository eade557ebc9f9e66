#pragma once

#include "source/Source.h"

#include <string>

namespace velmora::cli {

// The volumes of a source, one TAB-separated line each after a heading line: partition
// number, start and size in bytes, partition type, file system, label, partition name.
std::string VolumeListText(const Source& source);

// The same as one JSON object, with the source's format, size, table and its problems.
std::string VolumeListJson(const Source& source);

} // namespace velmora::cli
