/*
 * Draws the scan's gauge in place on stderr, turns times into text and hands free heap memory back
 * to the system. With `showProgress_` off, neither gauge method writes anything.
 */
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
    // The blanks outnumber the 16 characters of "Scanning... 100%", so no part of the gauge is
    // left behind.
    std::fprintf(stderr, "\r                  \r");
    std::fflush(stderr);
}

std::string CliScanHost::FormatDateTime(const LocalDateTime& local)
{
    // ISO 8601 by hand: this runs once per listed file, and printf costs more than the
    // rest of the file's scan.
    std::string text = "0000-00-00 00:00:00";
    // Writes digits from the right and pads with zeros: month 7 at offset 5 becomes "07".
    const auto put = [&text](std::size_t at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    if (local.Year < 0 || local.Year > 9999) return std::to_string(local.Year) + text.substr(4);
    put(0, local.Year, 4);
    put(5, local.Month, 2);
    put(8, local.Day, 2);
    put(11, local.Hour, 2);
    put(14, local.Minute, 2);
    put(17, local.Second, 2);
    return text;
}

std::uint64_t CliScanHost::AvailablePhysicalMemory() { return velmora::AvailablePhysicalMemory(); }

void CliScanHost::FlushMemory(std::int32_t) { ::malloc_trim(0); }

} // namespace velmora::cli
