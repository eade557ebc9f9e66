// The window over the sources a user names: disk images with partition tables,
// containers, and sources it cannot scan, each with its reason.

#include "FixtureManifest.h"
#include "MainWindowDriver.h"
#include "SyntheticVolume.h"
#include "platform/MountPoint.h"
#include "platform/qt/Settings.h"
#include "ui/ConfirmationBox.h"
#include "ui/ImageDialog.h"
#include "ui/InformationBox.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

namespace velmora {
namespace {

using Window = test::MainWindowDriver;

std::string SourceFixture(const std::string& name) { return test::FixtureDir() + "/sources/" + name; }

QStringList EntriesOf(const Window& window, const std::string& path)
{
    QStringList entries;
    const QComboBox* box = window.Control<QComboBox>("driveBox");
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).contains(QString::fromStdString(path))) entries << box->itemText(i);
    return entries;
}

void Choose(const Window& window, const QString& entry)
{
    auto* box = window.Control<QComboBox>("driveBox");
    box->setCurrentIndex(box->findText(entry));
}

// The deleted files a scan of `entry` lists, section and key each.
std::size_t ScannedEntries(const std::string& path, const QString& entryPart)
{
    Window window(path);
    for (const QString& entry : EntriesOf(window, path))
        if (entry.contains(entryPart)) Choose(window, entry);
    window.Click("findButton");
    return window.State().Scan.Results.LineCount();
}

// Each NTFS volume of a partitioned disk or a container is an entry of its own, and
// scans as the volume itself does.
TEST(SourceWindow, EachNTFSVolumeOfASourceIsAnEntryAndScansAsTheVolume)
{
    const struct {
        const char* source;
        QStringList entries; // the part of each entry after the path
        const char* scanned; // the entry scanned
        const char* same;    // the fixture volume it holds
    } cases[] = {
        {"gpt-disk.img", {" #2  Basic", " #3  Demo"}, "#2", "basic"},
        {"mbr-disk.img", {" #1  Sector4K", " #5  Cluster512", " #6  Cluster64K"}, "#5", "cluster512"},
        {"basic.qcow2", {"  Basic"}, "basic.qcow2", "basic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string path = SourceFixture(c.source);
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " was not made";
        Window window(path);
        const QStringList entries = EntriesOf(window, path);
        ASSERT_EQ(entries.size(), c.entries.size()) << entries.join(" | ").toStdString();
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_TRUE(entries[i].contains("(NTFS)  " + QString::fromStdString(path) + c.entries[i]))
                << entries[i].toStdString();
        }
        EXPECT_EQ(ScannedEntries(path, c.scanned), ScannedEntries(test::Fixture(c.same).ImagePath(), ""));
    }
}

// An image whose partition table is gone shows the volumes found on it by search, each
// an entry that says so and scans as the volume itself does.
TEST(SourceWindow, VolumesFoundBySearchAreEntriesThatSaySo)
{
    const std::string disk = SourceFixture("mbr-disk.img");
    if (!std::filesystem::exists(disk)) GTEST_SKIP() << disk << " was not made";
    QTemporaryDir folder;
    const std::string path = folder.filePath("no-table.img").toStdString();
    std::filesystem::copy_file(disk, path);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(512, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    Window window(path);
    const QStringList entries = EntriesOf(window, path);
    const QStringList expected = {" #1, found by search  Sector4K", " #2, found by search  Cluster512",
                                  " #3, found by search  Cluster64K"};
    ASSERT_EQ(entries.size(), expected.size()) << entries.join(" | ").toStdString();
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i].contains("(NTFS)  " + QString::fromStdString(path) + expected[i])) << entries[i].toStdString();
    EXPECT_EQ(ScannedEntries(path, "#2,"), ScannedEntries(test::Fixture("cluster512").ImagePath(), ""));
}

