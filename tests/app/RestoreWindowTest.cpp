// The window's restore step: destination, options, result box.

#include "ExtensionRecords.h"
#include "OpenedUrls.h"
#include "ScannedWindow.h"
#include "Screenshot.h"
#include "platform/qt/Settings.h"
#include "scan/RecordFingerprints.h"
#include "scan/ResultEntry.h"
#include "ui/FolderDialog.h"
#include "ui/InformationBox.h"
#include "ui/RestoreResultBox.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace velmora {
namespace {

using test::ScannedWindow;

// Checks every row of the shown folder and restores them into the window's temp folder.
void RestoreAllShown(ScannedWindow& window, RestoreResultBox::Answer answer = RestoreResultBox::Answer::Ok)
{
    for (int row = 0; row < window.FileCount(); ++row) window.SetChecked(row, true);
    window.SetCurrent(0);
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(answer);
    window.Click("restoreButton");
}

// The folder structure is kept unless the flat layout is checked; named streams go beside
// their file only when asked for. Both choices stay for the next session.
TEST(RestoreWindow, KeepsTheFolderStructureUnlessFlatAndStreamsWhenAsked)
{
    const QStringList deep = {"deep", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8"};
    struct Case {
        bool flat;
        bool streams;
        QStringList folder;
        QString name;
        QString output;
    };
    const Case cases[] = {
        {false, false, deep, "file.txt", "deep/l1/l2/l3/l4/l5/l6/l7/l8/file.txt"},
        {true, false, deep, "file.txt", "file.txt"},
        {false, false, {"Downloads"}, "setup-notes.txt", "Downloads/setup-notes.txt"},
        {false, true, {"Downloads"}, "setup-notes.txt", "Downloads/setup-notes.txt"},
        {true, true, {"Downloads"}, "setup-notes.txt", "setup-notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString() + (c.streams ? " with streams" : ""));
        ScannedWindow window;
        EXPECT_FALSE(window.Control<QCheckBox>("flatLayoutCheck")->isChecked()) << "folders are kept by default";
        EXPECT_FALSE(window.Control<QCheckBox>("streamsCheck")->isChecked());
        window.Control<QCheckBox>("flatLayoutCheck")->setChecked(c.flat);
        window.Control<QCheckBox>("streamsCheck")->setChecked(c.streams);
        window.Select(c.folder);
        window.SetCurrent(window.Row(c.name));
        FolderDialog::SetNextAnswer(window.out.path());
        RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
        window.Click("restoreButton");

        EXPECT_EQ(window.OutputSha(c.output), window.Manifest("/" + c.folder.join('/').toStdString() + "/" + c.name.toStdString()).sha256);
        const QString stream = c.output + ":Zone.Identifier";
        const bool hasStream = c.name == "setup-notes.txt";
        EXPECT_EQ(QFileInfo::exists(window.out.path() + "/" + stream), hasStream && c.streams);
        if (hasStream && c.streams) {
            EXPECT_EQ(window.OutputSha(stream), window.fixture.streams.at(0).sha256);
        }
        EXPECT_EQ(ReadRegString(FlatLayoutValue) == "True", c.flat);
        EXPECT_EQ(ReadRegString(RestoreStreamsValue) == "True", c.streams);
    }
}

// A folder on the scanned volume (here below where a stand-in says it is mounted) is
// refused with the reason and the dialog comes again; a stored last destination on the
// volume is not where the dialog opens.
TEST(RestoreWindow, ADestinationOnTheScannedVolumeIsRefusedAndAskedAgain)
{
    ScannedWindow window;
    QTemporaryDir mounted;
    ASSERT_TRUE(QDir(mounted.path()).mkpath("Recovered"));
    window.form->SetMountLookup([&](const std::string&) { return std::optional<std::string>(mounted.path().toStdString()); });
    WriteRegString(RestoreFolderValue, mounted.path());
    window.Select({});
    window.SetCurrent(window.Row("ab.txt"));

    FolderDialog::SetNextAnswer(mounted.path() + "/Recovered");
    FolderDialog::QueueAnswer(window.out.path());
    InformationBox::AnswerNextWithOk();
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");

    ASSERT_TRUE(InformationBox::Answered());
    EXPECT_EQ(InformationBox::Answered()->Caption, "Warning");
    const QString realMounted = QFileInfo(mounted.path()).canonicalFilePath();
    EXPECT_EQ(InformationBox::Answered()->Text,
              "Please choose a folder on another drive: restoring onto the scanned volume could overwrite the very files "
              "being recovered.\nthe folder " + realMounted + "/Recovered lies on the volume being recovered (mounted at " +
                  realMounted + ")");
    ASSERT_TRUE(FolderDialog::Answered());
    EXPECT_EQ(FolderDialog::Answered()->Text, QDir::homePath()) << "never opened on the scanned volume";
    EXPECT_TRUE(QDir(mounted.path() + "/Recovered").isEmpty());
    EXPECT_EQ(window.OutputSha("ab.txt"), window.Manifest("/a=b.txt").sha256);
    EXPECT_EQ(ReadRegString(RestoreFolderValue), window.out.path());
}

// The result box counts each outcome and lists the files that were not exact with why:
// one whose runs went with its extension record (blanked here: zeros at its end), one
// whose record the scan never saw. Open folder hands the destination to the desktop.
TEST(RestoreWindow, ResultBoxCountsOutcomesAndTellsWhyFilesWereNotExact)
{
    ScannedWindow window("restore");
    test::OpenedUrls opened;
    window.form->SetUrlOpener(opened.Opener());
    window.Select({});
    const std::u16string root = window.State().CurrentFolder;
    ScanState& scan = window.State().Scan;
    const auto lost = std::find_if(window.fixture.files.begin(), window.fixture.files.end(),
                                   [](const test::ManifestFile& f) { return f.Has("name-lost"); });
    ASSERT_NE(lost, window.fixture.files.end());
    const std::int64_t recordSize = window.fixture.mftRecordSize;
    const std::int64_t offset = lost->record * recordSize;
    std::vector<std::byte> record;
    ASSERT_TRUE(ReadLoadedRecord(scan, static_cast<std::uint64_t>(lost->record), record));
    scan.Results.Write(root, u"many-runs.log", MakeEntryValue(offset, lost->size, ""));
    scan.Fingerprints.Add(offset, RecordFingerprint(record));
    ASSERT_EQ(test::BlankDataExtensions(scan, static_cast<std::uint64_t>(lost->record)), 1);
    scan.Results.Write(root, u"unseen.bin", MakeEntryValue(30 * recordSize, 10, "")); // no fingerprint
    window.FolderTree()->setCurrentItem(nullptr);
    window.Select({});
    RestoreAllShown(window, RestoreResultBox::Answer::OpenFolder);

    ASSERT_TRUE(RestoreResultBox::Answered());
    const QStringList lines = RestoreResultBox::Answered()->Text.split('\n');
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"Restored exactly: 0", "Restored in part: 1", "Not restored: 1",
                                            "Restored into " + window.out.path(), "Files not restored exactly:"}));
    const QString folder = QString::fromStdU16String(root);
    const QStringList details = lines.mid(5);
    EXPECT_TRUE(details.contains(folder + "unseen.bin: changed since the scan; scan again")) << details.join('\n').toStdString();
    // The runs of the base record reach byte 884736.
    EXPECT_TRUE(details.contains(folder + "many-runs.log: partial; bytes 884736-" + QString::number(lost->size - 1) +
                                 " are zeros: the record no longer says where these bytes lie; restored, but its clusters "
                                 "could not all be judged"))
        << details.join('\n').toStdString();

