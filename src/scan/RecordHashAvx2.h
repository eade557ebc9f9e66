#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// XXH3-64 of `size` bytes, compiled for AVX2: call it only where the processor has AVX2.
std::uint64_t RecordHashAvx2(const void* bytes, std::size_t size);

} // namespace velmora
