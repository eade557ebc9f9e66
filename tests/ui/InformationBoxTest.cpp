#include "ui/InformationBox.h"

#include "DialogDriver.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {
namespace {

TEST(InformationBoxTest, ControlsSitWhereTheyBelong)
{
    InformationBox box;
    EXPECT_EQ(box.windowTitle(), "Information");
    EXPECT_EQ(box.size(), QSize(294, 171));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the box must not be resizable";
    EXPECT_TRUE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    auto* label = box.findChild<QLabel*>("InfoLabel");
    ASSERT_EQ(label, box.InfoLabel);
    EXPECT_EQ(label->geometry(), QRect(16, 32, 260, 68));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_TRUE(label->text().isEmpty());

    auto* ok = box.findChild<QPushButton*>("Button1");
    ASSERT_EQ(ok, box.Button1);
    EXPECT_EQ(ok->geometry(), QRect(108, 120, 75, 25));
    EXPECT_EQ(ok->text(), "OK");
}

TEST(InformationBoxTest, ShowInformationShowsCaptionAndTextUntilClosed)
{
    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 700, 500);
    mainWindow.show();
    InformationBox box(&mainWindow);

    QString caption, text;
    QPoint centre;
    AnswerWhenShown(box, [&] {
        caption = box.windowTitle();
        text = box.InfoLabel->text();
        centre = box.frameGeometry().center();
        EXPECT_TRUE(box.isModal());
        ClickButton(box.Button1);
    });
    box.ShowInformation("Warning", "Drive not found!");

    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(text, "Drive not found!");
    EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_FALSE(box.isVisible());
}

TEST(InformationBoxTest, EveryWayOfClosingEndsTheBox)
{
    const struct {
        const char* name;
        void (*close)(InformationBox&);
    } ways[] = {
        {"OK", [](InformationBox& box) { ClickButton(box.Button1); }},
        {"Escape", [](InformationBox& box) { PressEscape(box); }},
        {"close box", [](InformationBox& box) { ClickCloseBox(box); }},
    };
    InformationBox box;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        AnswerWhenShown(box, [&] { way.close(box); });
        box.ShowInformation("Information", "Done.");
        EXPECT_FALSE(box.isVisible());
    }
}

} // namespace
} // namespace velmora
