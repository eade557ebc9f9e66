#pragma once

// Pictures of the windows for a person to look at, under build/screenshots.

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace velmora::test {

// Saves the window as NAME.png; a hidden window is shown for the picture and hidden again.
inline void SaveScreenshot(QWidget& window, const QString& name)
{
    const bool hidden = !window.isVisible();
    if (hidden) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    const QString folder = QStringLiteral(VELMORA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    const QPixmap picture = window.grab();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), window.size());
    EXPECT_TRUE(picture.save(folder + '/' + name + ".png")) << name.toStdString();
    if (hidden) window.hide();
}

} // namespace velmora::test
