#include "cli/CliScanHost.h"

#include "platform/MemoryStatus.h"

#include <malloc.h>

namespace velmora::cli {

void CliScanHost::SetGauge(int percent)
{
    if (!showProgress_) return;
    std::fprintf(stderr, "\rScanning... %3d%%", percent);
    std::fflush(stderr);
}

void CliScanHost::HideGauge()
{
    if (!showProgress_) return;
    std::fprintf(stderr, "\r                  \r");
    std::fflush(stderr);
}

std::string CliScanHost::FormatDateTime(const LocalDateTime& local)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.Year, local.Month, local.Day, local.Hour,
                  local.Minute, local.Second);
    return text;
}

std::uint64_t CliScanHost::AvailablePhysicalMemory() { return velmora::AvailablePhysicalMemory(); }

void CliScanHost::FlushMemory(std::int32_t) { ::malloc_trim(0); }

} // namespace velmora::cli
