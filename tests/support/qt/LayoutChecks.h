#pragma once

// Checks of where a window's controls sit, shared by the tests of every box.

#include "DialogDriver.h"

#include <QDialog>
#include <QRect>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace velmora::test {

// A box of fixed size with a title and a close box only, known by its object name.
inline void ExpectFixedBox(const QDialog& box, const char* objectName, const QString& title, QSize size)
{
    EXPECT_EQ(box.objectName(), objectName);
    EXPECT_EQ(box.windowTitle(), title);
    EXPECT_EQ(box.size(), size);
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the box must not be resizable";
    EXPECT_TRUE(box.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

struct ControlPlace {
    const char* name;
    QRect geometry;
    std::optional<QString> text; // nothing: the text is not checked here
};

inline void ExpectControlsAt(const QWidget& window, std::initializer_list<ControlPlace> controls)
{
    for (const ControlPlace& control : controls) {
        SCOPED_TRACE(control.name);
        const auto* widget = Find<QWidget>(window, control.name);
        EXPECT_EQ(widget->geometry(), control.geometry);
        if (control.text) {
            EXPECT_EQ(widget->property("text").toString(), *control.text);
        }
    }
}

} // namespace velmora::test
