#include "ui/UiFont.h"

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

} // namespace
} // namespace velmora
