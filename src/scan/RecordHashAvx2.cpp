// Compiled with -mavx2 (see CMakeLists.txt). Everything here has internal linkage but the
// one function, so no AVX2 code can stand in for a function that other files share.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "scan/RecordHashAvx2.h"

namespace velmora {

std::uint64_t RecordHashAvx2(const void* bytes, std::size_t size) { return XXH3_64bits(bytes, size); }

} // namespace velmora