    auto* box = window.form->findChild<RestoreResultBox*>("restoreResultBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(test::Find<QListWidget>(*box, "detailsList")->count(), 2);
    EXPECT_EQ(test::Find<QPushButton>(*box, "openFolderButton")->text(), "&Open folder");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(window.out.path())});
    EXPECT_TRUE(std::filesystem::exists((window.out.path() + "/many-runs.log").toStdString()));
    EXPECT_FALSE(std::filesystem::exists((window.out.path() + "/unseen.bin").toStdString())) << "nothing written for it";
    test::SaveScreenshot(*box, "restore-result");
}

// Checks only `name` of the shown folder, restores it into the window's output folder and
// gives the result box's lines; none when no box came.
QStringList RestoreOnly(ScannedWindow& window, const QString& name)
{
    for (int row = 0; row < window.FileCount(); ++row)
        window.SetChecked(row, window.Cell(row, FileListModel::NameColumn).toString() == name);
    window.SetCurrent(window.Row(name));
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");
    return RestoreResultBox::Answered() ? RestoreResultBox::Answered()->Text.split('\n') : QStringList();
}

// A file written exactly whose clusters were partly taken before the scan says so.
TEST(RestoreWindow, ResultBoxTellsWhatWasOverwrittenBeforeTheScan)
{
    ScannedWindow window("verdict");
    window.Select({"Taken"});
    const QStringList lines = RestoreOnly(window, "part.bin");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.value(0), "Restored exactly: 1");
    EXPECT_EQ(lines.value(5), QString::fromStdU16String(window.State().CurrentFolder) +
                                  "part.bin: restored, but 38% was overwritten before the scan");
    EXPECT_TRUE(QFileInfo::exists(window.out.path() + "/Taken/part.bin"));
}

