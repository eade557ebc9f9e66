#include "scan/RecordFingerprints.h"

#include <xxhash.h>

namespace velmora {

std::uint64_t RecordFingerprint(std::span<const std::byte> record) { return XXH3_64bits(record.data(), record.size()); }

} // namespace velmora
