#pragma once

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

private:
    enum class Field { Literal, Hour24, Hour24Padded, Hour12, Hour12Padded, Minute, MinutePadded, Second, SecondPadded, AmPm };
    struct Part {
        Field field;
        std::string literal;
    };
    std::vector<Part> parts_;
    std::string am_, pm_;
};

} // namespace velmora
