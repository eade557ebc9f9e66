/*
 * Checks the yes/no box: its layout, the result of Ask, where the focus starts and the seam that
 * answers without a window. Ask blocks until the box closes, so a real showing needs a ModalAnswer
 * set up first to click or press keys meanwhile. Several tests reuse one box, because what a
 * showing leaves behind, such as Choice or the focus, is part of what they check. SetNextAnswer
 * and Answered belong to the class, not to one box, and a prepared answer serves a single Ask.
 */
#include "ui/ConfirmationBox.h"

#include "DialogDriver.h"
#include "LayoutChecks.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace velmora {
namespace {

using test::ClickButton;
using test::Find;

QPushButton* Yes(ConfirmationBox& box) { return Find<QPushButton>(box, "yesButton"); }
QPushButton* No(ConfirmationBox& box) { return Find<QPushButton>(box, "noButton"); }

TEST(ConfirmationBoxTest, ControlsSitWhereTheyBelong)
{
    ConfirmationBox box;
    test::ExpectFixedBox(box, "ConfirmationBox", "Confirmation", {294, 171});
    EXPECT_FALSE(box.Choice);
    // The message is empty until Ask fills it in.
    test::ExpectControlsAt(box, {{"messageLabel", {16, 32, 260, 68}, ""},
                                 {"yesButton", {64, 120, 75, 25}, "Yes"},
                                 {"noButton", {152, 120, 75, 25}, "No"}});
    auto* label = Find<QLabel>(box, "messageLabel");
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(label->wordWrap());
    // The "No by keyboard" case below relies on this order: one Tab from Yes must land on No.
    EXPECT_EQ(Yes(box)->nextInFocusChain(), No(box)) << "Yes leads the tab order";
}

TEST(ConfirmationBoxTest, AskShowsTheQuestionWithTheGivenButtonTexts)
{
    QWidget mainWindow;
    mainWindow.setGeometry(300, 100, 640, 480);
    mainWindow.show();
    // The parent is declared first so that the box is destroyed before it. The other way round,
    // the parent would delete a child that lives on the stack.
    ConfirmationBox box(&mainWindow);

    QStringList shown;
    QPoint centre;
    test::ModalAnswer<ConfirmationBox> answer([&](ConfirmationBox& asked) {
        // Copied while the box is up, so the checks after Ask compare what was really on screen.
        shown = {asked.windowTitle(), Find<QLabel>(asked, "messageLabel")->text(), Yes(asked)->text(), No(asked)->text()};
        centre = asked.frameGeometry().center();
        ClickButton(Yes(asked));
    });
    EXPECT_TRUE(box.Ask("Bestätigung", "Vorgang abbrechen?", "Ja", "Nein"));

    EXPECT_EQ(shown, QStringList({"Bestätigung", "Vorgang abbrechen?", "Ja", "Nein"}));
    // Allows horizontal and vertical offsets that add up to 2 pixels, since centres of odd and
    // even sizes round differently.
    EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
}

// One box answered again and again, as the program reuses it: only Yes gives true, and a
// Yes never carries over into the next showing.
TEST(ConfirmationBoxTest, OnlyYesMakesTheChoiceTrue)
{
    // Each answer that must give false comes right after a Yes, so a Choice left over from the
    // showing before would come out as true and fail.
    const struct {
        const char* answer;
        void (*act)(ConfirmationBox&);
        bool choice;
    } answers[] = {
        {"Yes", [](ConfirmationBox& box) { ClickButton(Yes(box)); }, true},
        {"Escape on Yes", [](ConfirmationBox& box) { test::PressEscape(box); }, false},
        {"Yes", [](ConfirmationBox& box) { ClickButton(Yes(box)); }, true},
        {"No", [](ConfirmationBox& box) { ClickButton(No(box)); }, false},
        {"Yes", [](ConfirmationBox& box) { ClickButton(Yes(box)); }, true},
        {"close box", [](ConfirmationBox& box) { test::ClickCloseBox(box); }, false},
        {"Yes by keyboard", [](ConfirmationBox& box) { QTest::keyClick(Yes(box), Qt::Key_Space); }, true},
        {"No by keyboard", [](ConfirmationBox& box) {
             // Space goes to whatever has the focus after Tab, not directly to No, so the case
             // fails if Tab leads elsewhere.
             QTest::keyClick(Yes(box), Qt::Key_Tab);
             QTest::keyClick(box.focusWidget(), Qt::Key_Space);
         }, false},
    };
    ConfirmationBox box;
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.answer);
        test::ModalAnswer<ConfirmationBox> answered(answer.act);
        EXPECT_EQ(box.Ask("Confirmation", "Cancel operation?", "Yes", "No"), answer.choice);
        EXPECT_TRUE(answered.Answered());
        EXPECT_FALSE(box.isVisible());
    }
}

