/*
 * Checks the box with a message and an OK button: its layout, its ways of closing, how it grows
 * with long text and the seam that answers without a window. ShowInformation blocks until the box
 * closes, so a ModalAnswer is set up beforehand and measures or closes the box while it is shown.
 * What it sees is copied into locals and compared afterwards. The seam works through static
 * members, so a prepared answer is not tied to one box.
 */
#include "ui/InformationBox.h"

#include "DialogDriver.h"
#include "LayoutChecks.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {
namespace {

using test::ClickButton;
using test::Find;

TEST(InformationBoxTest, ControlsSitWhereTheyBelong)
{
    InformationBox box;
    test::ExpectFixedBox(box, "InformationBox", "Information", {294, 171});
    test::ExpectControlsAt(box, {{"messageLabel", {16, 32, 260, 68}, ""},
                                 {"okButton", {108, 120, 75, 25}, "OK"}});
    auto* label = Find<QLabel>(box, "messageLabel");
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label->wordWrap());
}

TEST(InformationBoxTest, ShowInformationShowsCaptionAndTextUntilClosed)
{
    QWidget mainWindow;
    mainWindow.setGeometry(200, 150, 700, 500);
    mainWindow.show();
    // Declared after its parent, so it is destroyed first and the parent never tries to delete it.
    InformationBox box(&mainWindow);

    QString caption, text;
    QPoint centre;
    test::ModalAnswer<InformationBox> answer([&](InformationBox& shown) {
        caption = shown.windowTitle();
        text = Find<QLabel>(shown, "messageLabel")->text();
        centre = shown.frameGeometry().center();
        EXPECT_TRUE(shown.isModal());
        ClickButton(Find<QPushButton>(shown, "okButton"));
    });
    box.ShowInformation("Warning", "Drive not found!");

    EXPECT_TRUE(answer.Answered());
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
        {"OK", [](InformationBox& box) { ClickButton(Find<QPushButton>(box, "okButton")); }},
        {"Escape", [](InformationBox& box) { test::PressEscape(box); }},
        {"close box", [](InformationBox& box) { test::ClickCloseBox(box); }},
    };
    // One box serves all the ways of closing, so it must also be able to open again after each of
    // them.
    InformationBox box;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        test::ModalAnswer<InformationBox> answer(way.close);
        box.ShowInformation("Information", "Done.");
        EXPECT_TRUE(answer.Answered());
        EXPECT_FALSE(box.isVisible());
    }
}

// A long message makes the box taller or wider, never cuts it; the next short one gets
// the usual box back.
TEST(InformationBoxTest, TheBoxGrowsToItsText)
{
    // Without blanks, ordinary word wrapping has nowhere to break this path of over 100
    // characters.
    const QString path = "/home/user/.local/share/velmora/Languages/" + QString(60, 'x') + ".lng";
    // wider and taller are relative to the usual 294 by 171. Text with blanks wraps and makes the
    // box grow downwards, while long unbroken words make it grow sideways. The short text comes
    // last, to show that the box shrinks back after the larger ones.
    const struct {
        const char* name;
        QString text;
        bool wider, taller;
    } cases[] = {
        {"many lines", "The language file could not be read.\n" + QString("Its bytes are not UTF-8 text. ").repeated(8), false, true},
        {"a path wider than any box", "Cannot open " + path, true, false},
        {"a word wider than the usual box", "Cannot open " + QString(50, 'x'), true, false},
        {"short", "Drive not found!", false, false},
    };
    InformationBox box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSize shownSize;
        QRect label, button;
        test::ModalAnswer<InformationBox> answer([&](InformationBox& shown) {
            shownSize = shown.size();
            label = Find<QLabel>(shown, "messageLabel")->geometry();
            button = Find<QPushButton>(shown, "okButton")->geometry();
            const QLabel* message = Find<QLabel>(shown, "messageLabel");
            // Measures the space the wrapped text needs at the label's width. The height of 100000
            // is only there to set no practical limit, so any excess over the label's real height
            // shows up below.
            const QRect needed = message->fontMetrics().boundingRect(QRect(0, 0, label.width(), 100000),
                                                                     Qt::AlignCenter | Qt::TextWordWrap, message->text());
            // Zero-width spaces (U+200B) are allowed as invisible break points. text() returns a
            // copy, so removing them here leaves the label alone.
            EXPECT_EQ(message->text().remove(QChar(0x200B)), c.text) << "the text itself, at most with breaks";
            EXPECT_LE(needed.height(), label.height());
            EXPECT_LE(needed.width(), label.width());
            ClickButton(Find<QPushButton>(shown, "okButton"));
        });
        box.ShowInformation("Warning", c.text);
        // Without an answer the sizes were never filled in, and the checks below would compare
        // empty rectangles.
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(shownSize.width() > 294, c.wider);
        EXPECT_EQ(shownSize.height() > 171, c.taller);
        EXPECT_TRUE(QRect(QPoint(0, 0), shownSize).contains(label));
        EXPECT_GT(button.top(), label.bottom()) << "the button sits under the text";
        EXPECT_LE(button.bottom(), shownSize.height());
        // The usual box already uses the full tolerance: a button at 108 with width 75 has its
        // centre at 145, and half of 294 is 147.
        EXPECT_NEAR(button.center().x(), shownSize.width() / 2, 2);
    }
}

// The seam answers one showing, of any box, without a window, and keeps what it said.
TEST(InformationBoxTest, AnsweredBeforehandReturnsAtOnceAndOnlyOnce)
{
    // Prepared before any box exists; the next showing takes it.
    InformationBox::AnswerNextWithOk();
    EXPECT_FALSE(InformationBox::Answered()) << "nothing shown yet";
    InformationBox box;
    box.ShowInformation("Warning", "Access to MFT denied!");
    EXPECT_FALSE(box.isVisible());
    ASSERT_TRUE(InformationBox::Answered());
    EXPECT_EQ(InformationBox::Answered()->Caption, "Warning");
    EXPECT_EQ(InformationBox::Answered()->Text, "Access to MFT denied!");

    // The answer is used up: the next showing is a real one.
    test::ModalAnswer<InformationBox> answer([](InformationBox& shown) { test::PressEscape(shown); });
    box.ShowInformation("Information", "Done.");
    EXPECT_TRUE(answer.Answered());
}

} // namespace
} // namespace velmora