std::string TempFile(const QTemporaryDir& folder, const char* name, const std::vector<std::byte>& bytes)
{
    const std::string path = folder.filePath(name).toStdString();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A source that cannot be scanned says why in its entry, and Find says it again under
// its warning.
TEST(SourceWindow, ASourceThatCannotBeScannedSaysWhy)
{
    QTemporaryDir folder;
    const std::string missing = folder.filePath("missing.img").toStdString();
    std::vector<std::byte> withTable(64 * 1024);
    // An MBR with one Linux partition and nothing on it.
    withTable[446 + 4] = std::byte{0x83};
    withTable[446 + 8] = std::byte{1};
    withTable[446 + 12] = std::byte{100};
    withTable[510] = std::byte{0x55};
    withTable[511] = std::byte{0xAA};
    const struct {
        const char* name;
        std::string path;
        QString reason;
        QString warning;
        bool deepScanOffered;
    } cases[] = {
        {"missing", missing, "No such file or device", "Drive not found!", false},
        {"a disk without NTFS", TempFile(folder, "linux.img", withTable), "Not NTFS", "No NTFS volume found!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.path);
        const QStringList entries = EntriesOf(window, c.path);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries[0].contains(c.reason)) << entries[0].toStdString();
        // The disk that can be read is offered the deep scan under the warning and why.
        if (c.deepScanOffered)
            ConfirmationBox::SetNextAnswer(false);
        else
            InformationBox::AnswerNextWithOk();
        window.Click("findButton");
        const auto shown = c.deepScanOffered ? ConfirmationBox::Answered() : InformationBox::Answered();
        ASSERT_TRUE(shown);
        const QStringList lines = shown->Text.split('\n');
        ASSERT_EQ(lines.size(), c.deepScanOffered ? 4 : 2) << shown->Text.toStdString();
        EXPECT_EQ(lines[0], c.warning);
        EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
    }
}

// The block device mounted read-write at /, when the machine has one this test can read.
std::optional<std::string> RootDevice()
{
    std::ifstream mountinfo("/proc/self/mountinfo");
    for (std::string line; std::getline(mountinfo, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers, root, mountPoint;
        fields >> id >> parent >> numbers >> root >> mountPoint;
        const auto separator = line.find(" - ");
        if (mountPoint != "/" || separator == std::string::npos) continue;
        std::istringstream after(line.substr(separator + 3));
        std::string type, source;
        after >> type >> source;
        const auto mount = MountOf(source);
        if (source.starts_with("/dev/") && std::filesystem::is_block_file(source) && ::access(source.c_str(), R_OK) == 0 &&
            mount && mount->ReadWrite)
            return source;
    }
    return std::nullopt;
}

// Before a scan of a volume mounted read-write the window warns, and No leaves it unscanned.
TEST(SourceWindow, AVolumeMountedReadWriteIsScannedOnlyAfterAWarning)
{
    const auto device = RootDevice();
    if (!device) GTEST_SKIP() << "no readable block device is mounted read-write at /";
    Window window(*device);
    const QStringList entries = EntriesOf(window, *device);
    ASSERT_FALSE(entries.isEmpty());
    Choose(window, entries[0]);
    ConfirmationBox::SetNextAnswer(false);
    InformationBox::AnswerNextWithOk(); // would answer the warning of a scan that ran and failed
    window.Click("findButton");
    const auto asked = ConfirmationBox::Answered();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Caption, "Warning");
    EXPECT_TRUE(asked->Text.startsWith(QString::fromStdString(*device) + " is mounted read-write on /. ")) << asked->Text.toStdString();
    EXPECT_TRUE(asked->Text.endsWith("Scan it anyway?")) << asked->Text.toStdString();
    EXPECT_FALSE(InformationBox::Answered()) << "no scan ran, so no check failed";
    EXPECT_EQ(window.State().Scan.Results.LineCount(), 0u);
}

// "Open image..." adds the volumes of the image chosen, once, and chooses the first.
TEST(SourceWindow, OpenImageAddsTheImagesVolumes)
{
    const std::string image = SourceFixture("gpt-disk.img");
    if (!std::filesystem::exists(image)) GTEST_SKIP() << image << " was not made";
    Window window("/nonexistent.img");
    auto* box = window.Control<QComboBox>("driveBox");
    const int before = box->count();
    for (const QString& answer : {QString(), QString::fromStdString(image), QString::fromStdString(image)}) {
        SCOPED_TRACE(answer.isEmpty() ? "cancelled" : "chosen");
        ImageDialog::SetNextAnswer(answer);
        window.Click("openImageButton");
        ASSERT_TRUE(ImageDialog::Answered());
        EXPECT_EQ(ImageDialog::Answered()->Caption, "Open image...");
        for (const char* pattern : {"*.img", "*.E01", "*.vhd", "*.vhdx", "*.vmdk", "*.qcow2", "*.001", "(*)"})
            EXPECT_TRUE(ImageDialog::Answered()->Text.contains(pattern)) << pattern;
        EXPECT_EQ(box->count(), answer.isEmpty() ? before : before + 2) << "listed once";
    }
    EXPECT_EQ(box->currentIndex(), before);
    EXPECT_TRUE(box->currentText().contains(QString::fromStdString(image) + " #2"));
    window.Click("findButton");
    EXPECT_GT(window.State().Scan.Results.LineCount(), 0u);
}

// A damaged boot sector is read from its backup, and the status bar says so.
TEST(SourceWindow, TheStatusBarTellsWhenABackupWasUsed)
{
    QTemporaryDir folder;
    const std::string image = folder.filePath("noboot.img").toStdString();
    std::filesystem::copy_file(test::Fixture("basic").ImagePath(), image);
    {
        std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
        const std::string zeros(512, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    Window window(image);
    const QStringList entries = EntriesOf(window, image);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries[0].contains("(Not NTFS")) << "it may be NTFS with a damaged boot sector";
    window.Click("findButton");
    EXPECT_GT(window.State().Scan.Results.LineCount(), 0u);
    EXPECT_TRUE(window.Control<QLabel>("statusNotePanel")->text().contains("backup")) << "the note";

    // A sound volume leaves the note empty.
    Window sound(test::Fixture("basic").ImagePath());
    sound.Click("findButton");
    EXPECT_TRUE(sound.Control<QLabel>("statusNotePanel")->text().isEmpty());
}

// With both boot sectors unusable, the warning says what is wrong with the first one.
TEST(SourceWindow, BothBootSectorsDamagedNamesTheFirstOnesFault)
{
    QTemporaryDir folder;
    const std::string image = folder.filePath("badboot.img").toStdString();
    std::filesystem::copy_file(test::Fixture("basic").ImagePath(), image);
    const auto size = std::filesystem::file_size(image);
    {
        std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
        const char sectorSize3000[] = {'\xB8', '\x0B'}; // bytes per sector, at byte 11
        for (const std::uint64_t sector : {std::uint64_t{0}, size - 512}) {
            file.seekp(static_cast<std::streamoff>(sector + 11));
            file.write(sectorSize3000, 2);
        }
    }
    Window window(image);
    ConfirmationBox::SetNextAnswer(false); // the deep scan it offers
    window.Click("findButton");
    ASSERT_TRUE(ConfirmationBox::Answered());
    const QString text = ConfirmationBox::Answered()->Text;
    EXPECT_TRUE(text.contains("sector size")) << text.toStdString();
    EXPECT_TRUE(text.contains("neither can its backup")) << text.toStdString();
}

// An MFT that must be cut says so in the status bar, with how many records were left out.
TEST(SourceWindow, TheStatusBarTellsWhenTheMFTWasCut)
{
    SuppressCompanionNotice(); // 20 records hold no folder to show
    Window window(test::Fixture("basic").ImagePath());
    window.State().Scan.MFTLoadBudget = 20 * 1024;
    window.Click("findButton");
    const MFTLayout& mft = window.State().Scan.MFT;
    ASSERT_TRUE(mft.WasCut());
    const QString note = window.Control<QLabel>("statusNotePanel")->text();
    EXPECT_TRUE(note.startsWith("Only the first 20 of the MFT's " + QString::number(mft.RecordsIn(mft.MFTWholeSize)) +
                                " records fit in memory"))
        << note.toStdString();
}

// An image cut short inside the MFT: the status bar says the image is shorter, and how
// many records lie past its end, where; the files before the cut are listed.
TEST(SourceWindow, TheStatusBarTellsWhichRecordsCouldNotBeRead)
{
    QTemporaryDir folder;
    const std::string image = folder.filePath("cut.img").toStdString();
    std::filesystem::copy_file(test::Fixture("basic").ImagePath(), image);
    std::filesystem::resize_file(image, 16384 + 80 * 1024); // records 80 on are gone
    Window window(image);
    window.Click("findButton");
    EXPECT_GT(window.State().Scan.Results.LineCount(), 0u);
    const QString note = window.Control<QLabel>("statusNotePanel")->text();
    EXPECT_TRUE(note.startsWith("The image is shorter than its volume")) << note.toStdString();
    EXPECT_TRUE(note.contains("92 of the MFT's 172 records lie past the end of the image (bytes 98304-143359, "))
        << note.toStdString();
}

// Disks coming and going list the machine's entries anew; the sources the user added
// follow them under new letters, the chosen entry stays chosen, and nothing changes
// while a scan runs or while the partition list reads the same.
TEST(SourceWindow, TheDriveBoxFollowsDisksComingAndGoing)
{
    QTemporaryDir folder;
    const std::string partitions = folder.filePath("partitions").toStdString();
    const auto writePartitions = [&](const std::string& text) { std::ofstream(partitions, std::ios::trunc) << text; };
    writePartitions("major minor  #blocks  name\n");
    std::vector<std::string> machine; // the devices the machine has now
    const std::string image = test::Fixture("basic").ImagePath();
    Window window(image);
    window.form->WatchDrives(partitions, [&machine] {
        std::vector<WindowDrive> drives;
        for (const std::string& device : machine) {
            WindowDrive drive;
            drive.Entry.Designator = std::string(1, static_cast<char>('C' + drives.size())) + ":";
            drive.Entry.DevicePath = drive.SourcePath = device;
            drive.Entry.Text = DriveEntryText(drive.Entry.Designator, device, "Disk", 1'000'000);
            drives.push_back(drive);
        }
        return drives;
    });
    auto* box = window.Control<QComboBox>("driveBox");
    const auto entries = [box] {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) texts << box->itemText(i).left(2) + " " + box->itemText(i).split("  ")[1];
        return texts;
    };
    const QString imagePath = QString::fromStdString(image);

    const struct {
        const char* step;
        std::vector<std::string> machine;
        std::string partitionsText;
        const char* choose;  // the entry the user picks first; null: leave the choice
        bool scanning;
        QStringList entries; // designator and path of each entry after the look
        QString chosen;
    } steps[] = {
        {"a disk comes", {"/dev/sdx1"}, "8 1 100 sdx1\n", nullptr, false, {"C: /dev/sdx1", "D: " + imagePath}, "D: " + imagePath},
        {"one before it", {"/dev/sdw1", "/dev/sdx1"}, "8 0 100 sdw1\n8 1 100 sdx1\n", nullptr, false,
         {"C: /dev/sdw1", "D: /dev/sdx1", "E: " + imagePath}, "E: " + imagePath},
        {"the other goes", {"/dev/sdx1"}, "8 1 100 sdx1\n", "/dev/sdx1", false, {"C: /dev/sdx1", "D: " + imagePath}, "C: /dev/sdx1"},
        {"not during a scan", {}, "", nullptr, true, {"C: /dev/sdx1", "D: " + imagePath}, "C: /dev/sdx1"},
        {"after the scan", {}, "", nullptr, false, {"C: " + imagePath}, "C: " + imagePath},
        {"the same list", {"/dev/sdv1"}, "", nullptr, false, {"C: " + imagePath}, "C: " + imagePath},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.choose) box->setCurrentIndex(box->findText(QString::fromStdString(step.choose), Qt::MatchContains));
        machine = step.machine;
        writePartitions("major minor  #blocks  name\n" + step.partitionsText);
        window.State().Scan.ScanActive = step.scanning;
        window.form->CheckDriveChanges();
        window.State().Scan.ScanActive = false;
        EXPECT_EQ(entries(), step.entries);
        EXPECT_EQ(entries().value(box->currentIndex()), step.chosen);
    }
}

} // namespace
} // namespace velmora
