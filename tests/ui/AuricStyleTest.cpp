/*
 * Checks that the application-wide style and the icon are present and that the style leaves
 * fixed-size buttons enough room. The fixture applies the style before each test and clears it
 * afterwards, so the button test measures the same look that the first test finds in the
 * application.
 */
#include "ui/AuricStyle.h"
#include "ui/ConfirmationBox.h"

#include "DialogDriver.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// The style applies to the whole application, so each test puts the standard look back.
class AuricStyleTest : public ::testing::Test {
protected:
    void SetUp() override { ApplyAuricStyle(*qApp); }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

TEST_F(AuricStyleTest, StyleIsCompiledInAndApplied)
{
    EXPECT_TRUE(qApp->styleSheet().contains("QPushButton"));
}

TEST_F(AuricStyleTest, IconIsAnSvgDocument)
{
    // A path that begins with ":/" is read from the resources built into the program, not from the
    // disk.
    QFile icon(":/velmora/velmora.svg");
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&icon);
    ASSERT_TRUE(svg.readNextStartElement());
    EXPECT_EQ(svg.name(), QLatin1String("svg"));
    EXPECT_FALSE(svg.attributes().value("viewBox").isEmpty());
    while (!svg.atEnd()) svg.readNext();
    // The reader reports errors only as it reaches them, so the document is read to its end before
    // this check.
    EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

// The boxes' buttons have a fixed 75 × 25; the style must leave their text room.
TEST_F(AuricStyleTest, FixedSizeButtonsKeepRoomForTheirText)
{
    ConfirmationBox box;
    auto* yes = test::Find<QPushButton>(box, "yesButton");
    yes->setText("Cancel");
    box.show();
    yes->setFocus();
    // Both buttons are measured against "Cancel", though only one shows it. The first has been
    // given the focus, so the style's focused state is measured too.
    for (QPushButton* button : {yes, test::Find<QPushButton>(box, "noButton")}) {
        SCOPED_TRACE(button->text().toStdString());
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetrics metrics(button->font());
        EXPECT_GE(contents.height(), metrics.height());
        EXPECT_GE(contents.width(), metrics.horizontalAdvance("Cancel"));
    }
    box.hide();
}

} // namespace
} // namespace velmora
