/*
 * Turns a file's local date and time into the text the file list shows. The time format is parsed
 * once into a list of parts, and writing a time only walks that list and appends to a string.
 * DateTimeText puts the locale's short date in front and formats it again only when the day
 * changes. A format the parser refuses leaves no compiled form, and each time then goes through
 * QLocale.
 */
#include "app/TimeText.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace velmora {

namespace {

// The long time format of the locale without its time-zone part: file times are shown
// in local time, and a zone name would not fit the column.
QString LongTimeFormat()
{
    // Dropping the zone letters can leave the blank that stood before them, as in "HH:mm:ss t",
    // hence the trim at the end.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

// Reads the format as runs of one repeated character: "HH:mm:ss" gives five parts, three padded
// fields and two colons. It gives up at the first thing it cannot reproduce, such as "HHH" or a
// quote, so a format is compiled whole or not at all.
std::optional<TimeText> TimeText::Compile(const QString& format, const QString& am, const QString& pm)
{
    TimeText text;
    text.am_ = am.toStdString();
    text.pm_ = pm.toStdString();
    bool amPm = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        if (c == u'\'') return std::nullopt; // quoted text: leave it to QLocale
        Part part{Field::Literal, {}};
        if (c == u'H' && run <= 2) part.Kind = run == 1 ? Field::Hour24 : Field::Hour24Padded;
        else if (c == u'h' && run <= 2) part.Kind = run == 1 ? Field::Hour12 : Field::Hour12Padded;
        else if (c == u'm' && run <= 2) part.Kind = run == 1 ? Field::Minute : Field::MinutePadded;
        else if (c == u's' && run <= 2) part.Kind = run == 1 ? Field::Second : Field::SecondPadded;
        else if ((c == u'A' || c == u'a') && run == 1) {
            part.Kind = Field::AmPm;
            // The marker may be "AP" or a lone "A". A run of 2 steps over the P, which would
            // otherwise be refused as an unknown letter.
            if (i + 1 < format.size() && (format[i + 1] == u'P' || format[i + 1] == u'p')) run = 2;
            if (c == u'a') {
                text.am_ = am.toLower().toStdString();
                text.pm_ = pm.toLower().toStdString();
            } else {
                text.am_ = am.toUpper().toStdString();
                text.pm_ = pm.toUpper().toStdString();
            }
            amPm = true;
        } else if (c.isLetter()) return std::nullopt; // a field this does not know
        else part.Literal = QString(run, c).toStdString();
        text.parts_.push_back(part);
        i += run;
    }
    // With an AM/PM marker, "h" and "H" both mean the 12-hour clock in Qt's formats.
    if (amPm)
        for (Part& part : text.parts_) {
            if (part.Kind == Field::Hour24) part.Kind = Field::Hour12;
            if (part.Kind == Field::Hour24Padded) part.Kind = Field::Hour12Padded;
        }
    return text;
}

std::string TimeText::Format(int hour, int minute, int second) const
{
    std::string out;
    AppendTo(out, hour, minute, second);
    return out;
}

void TimeText::AppendTo(std::string& out, int hour, int minute, int second) const
{
    // Digits by hand: this runs once per listed file.
    const auto number = [&out](int value, bool padded) {
        // The digit arithmetic below holds for 0 to 99 only; other values would yield characters
        // that are not digits.
        if (value < 0 || value > 99) {
            out += std::to_string(value);
            return;
        }
        if (padded || value >= 10) out += static_cast<char>('0' + value / 10);
        out += static_cast<char>('0' + value % 10);
    };
    // 0 and 12 both become 12, and 13 becomes 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    for (const Part& part : parts_) {
        switch (part.Kind) {
        case Field::Literal: out += part.Literal; break;
        case Field::Hour24: number(hour, false); break;
        case Field::Hour24Padded: number(hour, true); break;
        case Field::Hour12: number(hour12, false); break;
        case Field::Hour12Padded: number(hour12, true); break;
        case Field::Minute: number(minute, false); break;
        case Field::MinutePadded: number(minute, true); break;
        case Field::Second: number(second, false); break;
        case Field::SecondPadded: number(second, true); break;
        case Field::AmPm: out += hour < 12 ? am_ : pm_; break;
        }
    }
}

// Members are initialised in the order the class declares them, so timeFormat_ must stay declared
// before timeText_, which is compiled from it.
DateTimeText::DateTimeText()
    : timeFormat_(LongTimeFormat()),
      timeText_(TimeText::Compile(timeFormat_, QLocale::system().amText(), QLocale::system().pmText()))
{
}

std::string DateTimeText::Format(const LocalDateTime& local)
{
    // One number per date: months stay below 13 and days below 32, so no two dates share it. 5
    // March 2024 gives (2024 * 13 + 3) * 32 + 5 = 842085. The initial -1 matches no such date, so
    // the first call fills the cache.
    const int day = (local.Year * 13 + local.Month) * 32 + local.Day;
    if (day != cachedDay_) {
        cachedDay_ = day;
        cachedDateText_ =
            QLocale::system().toString(QDate(local.Year, local.Month, local.Day), QLocale::ShortFormat).toStdString();
    }
    if (timeText_) {
        std::string text;
        text.reserve(cachedDateText_.size() + 1 + 16);
        text += cachedDateText_;
        text += ' ';
        timeText_->AppendTo(text, local.Hour, local.Minute, local.Second);
        return text;
    }
    const QTime time(local.Hour, local.Minute, local.Second, local.Millisecond);
    return cachedDateText_ + ' ' + QLocale::system().toString(time, timeFormat_).toStdString();
}

} // namespace velmora
