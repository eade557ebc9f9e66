#pragma once

#include <cstddef>

namespace velmora {

// The processors this process may run on (its affinity, as taskset sets it), at least 1.
std::size_t UsableProcessors();

} // namespace velmora
