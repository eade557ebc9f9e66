#include "platform/MemoryStatus.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace velmora {

std::optional<std::uint64_t> ParseMemAvailable(const std::string& meminfo)
{
    std::istringstream lines(meminfo);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        std::istringstream fields(line.substr(13));
        std::uint64_t kib = 0;
        if (fields >> kib) return kib * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t AvailablePhysicalMemory()
{
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    text << in.rdbuf();
    if (auto available = ParseMemAvailable(text.str())) return *available;
    // Kernels without MemAvailable: free pages are the nearest figure.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

} // namespace velmora
