// The window tests drive the real widgets on Qt's offscreen platform.

#include "TemporarySettings.h"
#include "ui/AuricStyle.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    velmora::ApplyAuricStyle(application); // screenshots show the program as users see it
    // No test reads or writes the user's own settings.
    const TemporarySettings settings;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