TEST(ConfirmationBoxTest, EscapeOnNoAnswersNo)
{
    ConfirmationBox box;
    test::ModalAnswer<ConfirmationBox> answer([](ConfirmationBox& asked) {
        // Moves the focus off Yes first, because PressEscape sends the key to the focused control.
        No(asked)->setFocus();
        test::PressEscape(asked);
    });
    EXPECT_FALSE(box.Ask("Confirmation", "Cancel operation?", "Yes", "No"));
}

// A later showing starts on the button that was clicked last.
TEST(ConfirmationBoxTest, FocusStartsOnTheLastClickedButton)
{
    QWidget mainWindow;
    mainWindow.show();
    ConfirmationBox box(&mainWindow);

    // From the second row on, focusAtStart equals the click of the row before. The last two rows
    // click No twice, which shows that the focus follows the click and does not merely alternate.
    const struct {
        QPushButton* click;
        QPushButton* focusAtStart;
    } showings[] = {
        {No(box), Yes(box)}, // the first showing starts on Yes
        {Yes(box), No(box)},
        {No(box), Yes(box)},
        {No(box), No(box)},
    };
    int showing = 0;
    for (const auto& step : showings) {
        SCOPED_TRACE(showing++);
        QWidget* focused = nullptr;
        test::ModalAnswer<ConfirmationBox> answer([&](ConfirmationBox&) {
            // The application's focus widget is null unless one of its windows is active, so this
            // also proves that the box really had the keyboard.
            focused = QApplication::focusWidget();
            ClickButton(step.click);
        });
        box.Ask("Confirmation", "Cancel operation?", "Yes", "No");
        EXPECT_EQ(focused, step.focusAtStart);
    }
}

// The seam gives its answer once, without a window, and keeps the caption and question;
// the texts are on the box as a real showing would leave them.
TEST(ConfirmationBoxTest, AnsweredBeforehandReturnsTheAnswerOnce)
{
    ConfirmationBox box;
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // With an answer prepared, Ask returns without waiting, so this loop needs no ModalAnswer.
        ConfirmationBox::SetNextAnswer(yes);
        EXPECT_EQ(box.Ask("Bestätigung", "Vorgang abbrechen?", "Ja", "Nein"), yes);
        EXPECT_EQ(box.Choice, yes);
        EXPECT_FALSE(box.isVisible());
        // Must hold before the lines below reach through Answered() with an arrow.
        ASSERT_TRUE(ConfirmationBox::Answered());
        EXPECT_EQ(ConfirmationBox::Answered()->Caption, "Bestätigung");
        EXPECT_EQ(ConfirmationBox::Answered()->Text, "Vorgang abbrechen?");
        EXPECT_EQ(Yes(box)->text(), "Ja");
    }
    test::ModalAnswer<ConfirmationBox> answer([](ConfirmationBox& asked) { ClickButton(No(asked)); });
    EXPECT_FALSE(box.Ask("Confirmation", "Cancel operation?", "Yes", "No")) << "a real showing once the answer is used";
    EXPECT_TRUE(answer.Answered());
}

} // namespace
} // namespace velmora
