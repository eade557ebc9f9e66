#pragma once

#include <cstdint>
#include <functional>

namespace velmora {

// Reserves `blocks` anonymous blocks of 1 MiB without touching them, releases them again
// and returns freed heap memory to the system. Harmless and quick: it gives the MFT load
// that follows a trimmed heap to start from. `pump` runs once per block in each loop.
void MemoryFlush(std::int32_t blocks, const std::function<void()>& pump);

} // namespace velmora
