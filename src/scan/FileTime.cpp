/*
 * Turns NTFS time stamps into local calendar dates and text, and Unix milliseconds into time
 * stamps. Convert shifts the UTC seconds by the offset from OffsetSeconds, then splits the sum
 * into a day count for CivilFromDays and a time of day. The offset cache is the only state kept
 * between calls, and Convert fills it without a lock, so threads must not share a converter
 * unguarded.
 */
#include "scan/FileTime.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace velmora {

namespace {

constexpr std::int64_t SecondsPerDay = 86'400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // C++ division truncates toward zero: -1 / 900 gives 0, corrected here to -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Proleptic Gregorian calendar date of a day count since 1970-01-01.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    // Counts from 0000-03-01 instead, so a leap day ends its year; day 0 becomes 719468, in era 4,
    // and comes out as 1970-01-01.
    days += 719'468;
    const std::int64_t era = FloorDiv(days, 146'097);
    const std::int64_t dayOfEra = days - era * 146'097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a year begun in March, so they belong to the next calendar year.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace

std::uint64_t FileTimeOfUnixMilliseconds(std::int64_t milliseconds)
{
    constexpr std::int64_t TicksPerMillisecond = FileTimeTicksPerSecond / 1000;
    constexpr std::int64_t Earliest = -FileTimeSecondsBefore1970 * 1000;
    // The cap keeps the tick product within INT64_MAX, so the result's top bit stays clear and
    // Convert accepts it.
    constexpr std::int64_t Latest = (INT64_MAX / FileTimeTicksPerSecond - FileTimeSecondsBefore1970) * 1000;
    if (milliseconds < Earliest) return 0;
    milliseconds = std::min(milliseconds, Latest);
    return static_cast<std::uint64_t>((milliseconds - Earliest) * TicksPerMillisecond);
}

long LocalTimeConverter::OffsetSeconds(std::int64_t unixSeconds)
{
    const std::int64_t quarter = FloorDiv(unixSeconds, 900);
    if (auto found = offsetByQuarterHour_.find(quarter); found != offsetByQuarterHour_.end()) return found->second;
    const auto moment = static_cast<std::time_t>(quarter * 900);
    std::tm local{};
    const long offset = ::localtime_r(&moment, &local) ? local.tm_gmtoff : 0;
    // A failed lookup is remembered too, as offset 0, which leaves those times in UTC.
    offsetByQuarterHour_.emplace(quarter, offset);
    return offset;
}

std::optional<LocalDateTime> LocalTimeConverter::Convert(std::uint64_t fileTime)
{
    // Must come first, since UnixTimeOfFileTime would mask the bit away.
    if (fileTime >> 63) return std::nullopt;
    const UnixTime unix = UnixTimeOfFileTime(fileTime);
    const std::int64_t localSeconds = unix.Seconds + OffsetSeconds(unix.Seconds);

    LocalDateTime local;
    // Rounding down keeps secondOfDay in 0 to 86399: -1 becomes day -1, 23:59:59.
    const std::int64_t days = FloorDiv(localSeconds, SecondsPerDay);
    const std::int64_t secondOfDay = localSeconds - days * SecondsPerDay;
    CivilFromDays(days, local.Year, local.Month, local.Day);
    local.Hour = static_cast<int>(secondOfDay / 3600);
    local.Minute = static_cast<int>(secondOfDay / 60 % 60);
    local.Second = static_cast<int>(secondOfDay % 60);
    local.Millisecond = static_cast<int>(unix.Nanoseconds / 1'000'000);
    return local;
}

std::string IsoDateTimeText(const LocalDateTime& local)
{
    // By hand: this runs once per listed file, and printf costs more than the rest of the
    // file's scan.
    std::string text = "0000-00-00 00:00:00";
    const auto put = [&text](std::size_t at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(5, local.Month, 2);
    put(8, local.Day, 2);
    put(11, local.Hour, 2);
    put(14, local.Minute, 2);
    put(17, local.Second, 2);
    // A damaged time stamp may lie beyond year 9999: its year keeps all its digits.
    if (local.Year < 0 || local.Year > 9999) return std::to_string(local.Year) + text.substr(4);
    put(0, local.Year, 4);
    return text;
}

} // namespace velmora