// The verdict volume with its $Bitmap record marked bad, in a folder that lasts the test.
struct NoBitmapImage {
    QTemporaryDir folder;
    std::string path = (folder.path() + "/no-bitmap.img").toStdString();
    NoBitmapImage() { test::Fixture("verdict").WriteCopyWithSignature(6, test::BadRecordSignature, path); }
};

// Without $Bitmap the result box says that the files it restored could not be judged.
TEST(RestoreWindow, ResultBoxSaysWhenTheFilesCouldNotBeJudged)
{
    NoBitmapImage image;
    ScannedWindow window("verdict", image.path);
    window.Select({"Kept"});
    const QStringList lines = RestoreOnly(window, "left-alone.txt");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.value(0), "Restored exactly: 1");
    EXPECT_TRUE(lines.contains("1 restored files could not be judged (record 6 ($Bitmap) is damaged): they hold what "
                               "their clusters held at the scan, but those clusters may belong to other files now."))
        << lines.join('\n').toStdString();
    EXPECT_EQ(window.OutputSha("Kept/left-alone.txt"), window.Manifest("/Kept/left-alone.txt").sha256);
    auto* box = window.form->findChild<RestoreResultBox*>("restoreResultBox");
    ASSERT_NE(box, nullptr);
    test::SaveScreenshot(*box, "restore-result-unjudged");
}

// "Restore folder with subfolders" on a folder the tree's menu was opened on, not the one
// chosen: every listed file of it and of the folders beneath it goes below the destination
// in its folders, flat layout or not, and nothing of any other folder.
TEST(RestoreWindow, AFolderWithItsSubfoldersKeepsItsStructure)
{
    struct Case {
        QStringList folder;
        bool flat;
        std::set<std::string> outputs; // below the destination, as in the fixture
    };
    const Case cases[] = {
        {{"Old Project"}, false, {"/Old Project/plan.txt", "/Old Project/budget.csv", "/Old Project/drafts/draft1.txt"}},
        {{"deep", "l1", "l2"}, true, {"/deep/l1/l2/l3/l4/l5/l6/l7/l8/file.txt", "/deep/l1/l2/l3/l4/l5/l6/l7/l8/big.bin"}},
        {{"Old Project", "drafts"}, false, {"/Old Project/drafts/draft1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.join('/').toStdString());
        ScannedWindow window;
        window.Control<QCheckBox>("flatLayoutCheck")->setChecked(c.flat);
        window.Select({"Documents"});
        QTreeWidget* tree = window.FolderTree();
        QTreeWidgetItem* node = window.Node(c.folder);
        tree->scrollToItem(node); // opens the folders above it
        emit tree->customContextMenuRequested(tree->visualItemRect(node).center());
        auto* menu = window.Control<QMenu>("folderTreeMenu");
        auto* action = window.Control<QAction>("restoreFolderAction");
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->text(), "Restore folder with &subfolders");
        FolderDialog::SetNextAnswer(window.out.path());
        RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
        action->trigger();
        menu->hide();

        ASSERT_TRUE(RestoreResultBox::Answered());
        EXPECT_TRUE(RestoreResultBox::Answered()->Text.startsWith(
            QString("Restored exactly: %1\n").arg(c.outputs.size())))
            << RestoreResultBox::Answered()->Text.toStdString();
        std::set<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(window.out.path().toStdString()))
            if (entry.is_regular_file())
                written.insert(entry.path().string().substr(window.out.path().toStdString().size()));
        EXPECT_EQ(written, c.outputs);
        for (const std::string& path : c.outputs)
            EXPECT_EQ(window.OutputSha(QString::fromStdString(path.substr(1))), window.Manifest(path).sha256) << path;
    }
}

} // namespace
} // namespace velmora
