// The window tests drive the real widgets on Qt's offscreen platform.

#include "ui/AuricStyle.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    velmora::ApplyAuricStyle(application); // screenshots show the program as users see it
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
