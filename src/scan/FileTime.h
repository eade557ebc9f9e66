#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmora {

// A moment in local time, broken down.
struct LocalDateTime {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// FILETIME counts 100 ns ticks from 1601-01-01 UTC; Unix time counts seconds from 1970.
inline constexpr std::int64_t FileTimeTicksPerSecond = 10'000'000;
inline constexpr std::int64_t FileTimeSecondsBefore1970 = 11'644'473'600;

// A moment as Unix time: whole seconds and the nanoseconds past them.
struct UnixTime {
    std::int64_t Seconds = 0;
    std::int64_t Nanoseconds = 0;
};

// The Unix time of a FILETIME; its top bit, which no valid time has, is ignored.
inline UnixTime UnixTimeOfFileTime(std::uint64_t fileTime)
{
    const auto ticks = static_cast<std::int64_t>(fileTime & INT64_MAX);
    return {ticks / FileTimeTicksPerSecond - FileTimeSecondsBefore1970, ticks % FileTimeTicksPerSecond * 100};
}

// The FILETIME of a moment given in milliseconds since 1970 UTC; 0 for a moment before 1601.
std::uint64_t FileTimeOfUnixMilliseconds(std::int64_t milliseconds);

// "YYYY-MM-DD hh:mm:ss" (ISO 8601 with a blank between date and time).
std::string IsoDateTimeText(const LocalDateTime& local);

// Converts NTFS FILETIME values (100 ns ticks since 1601 UTC) into local time with the
// UTC offset in force at that moment, as every Linux desktop shows file times: a summer
// file keeps its summer hour in winter. The offsets are looked up in the time-zone
// rules once per quarter hour of UTC and remembered, since a scan converts a time per
// file.
class LocalTimeConverter {
public:
    // Nothing for a value with its top bit set, which is no valid time.
    std::optional<LocalDateTime> Convert(std::uint64_t fileTime);

private:
    long OffsetSeconds(std::int64_t unixSeconds);
    std::unordered_map<std::int64_t, long> offsetByQuarterHour_;
};

} // namespace velmora
