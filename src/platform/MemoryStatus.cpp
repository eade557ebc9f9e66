/*
 * Reads the available memory from the kernel's meminfo text, and falls back to sysconf's page
 * counts when that text gives no figure.
 */
#include "platform/MemoryStatus.h"

#include "text/TextFileReader.h"

#include <sstream>
#include <unistd.h>

namespace velmora {

std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo)
{
    for (const std::string_view line : SplitLines(meminfo)) {
        if (!line.starts_with("MemAvailable:")) continue;
        std::istringstream fields{std::string(line.substr(13))};
        std::uint64_t kib = 0;
        // The line counts in units of 1024 bytes: 2048 gives 2097152.
        if (fields >> kib) return kib * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t AvailablePhysicalMemory()
{
    if (auto available = ParseMemAvailable(ReadWholeTextFile("/proc/meminfo").value_or(std::string()))) return *available;
    // Kernels without MemAvailable: free pages are the nearest figure.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 when it can't tell, which the cast would turn into a huge size.
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

} // namespace velmora
