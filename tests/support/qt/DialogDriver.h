#pragma once

// Drives the windows the way a person would: finds controls by object name, answers a
// modal window from inside its own event loop, presses Escape, clicks the close box.
// The information and confirmation boxes and the folder dialog need none of this in the
// main window's tests: their NextAnswer seams answer them beforehand.

#include "QtPrinters.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace velmora::test {

// The control of that object name below `window`; a missing one ends the test.
template <typename Control>
Control* Find(const QObject& window, const char* name)
{
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (!control) throw std::logic_error(std::string("no control named ") + name);
    return control;
}

// Answers the next modal window of type Window once it is shown and active, from inside
// its own event loop. For windows that have no NextAnswer seam, and for the boxes' own
// tests. A window the answer leaves open is closed, so no test hangs.
template <typename Window>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Window&)> answer) : answer_(std::move(answer))
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] { AnswerIfShown(); });
        poll_.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return answered_; }

private:
    void AnswerIfShown()
    {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible()) return;
        poll_.stop();
        answered_ = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the window never became active";
        answer_(*window);
        if (window->isVisible()) {
            ADD_FAILURE() << "the answer left the window open";
            window->reject();
        }
    }

    std::function<void(Window&)> answer_;
    QTimer poll_;
    bool answered_ = false;
};

// Escape goes to whichever control has the focus, as a key press would.
inline void PressEscape(QDialog& box)
{
    QWidget* target = box.focusWidget() ? box.focusWidget() : &box;
    QTest::keyClick(target, Qt::Key_Escape);
}

// The title bar's close box: the window system asks the window to close.
inline void ClickCloseBox(QDialog& box)
{
    box.windowHandle()->close();
}

inline void ClickButton(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace velmora::test
