// The deep scan in the window: over an image whose boot sectors or record 0 are gone it
// lists the files of the records it finds, deleted and existing, in their folders; Find
// offers it when its checks fail or find too little; Stop and closing keep what was read.

#include "DamageCases.h"
#include "FixtureManifest.h"
#include "MainWindowDriver.h"
#include "ScanRun.h"
#include "Screenshot.h"
#include "TemporaryFolder.h"
#include "language/DeepScanTexts.h"
#include "language/Messages.h"
#include "platform/FileVolumeDevice.h"
#include "platform/qt/Settings.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"
#include "ui/ConfirmationBox.h"
#include "ui/FileSystemChoiceBox.h"
#include "ui/InformationBox.h"
#include "ui/LanguageText.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace velmora {
namespace {

using Window = test::MainWindowDriver;
using test::FixtureManifest;
using test::ManifestFile;

// A copy of the populated 4 KiB volume with one way of losing it applied.
struct DamagedImage {
    test::TemporaryFolder folder;
    FixtureManifest fixture = test::DamagedFixture("populated4k");
    std::string path;

    explicit DamagedImage(const char* damage)
        : path(test::CopyWithDamage(fixture, test::DamageCaseNamed(damage), folder.path.string()))
    {
    }
};

// What the window lists, by record: the folder path (no designator) and the name.
using Listing = std::map<std::int64_t, std::pair<std::string, std::string>>;
Listing ListedByRecord(const ResultStore& results, std::int64_t recordSize)
{
    Listing listed;
    for (const auto& section : results.SectionNames())
        for (const auto& line : results.Lines(section)) {
            const auto entry = ParseEntryValue(line.Value);
            if (!entry) continue;
            std::string folder = ToUtf8(section).substr(2); // "D:\a\b\" -> "\a\b\"
            std::replace(folder.begin(), folder.end(), '\\', '/');
            listed[entry->RecordOffset / recordSize] = {folder, ToUtf8(line.Key)};
        }
    return listed;
}
Listing ListedByRecord(const Window& window, std::int64_t recordSize)
{
    return ListedByRecord(window.State().Scan.Results, recordSize);
}

QString Note(const Window& window) { return window.Control<QLabel>("statusNotePanel")->text(); }

// Every file of the manifest with data is listed under its own folder path, deleted and
// live alike; the listed filter shows both. Returns how many were deleted and live.
std::pair<std::size_t, std::size_t> ExpectEveryFileInItsFolder(const Window& window, const FixtureManifest& fixture)
{
    const auto listed = ListedByRecord(window, fixture.mftRecordSize);
    std::size_t deleted = 0, live = 0;
    for (const ManifestFile& file : fixture.files) {
        if (file.size == 0) continue;
        SCOPED_TRACE(file.path);
        const auto found = listed.find(file.record);
        (file.live ? live : deleted) += 1;
        if (found == listed.end()) {
            ADD_FAILURE() << "not listed";
            continue;
        }
        EXPECT_EQ(found->second.first, file.Folder());
        EXPECT_EQ(found->second.second, file.Name());
    }
    const auto* filter = window.Control<QComboBox>("listedFilter");
    EXPECT_EQ(filter->currentData().toInt(), static_cast<int>(ListedFiles::All));
    return {deleted, live};
}

// The populated volume's files, deleted and live, each in its folder.
void ExpectThePopulatedVolume(const Window& window, const FixtureManifest& fixture)
{
    const auto [deleted, live] = ExpectEveryFileInItsFolder(window, fixture);
    EXPECT_GT(deleted, 700u);
    EXPECT_GT(live, 300u);
}

TEST(DeepScanWindow, ListsTheFilesOfALostVolumeInTheirFolders)
{
    for (const char* damage : {"boot-sectors", "record0-and-mirror"}) {
        SCOPED_TRACE(damage);
        DamagedImage image(damage);
        Window window(image.path);
        ASSERT_TRUE(window.Button("deepScanButton")->isEnabled());
        window.Click("deepScanButton");
        EXPECT_FALSE(window.State().Scan.ScanActive);
        EXPECT_EQ(window.Button("deepScanButton")->text(), "D&eep scan");
        EXPECT_TRUE(window.Button("findButton")->isEnabled());
        EXPECT_FALSE(window.Control<QProgressBar>("progressBar")->isVisible());
        ExpectThePopulatedVolume(window, image.fixture);
        EXPECT_TRUE(Note(window).startsWith("Deep scan: the file system found at byte 0 is listed.")) << Note(window).toStdString();
        EXPECT_FALSE(Note(window).contains("partial"));
        // The folders a person opens: the drive, then the fixture's own.
        ASSERT_EQ(window.FolderTree()->topLevelItemCount(), 1);
        QStringList folders;
        const QTreeWidgetItem* drive = window.FolderTree()->topLevelItem(0);
        for (int i = 0; i < drive->childCount(); ++i) folders << drive->child(i)->text(0);
        for (const char* folder : {"Photos", "Music", "Archive", "Backup"}) EXPECT_TRUE(folders.contains(folder)) << folder;
    }
}

// Two lost volumes one after the other, neither with a boot sector left: the user picks
// one of the file systems found, the one of more records chosen at first, and that one
// is listed.
TEST(DeepScanWindow, SeveralFileSystemsFoundAreOfferedToChooseFrom)
{
    DamagedImage image("boot-sectors");
    const FixtureManifest basic = test::Fixture("basic");
    const std::uint64_t basicStart = std::filesystem::file_size(image.path);
    {
        std::vector<char> bytes(std::filesystem::file_size(basic.ImagePath()));
        std::ifstream(basic.ImagePath(), std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const auto sector = static_cast<std::size_t>(basic.bytesPerSector);
        std::fill_n(bytes.begin(), sector, 0);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(basic.totalSectors) * static_cast<std::ptrdiff_t>(sector), sector, 0);
        std::ofstream(image.path, std::ios::binary | std::ios::app).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Window window(image.path);
    QStringList starts;
    QString startChosenAtFirst;
    test::ModalAnswer<FileSystemChoiceBox> answer([&](FileSystemChoiceBox& box) {
        test::SaveScreenshot(box, "file-system-choice");
        auto* list = test::Find<QTreeWidget>(box, "fileSystemList");
        for (int row = 0; row < list->topLevelItemCount(); ++row) starts << list->topLevelItem(row)->text(0);
        if (list->currentItem()) startChosenAtFirst = list->currentItem()->text(0);
        const int basicRow = static_cast<int>(starts.indexOf(QLocale().toString(static_cast<qulonglong>(basicStart))));
        if (basicRow >= 0) list->setCurrentItem(list->topLevelItem(basicRow));
        test::Find<QPushButton>(box, "chooseButton")->click();
    });
    window.Click("deepScanButton");
    ASSERT_TRUE(answer.Answered()) << "no choice was offered";
    EXPECT_EQ(starts, QStringList({"0", QLocale().toString(static_cast<qulonglong>(basicStart))}));
    EXPECT_EQ(startChosenAtFirst, "0") << "the file system of more records";
    // What Find lists of the intact volume, the deep scan lists too, under the same folders.
    test::ScanRun intact;
    intact.Find(std::make_shared<FileVolumeDevice>(basic.ImagePath()));
    const Listing found = ListedByRecord(window, basic.mftRecordSize);
    const Listing expected = ListedByRecord(intact.state.Results, basic.mftRecordSize);
    ASSERT_GT(expected.size(), 10u);
    for (const auto& [record, file] : expected) {
        const auto listed = found.find(record);
        ASSERT_NE(listed, found.end()) << file.first << file.second;
        EXPECT_EQ(listed->second, file);
    }
    EXPECT_LT(found.size(), 1000u) << "the populated volume's files are not among them";
    EXPECT_TRUE(Note(window).startsWith("Deep scan: the file system found at byte " +
                                        QLocale().toString(static_cast<qulonglong>(basicStart))))
        << Note(window).toStdString();
}

// An MFT alone, copied out of its volume: no cluster of the volume is there, so the files
// are listed with their names and folders, and each verdict says why no data can come.
TEST(DeepScanWindow, RecordsWithoutTheirVolumeAreListedWithoutData)
{
    const FixtureManifest fixture = test::DamagedFixture("populated4k");
    test::TemporaryFolder folder;
    const std::string mftOnly = (folder.path / "mft-only.img").string();
    {
        const auto cluster = static_cast<std::uint64_t>(fixture.ClusterBytes());
        std::vector<char> bytes(static_cast<std::size_t>(fixture.mftExtents.at(0).Count) * cluster);
        std::ifstream image(fixture.ImagePath(), std::ios::binary);
        image.seekg(static_cast<std::streamoff>(static_cast<std::uint64_t>(fixture.mftExtents.at(0).LCN) * cluster));
        image.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(mftOnly, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Window window(mftOnly);
    window.Click("deepScanButton");
    ExpectThePopulatedVolume(window, fixture);
    window.FolderTree()->setCurrentItem(window.FolderTree()->topLevelItem(0)->child(0));
    ASSERT_GT(window.FileCount(), 0);
    // A file held in its record comes back from the record alone; the others cannot.
    int withoutData = 0;
    for (int row = 0; row < window.FileCount(); ++row)
        withoutData += window.Cell(row, FileListModel::VerdictColumn, Qt::ToolTipRole)
                           .toString()
                           .contains("where its clusters lie is not known");
    EXPECT_GT(withoutData, 0);
}

// Find whose checks fail says why and offers the deep scan: No leaves the window as it
// was, Yes runs it at once.
TEST(DeepScanWindow, FindOffersItWhenTheChecksFail)
{
    const struct {
        const char* damage;
        QString warning;
    } cases[] = {
        {"boot-sectors", "No NTFS volume found!"},
        {"record0-and-mirror", "Access to MFT denied!"},
    };
    for (const auto& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.damage) + (yes ? " Yes" : " No"));
            DamagedImage image(c.damage);
            Window window(image.path);
            ConfirmationBox::SetNextAnswer(yes);
            window.Click("findButton");
            const auto asked = ConfirmationBox::Answered();
            ASSERT_TRUE(asked) << "no offer came";
            EXPECT_EQ(asked->Caption, "Warning");
            const QStringList lines = asked->Text.split('\n');
            EXPECT_EQ(lines.first(), c.warning);
            EXPECT_GE(lines.size(), 4) << "the warning, why, and the offer";
            EXPECT_EQ(lines.last(), Text(window.State().LanguageFile, DeepScanTexts::OfferAfterFailure));
            if (yes)
                ExpectThePopulatedVolume(window, image.fixture);
            else
                EXPECT_EQ(window.FolderTree()->topLevelItemCount(), 0);
            EXPECT_FALSE(window.State().Scan.ScanActive);
        }
    }
}

// A Find that passes but lists far fewer records than the volume could hold says so in
// the status line and names the deep scan; a volume in use as usual hears nothing of it.
TEST(DeepScanWindow, FindOffersItWhenTheMFTIsFreshlyFormatted)
{
    SuppressCompanionNotice(); // the formatted volume has no folder to show
    const struct {
        const char* name;
        std::string image;
        bool offered;
    } cases[] = {
        {"quick-formatted", test::DamagedFixture("formatted4k").ImagePath(), true},
        {"populated", test::DamagedFixture("populated4k").ImagePath(), false},
        {"basic", test::Fixture("basic").ImagePath(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.image);
        window.Click("findButton");
        EXPECT_EQ(Note(window).contains("deep scan (Ctrl+D)"), c.offered) << Note(window).toStdString();
        if (c.offered) {
            EXPECT_TRUE(Note(window).contains("The MFT holds only 28 records")) << Note(window).toStdString();
        }
    }
}

// The searched image, with every read from `gate` on held until the test opens it (or a
// few seconds pass): the search is still reading when the test stops it.
class GatedDevice final : public VolumeDevice {
public:
    GatedDevice(std::shared_ptr<const VolumeDevice> inner, std::uint64_t gate) : inner_(std::move(inner)), gate_(gate) {}

    void Open() { open_ = true; }

    bool Exists() const override { return inner_->Exists(); }
    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (byteOffset >= gate_ && !open_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return inner_->ReadAt(byteOffset, buffer);
    }
    std::uint64_t NextDataAt(std::uint64_t byteOffset) const override { return inner_->NextDataAt(byteOffset); }

private:
    std::shared_ptr<const VolumeDevice> inner_;
    std::uint64_t gate_;
    std::atomic<bool> open_ = false;
};

// Stopped after its first block, by Stop or by closing the window, the deep scan asks as
// Find does; after Stop it lists the files of the bytes read and says the list is partial,
// after closing it closes.
TEST(DeepScanWindow, StopOrCloseDuringTheSearchAsksAndKeepsWhatWasRead)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "Stop");
        DamagedImage image("boot-sectors");
        Window window(image.path);
        std::shared_ptr<GatedDevice> gated;
        window.form->SetDeepScanDevice([&](std::shared_ptr<const VolumeDevice> device) {
            gated = std::make_shared<GatedDevice>(std::move(device), std::uint64_t{8} << 20);
            return gated;
        });
        std::optional<AnsweredShowing> asked;
        QString progress;
        QTimer poll;
        poll.setInterval(1);
        // Once the first blocks are read and the gate holds the rest: Stop, answered Yes.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto* bar = window.Control<QProgressBar>("progressBar");
            if (!bar->isVisible() || bar->value() < 10) return;
            poll.stop();
            progress = Note(window);
            EXPECT_EQ(window.Button("deepScanButton")->text(), "&Stop");
            EXPECT_FALSE(window.Button("findButton")->isEnabled());
            ConfirmationBox::SetNextAnswer(true);
            if (closing)
                window.form->close();
            else
                window.Click("deepScanButton");
            asked = ConfirmationBox::Answered();
            gated->Open();
        });
        poll.start();
        window.Click("deepScanButton");
        poll.stop();
        ASSERT_TRUE(asked) << "Stop did not ask";
        EXPECT_EQ(asked->Text, Text(window.State().LanguageFile, Messages::CancelScan));
        EXPECT_TRUE(progress.contains(" of 40.0 MB read")) << progress.toStdString();
        EXPECT_FALSE(window.State().Scan.ScanActive);
        if (closing) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(window.form->isVisible()) << "the window closes once the scan has stopped";
            continue;
        }
        EXPECT_TRUE(window.form->isVisible());
        EXPECT_TRUE(Note(window).contains("The deep scan was stopped after ")) << Note(window).toStdString();
        EXPECT_TRUE(Note(window).contains(" of 40.0 MB: the list is partial")) << Note(window).toStdString();
        // The MFT lies in the bytes read: what it held is listed.
        EXPECT_GT(ListedByRecord(window, image.fixture.mftRecordSize).size(), 1000u);
        EXPECT_EQ(window.Button("deepScanButton")->text(), "D&eep scan");
    }
}

} // namespace
} // namespace velmora
