#include "ui/ConfirmationBox.h"

#include "DialogDriver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace velmora {
namespace {

TEST(ConfirmationBoxTest, ControlsSitWhereTheyBelong)
{
    ConfirmationBox box;
    EXPECT_EQ(box.windowTitle(), "Confirmation");
    EXPECT_EQ(box.size(), QSize(294, 171));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the box must not be resizable";
    EXPECT_TRUE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(box.Choice);

    const struct {
        const char* name;
        QRect geometry;
        QString text;
    } controls[] = {
        {"InfoLabel", {16, 32, 260, 68}, ""},
        {"Button1", {64, 120, 75, 25}, "Yes"},
        {"Button2", {152, 120, 75, 25}, "No"},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        auto* widget = box.findChild<QWidget*>(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), control.geometry);
        const QVariant text = widget->property("text");
        EXPECT_EQ(text.toString(), control.text);
    }
    EXPECT_EQ(box.InfoLabel->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(box.InfoLabel->wordWrap());
    EXPECT_EQ(box.Button1->nextInFocusChain(), box.Button2) << "Yes leads the tab order";
}

TEST(ConfirmationBoxTest, AskShowsTheQuestionWithTheGivenButtonTexts)
{
    QWidget mainWindow;
    mainWindow.setGeometry(300, 100, 640, 480);
    mainWindow.show();
    ConfirmationBox box(&mainWindow);

    QStringList shown;
    QPoint centre;
    AnswerWhenShown(box, [&] {
        shown = {box.windowTitle(), box.InfoLabel->text(), box.Button1->text(), box.Button2->text()};
        centre = box.frameGeometry().center();
        ClickButton(box.Button1);
    });
    EXPECT_TRUE(box.Ask("Bestätigung", "Vorgang abbrechen?", "Ja", "Nein"));

    EXPECT_EQ(shown, QStringList({"Bestätigung", "Vorgang abbrechen?", "Ja", "Nein"}));
    EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
}

// One box answered again and again, as the program reuses it: only Yes gives true, and a
// Yes never carries over into the next showing.
TEST(ConfirmationBoxTest, OnlyYesMakesTheChoiceTrue)
{
    const struct {
        const char* answer;
        void (*act)(ConfirmationBox&);
        bool choice;
    } answers[] = {
        {"Yes", [](ConfirmationBox& box) { ClickButton(box.Button1); }, true},
        {"Escape on Yes", [](ConfirmationBox& box) { PressEscape(box); }, false},
        {"Yes", [](ConfirmationBox& box) { ClickButton(box.Button1); }, true},
        {"No", [](ConfirmationBox& box) { ClickButton(box.Button2); }, false},
        {"Yes", [](ConfirmationBox& box) { ClickButton(box.Button1); }, true},
        {"close box", [](ConfirmationBox& box) { ClickCloseBox(box); }, false},
        {"Yes by keyboard", [](ConfirmationBox& box) { QTest::keyClick(box.Button1, Qt::Key_Space); }, true},
        {"No by keyboard", [](ConfirmationBox& box) {
             QTest::keyClick(box.Button1, Qt::Key_Tab);
             QTest::keyClick(box.focusWidget(), Qt::Key_Space);
         }, false},
    };
    ConfirmationBox box;
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.answer);
        AnswerWhenShown(box, [&] { answer.act(box); });
        EXPECT_EQ(box.Ask("Confirmation", "Cancel operation?", "Yes", "No"), answer.choice);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST(ConfirmationBoxTest, EscapeOnNoAnswersNo)
{
    ConfirmationBox box;
    AnswerWhenShown(box, [&] {
        box.Button2->setFocus();
        PressEscape(box);
    });
    EXPECT_FALSE(box.Ask("Confirmation", "Cancel operation?", "Yes", "No"));
}

// A later showing starts on the button that was clicked last.
TEST(ConfirmationBoxTest, FocusStartsOnTheLastClickedButton)
{
    QWidget mainWindow;
    mainWindow.show();
    ConfirmationBox box(&mainWindow);

    const struct {
        QPushButton* click;
        QPushButton* focusAtStart;
    } showings[] = {
        {box.Button2, box.Button1}, // the first showing starts on Yes
        {box.Button1, box.Button2},
        {box.Button2, box.Button1},
        {box.Button2, box.Button2},
    };
    int showing = 0;
    for (const auto& step : showings) {
        SCOPED_TRACE(showing++);
        QWidget* focused = nullptr;
        AnswerWhenShown(box, [&] {
            focused = QApplication::focusWidget();
            ClickButton(step.click);
        });
        box.Ask("Confirmation", "Cancel operation?", "Yes", "No");
        EXPECT_EQ(focused, step.focusAtStart);
    }
}

} // namespace
} // namespace velmora
