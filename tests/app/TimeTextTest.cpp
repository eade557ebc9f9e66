#include "app/TimeText.h"

#include <QLocale>
#include <QTime>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// The compiled formats must write exactly what QLocale writes for the same format.
TEST(TimeText, WritesWhatQLocaleWrites)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const char* formats[] = {"HH:mm:ss", "H:mm:ss", "h:mm:ss AP", "hh.mm.ss ap", "HH 'h' mm", "h:mm:ss zzz"};
    const QTime times[] = {QTime(0, 5, 9), QTime(9, 0, 0), QTime(12, 30, 1), QTime(23, 59, 59)};
    for (const char* format : formats) {
        const auto compiled = TimeText::Compile(format, locale.amText(), locale.pmText());
        if (!compiled) continue; // left to QLocale: quoted text, milliseconds
        for (const QTime& time : times)
            EXPECT_EQ(compiled->Format(time.hour(), time.minute(), time.second()),
                      locale.toString(time, QString(format)).toStdString())
                << format;
    }
    EXPECT_FALSE(TimeText::Compile("HH 'h' mm", "AM", "PM"));
    EXPECT_FALSE(TimeText::Compile("h:mm:ss zzz", "AM", "PM"));
    EXPECT_TRUE(TimeText::Compile("HH:mm:ss", "AM", "PM"));
}

} // namespace
} // namespace velmora
