#pragma once

#include "scan/FileTime.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// A locale's time format ("HH:mm:ss", "h:mm:ss AP", ...) compiled once, so the scan can
// write a time per file without the cost of QLocale's general formatter. Formats with
// other fields are not compiled; the caller then uses QLocale.
class TimeText {
public:
    static std::optional<TimeText> Compile(const QString& format, const QString& am, const QString& pm);
    std::string Format(int hour, int minute, int second) const;
    // The same text at the end of `out`.
    void AppendTo(std::string& out, int hour, int minute, int second) const;

private:
    enum class Field { Literal, Hour24, Hour24Padded, Hour12, Hour12Padded, Minute, MinutePadded, Second, SecondPadded, AmPm };
    struct Part {
        Field Kind;
        std::string Literal;
    };
    std::vector<Part> parts_;
    std::string am_, pm_;
};

// The date and time of a file as the file list shows them: the locale's short date, a
// blank and its long time without the zone. The last day's date text is kept, since the
// files of one scan share few days.
class DateTimeText {
public:
    DateTimeText();
    std::string Format(const LocalDateTime& local);

private:
    QString timeFormat_;
    std::optional<TimeText> timeText_;
    int cachedDay_ = -1;
    std::string cachedDateText_;
};

} // namespace velmora
