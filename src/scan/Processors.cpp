/*
 * Counts the processors in the calling thread's affinity mask; if that fails, takes the hardware's
 * count, or 1 when that is unknown.
 */
#include "scan/Processors.h"

#include <sched.h>
#include <thread>

namespace velmora {

std::size_t UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
    const unsigned online = std::thread::hardware_concurrency();
    return online > 0 ? online : 1;
}

} // namespace velmora
