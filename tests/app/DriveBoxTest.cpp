// The drive box on its own: the sources a user adds join the machine's entries once each,
// with their reasons, and the choice moves only when it should.

#include "app/DriveBox.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(DriveBox, SourcesJoinOnceEachWithTheirReasonsAndTheChoiceMovesOnlyWhenAsked)
{
    QTemporaryDir folder;
    const auto missing = [&](const char* name) { return folder.filePath(name).toStdString(); };
    DriveBox box(nullptr);
    box.WatchDrives(folder.filePath("partitions").toStdString(), [] {
        WindowDrive drive;
        drive.Entry.Designator = "C:";
        drive.Entry.DevicePath = drive.SourcePath = "/dev/sdx1";
        drive.Entry.Text = DriveEntryText("C:", "/dev/sdx1", "Disk", 1'000'000);
        return std::vector<WindowDrive>{drive};
    });
    box.ListMachineDrives();
    ASSERT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentIndex(), 0);

    const struct {
        const char* step;
        std::vector<std::string> sources;
        bool chooseFirst;
        std::vector<std::string> entries; // the source of each entry after the step
        int chosen;
    } steps[] = {
        {"a source joins and is chosen", {missing("a.img")}, true, {"/dev/sdx1", missing("a.img")}, 1},
        {"listed ones and repeats join once",
         {missing("a.img"), "/dev/sdx1", missing("b.img"), missing("b.img")},
         true,
         {"/dev/sdx1", missing("a.img"), missing("b.img")},
         2},
        {"while a scan runs the choice stays", {missing("c.img")}, false,
         {"/dev/sdx1", missing("a.img"), missing("b.img"), missing("c.img")}, 2},
        {"nothing new leaves the choice", {missing("a.img")}, true,
         {"/dev/sdx1", missing("a.img"), missing("b.img"), missing("c.img")}, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        box.AddSources(step.sources, EnglishText, step.chooseFirst);
        ASSERT_EQ(box.count(), static_cast<int>(step.entries.size()));
        for (int i = 0; i < box.count(); ++i) {
            const QString text = box.itemText(i);
            EXPECT_TRUE(text.startsWith(QString(QChar('C' + i)) + ":\\")) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromStdString(step.entries[static_cast<std::size_t>(i)])))
                << text.toStdString();
        }
        EXPECT_EQ(box.currentIndex(), step.chosen);
        const auto chosen = box.ChosenDrive();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->SourcePath, step.entries[static_cast<std::size_t>(step.chosen)]);
        EXPECT_EQ(box.currentText().left(2).toStdString(), chosen->Entry.Designator);
    }
    // A source that cannot be opened says why as its tooltip; the machine's entry has none.
    EXPECT_FALSE(box.itemData(0, Qt::ToolTipRole).isValid());
    for (int i = 1; i < box.count(); ++i) {
        const QString reason = box.itemData(i, Qt::ToolTipRole).toString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(box.itemText(i).contains("(" + reason + ")")) << box.itemText(i).toStdString();
    }
}

// An empty box names no drive, so Find reads no volume.
TEST(DriveBox, AnEmptyBoxChoosesNoDrive)
{
    QTemporaryDir folder;
    DriveBox box(nullptr);
    box.WatchDrives(folder.filePath("partitions").toStdString(), [] { return std::vector<WindowDrive>{}; });
    box.ListMachineDrives();
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(box.ChosenDrive());
}

} // namespace
} // namespace velmora
