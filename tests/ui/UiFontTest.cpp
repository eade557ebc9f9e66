#include "ui/UiFont.h"

#include "OneAdvance.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(UiFontTest, SizesInPixelsWithTheGivenWeight)
{
    for (const auto& [size, bold] : {std::pair{13, false}, std::pair{16, true}, std::pair{12, false}}) {
        SCOPED_TRACE(size);
        const QFont font = UiFont(size, bold);
        EXPECT_EQ(font.pixelSize(), size);
        EXPECT_EQ(font.bold(), bold);
        EXPECT_EQ(QFontInfo(font).pixelSize(), size) << "the font must be drawable at that size";
    }
}

TEST(UiFontTest, UsesSegoeUiOnlyWhereItIsInstalled)
{
    const QFont font = UiFont(13);
    if (QFontDatabase::families().contains("Segoe UI", Qt::CaseInsensitive)) {
        EXPECT_EQ(font.family(), "Segoe UI");
    } else {
        EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        EXPECT_FALSE(QFontInfo(font).fixedPitch());
    }
}

// Whatever the desktop's fixed font is, the chosen one draws all printable ASCII at one
// advance (a family may be monospaced there without the font database saying so).
TEST(UiFontTest, FixedPitchFontDrawsAsciiInColumns)
{
    QString ascii;
    for (char16_t c = u' '; c <= u'~'; ++c) ascii += QChar(c);
    for (const int size : {12, 13, 16}) {
        SCOPED_TRACE(size);
        const QFont font = FixedPitchFont(size);
        EXPECT_EQ(font.pixelSize(), size);
        EXPECT_FALSE(font.bold());
        EXPECT_EQ(test::OutOfColumn(font, ascii + '\n' + ascii), "");
    }
}

} // namespace
} // namespace velmora
