#include "scan/RecordFingerprints.h"

#ifdef VELMORA_RECORD_HASH_AVX2
#include "scan/RecordHashAvx2.h"
#endif

#include <xxhash.h>

namespace velmora {

#ifdef VELMORA_RECORD_HASH_AVX2
namespace {

// The library's own build keeps to SSE2; where the processor has AVX2 the same hash
// runs compiled for it, about twice as fast on a record of 1 KiB. Both give the same value.
const bool hasAvx2 = __builtin_cpu_supports("avx2");

} // namespace
#endif

std::uint64_t RecordFingerprint(std::span<const std::byte> record)
{
#ifdef VELMORA_RECORD_HASH_AVX2
    if (hasAvx2) return RecordHashAvx2(record.data(), record.size());
#endif
    return XXH3_64bits(record.data(), record.size());
}

} // namespace velmora
