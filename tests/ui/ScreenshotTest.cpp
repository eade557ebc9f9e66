// Pictures of each box in the standard and in the Auric look, for a person to look at.

#include "ui/AuricStyle.h"
#include "ui/FolderImages.h"
#include "ui/PreviewWindow.h"
#include "ui/InformationBox.h"
#include "ui/ConfirmationBox.h"

#include "DialogDriver.h"
#include "Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::SaveScreenshot;

// The boxes are shown outside their own calls, so the message goes straight on the label.
void SaveAllBoxes(const QString& suffix)
{
    InformationBox information;
    information.setWindowTitle("Warning");
    test::Find<QLabel>(information, "messageLabel")->setText("Access to MFT denied!");
    SaveScreenshot(information, "InformationBox" + suffix);

    ConfirmationBox confirmation;
    test::Find<QLabel>(confirmation, "messageLabel")->setText("Cancel operation?");
    SaveScreenshot(confirmation, "ConfirmationBox" + suffix);

    PreviewWindow preview(nullptr);
    preview.ShowPath(u"C:\\Users\\Public\\Documents\\Quarterly reports\\2026\\"
                     u"Northern region\\Draft\\report for the board meeting.txt");
    preview.AddText("Minutes of the board meeting\r\n\r\nPresent: Anna, Bruno, Chiara\r\n"
                    "1. The budget for next year was approved.\r\n"
                    "2. The move to the new office starts in March.\r\n");
    preview.AddText(QString("A very long line without a break. ").repeated(40));
    SaveScreenshot(preview, "PreviewWindow" + suffix);
}

TEST(ScreenshotTest, EveryBoxInEveryLook)
{
    SaveAllBoxes("-standard");
    ApplyAuricStyle(*qApp);
    SaveAllBoxes("");
    qApp->setStyleSheet(QString());
}

// Both folder images at their own size and eight times larger, on white.
TEST(ScreenshotTest, FolderImages)
{
    QPixmap sheet(16 * 2 + 128 * 2 + 40, 148);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 8;
    for (bool exists : {true, false}) {
        const QPixmap folder = FolderImage(exists);
        painter.drawPixmap(x, 8, folder);
        painter.drawPixmap(QRect(x + 24, 8, 128, 128), folder);
        x += 16 + 128 + 16;
    }
    painter.end();
    QDir().mkpath(VELMORA_SCREENSHOT_DIR);
    EXPECT_TRUE(sheet.save(VELMORA_SCREENSHOT_DIR "/FolderImages.png"));
}

} // namespace
} // namespace velmora
