#pragma once

// Drives a modal dialog the way a person would: once exec() shows it, the answer runs
// from the event loop. A dialog the answer left open is closed, so no test hangs.

#include "QtPrinters.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

inline void AnswerWhenShown(QDialog& box, std::function<void()> answer)
{
    QTimer::singleShot(0, &box, [&box, answer = std::move(answer)] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box)) << "the box never became active";
        answer();
        if (box.isVisible()) {
            ADD_FAILURE() << "the answer left the box open";
            box.reject();
        }
    });
}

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
