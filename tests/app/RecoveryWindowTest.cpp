/*
 * Takes a scanned window through listing, previewing and restoring deleted files, and compares the
 * results with the fixture's manifest. Each test selects a folder first, because rows, check marks
 * and the current row belong to the list on screen. Answers to boxes are queued before the click
 * that opens them, since that click returns after the box has closed. To reach the failures, some
 * tests write entries of their own into the scan results and others put a failing device under the
 * finished scan.
 */
#include "FaultyFixture.h"
#include "OneAdvance.h"
#include "ScannedWindow.h"
#include "scan/ResultEntry.h"
#include "Screenshot.h"
#include "Sha256.h"
#include "ui/ConfirmationBox.h"
#include "ui/FolderDialog.h"
#include "ui/InformationBox.h"
#include "ui/PreviewWindow.h"
#include "ui/RestoreResultBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora {
namespace {

using test::ScannedWindow;
using enum FileListModel::Column;

TEST(RecoveryWindow, SelectingAFolderListsItsDeletedFiles)
{
    ScannedWindow window;
    window.Select({"data"});
    EXPECT_EQ(QString::fromStdU16String(window.State().CurrentFolder), window.Designator() + "\\data\\");
    ASSERT_EQ(window.FileCount(), 2);
    const int row = window.Row("fragmented.log");
    // The column shows the size rounded in units of 1024, so 60000 bytes become 58.6 KB (60000 /
    // 1024 = 58.59). The tooltip checked next keeps the exact number.
    EXPECT_EQ(window.Cell(row, SizeColumn), QLocale().formattedDataSize(60000, 1, QLocale::DataSizeTraditionalFormat));
    EXPECT_EQ(window.Cell(row, SizeColumn, Qt::ToolTipRole), QLocale().toString(60000) + " bytes");
    EXPECT_FALSE(window.Cell(row, CreatedColumn).toString().isEmpty());
    EXPECT_FALSE(window.Checked(row));
    EXPECT_FALSE(window.Cell(row, NameColumn, Qt::DecorationRole).value<QIcon>().isNull());
    // The role returns a set of flags, so the horizontal one is masked out and a vertical one does
    // not disturb the check.
    EXPECT_EQ(window.Cell(row, SizeColumn, Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(window.FileList()->isColumnHidden(FolderColumn)) << "one folder's files need no folder column";

    // An empty path selects the drive node, whose files are those of the root.
    window.Select({});
    EXPECT_EQ(window.FileCount(), 10) << "the root's deleted files";
    window.Control<QAction>("checkAllAction")->trigger();
    // Runs over all ten rows, so a check mark that the action left out would show.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(window.Checked(i));
    window.Control<QAction>("uncheckAllAction")->trigger();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(window.Checked(i));
    test::SaveScreenshot(*window.form, "file-list");
}

// At the window's smallest size, no size or date is cut, however large or long.
TEST(RecoveryWindow, SizeAndDateColumnsFitTheirLongestText)
{
    ScannedWindow window;
    window.form->resize(window.form->minimumSize());
    window.Select({});
    const std::u16string folder = window.State().CurrentFolder;
    struct Case {
        std::u16string name;
        std::string value;
    };
    // Each value holds a record offset, a size and a date, parted by "#". The cases are a long
    // date, a size of 1 TiB and a size of zero.
    const Case cases[] = {
        {u"movie.mkv", "0#314572800#Wednesday, 30 September 2026 23:59:59"},
        {u"disk.vhdx", "0#1099511627776#01/02/2026 01:02:03"},
        {u"empty.txt", "0#0#01/02/2026 01:02:03"},
    };
    // Written straight into the results, so sizes are tested that no small image could hold.
    for (const Case& c : cases) window.State().Scan.Results.Write(folder, c.name, c.value);
    // Selecting the folder that is already current would change nothing, and the new entries would
    // not be listed. With no current item first, the next call is a change and fills the list
    // again.
    window.FolderTree()->setCurrentItem(nullptr);
    window.Select({});
    QTreeView* list = window.FileList();
    // Item views leave this much free on each side of a cell's text, so the column has to hold the
    // text and twice the margin.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const int row = window.Row(QString::fromStdU16String(c.name));
        // Skipping two characters passes over "0#", and the conversion stops at the next "#", so
        // the second case gives 1099511627776.
        EXPECT_EQ(window.Cell(row, SizeColumn), QLocale().formattedDataSize(std::stoll(c.value.substr(2)), 1,
                                                            QLocale::DataSizeTraditionalFormat));
        for (int column : {SizeColumn, CreatedColumn}) {
            const QString text = window.Cell(row, column).toString();
            EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2 * margin, list->columnWidth(column)) << text.toStdString();
        }
    }
    EXPECT_EQ(window.Cell(window.Row("movie.mkv"), SizeColumn, Qt::ToolTipRole), QLocale().toString(314572800) + " bytes");
}

TEST(RecoveryWindow, RestoresTheCheckedFilesByteForByte)
{
    ScannedWindow window;
    window.Select({});
    for (const char* name : {"large-report.txt", "naïve café.txt", "ab.txt"})
        window.SetChecked(window.Row(name), true);
    // While rows are checked, the current row must not add a file of its own, which the count of
    // three at the end confirms.
    window.SetCurrent(0);

    std::vector<int> gauge;
    // Records the gauge from the start of the restore, since afterwards its steps can no longer be
    // seen.
    QObject::connect(window.Control<QProgressBar>("progressBar"), &QProgressBar::valueChanged,
                     [&](int value) { gauge.push_back(value); });
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");

    // The first restore starts in the home folder: an image file is mounted nowhere.
    const auto asked = FolderDialog::Answered();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->Caption, "Please select the folder to save restored files");
    EXPECT_EQ(asked->Text, QDir::homePath());
    ASSERT_TRUE(RestoreResultBox::Answered());
    EXPECT_EQ(RestoreResultBox::Answered()->Caption, "Restore finished");
    EXPECT_EQ(RestoreResultBox::Answered()->Text, "Restored exactly: 3\nRestored in part: 0\nNot restored: 0\nRestored into " +
                                                      window.out.path());
    // The gauge moves once per file, in percent cut down to whole numbers: 1 of 3 gives 33, 2 of 3
    // gives 66, and the last gives 100.
    EXPECT_EQ(gauge, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(window.OutputSha("large-report.txt"), window.Manifest("/large-report.txt").sha256);
    EXPECT_EQ(window.OutputSha("naïve café.txt"), window.Manifest("/naïve café.txt").sha256);
    // The file was called a=b.txt on the volume and is listed and restored without the equals
    // sign. The name differs, the bytes must not.
    EXPECT_EQ(window.OutputSha("ab.txt"), window.Manifest("/a=b.txt").sha256);
    // Counts the files, so anything written besides the three checked ones fails here.
    EXPECT_EQ(QDir(window.out.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(window.Button("restoreButton")->text(), "&Restore");
    EXPECT_TRUE(window.Button("findButton")->isEnabled());
    EXPECT_FALSE(window.State().Scan.ScanActive);
}

// A cancelled folder dialog restores nothing; each restore asks again, starting at the
// last destination.
TEST(RecoveryWindow, EachRestoreAsksForTheFolderStartingAtTheLastOne)
{
    ScannedWindow window;
    window.Select({});
    window.SetCurrent(window.Row("ab.txt"));
    FolderDialog::SetNextAnswer(QString());
    // Queued although no result box is wanted: if one came, it would be answered and the check
    // below would report it, instead of the test waiting for a user.
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");
    EXPECT_TRUE(FolderDialog::Answered());
    EXPECT_FALSE(RestoreResultBox::Answered()) << "no outcome without a folder";
    EXPECT_TRUE(QDir(window.out.path()).isEmpty());
    // A cancelled dialog must not be remembered as the last destination, so the first real restore
    // below starts in the home folder again.
    EXPECT_TRUE(window.State().RestoreFolder.empty());

    for (int restore = 0; restore < 2; ++restore) {
        FolderDialog::SetNextAnswer(window.out.path());
        RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
        window.Click("restoreButton");
        ASSERT_TRUE(FolderDialog::Answered()) << "asked again";
        // The dialog's text is the folder it starts in: home in the first round, and the folder
        // chosen in that round in the second.
        EXPECT_EQ(FolderDialog::Answered()->Text, restore == 0 ? QDir::homePath() : window.out.path());
        ASSERT_TRUE(RestoreResultBox::Answered());
        EXPECT_TRUE(RestoreResultBox::Answered()->Text.startsWith("Restored exactly: 1\n"));
    }
    // The second copy gets a number before its extension. The listing is sorted by name, which
    // puts it first, since a space sorts before a dot.
    EXPECT_EQ(QDir(window.out.path()).entryList(QDir::Files), (QStringList{"ab (2).txt", "ab.txt"}))
        << "the second restore keeps the first one's file";
}

TEST(RecoveryWindow, NothingCheckedRestoresTheSelectedRowAndStopEndsARestore)
{
    ScannedWindow window;
    window.Select({"data"});
    const int row = window.Row("fragmented.log");
    window.SetCurrent(row);
    // In the flat layout the file goes straight into the chosen folder and not into a "data"
    // folder below it, which is where the checks and the removal below look for it.
    window.Control<QCheckBox>("flatLayoutCheck")->setChecked(true);
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");
    EXPECT_TRUE(window.Checked(row)) << "the selected row is left checked";
    EXPECT_EQ(window.OutputSha("fragmented.log"), window.Manifest("/data/fragmented.log").sha256);

    // A Stop confirmed at the restore's first step: nothing more is written. Meanwhile the
    // status bar tells how far it is.
    std::filesystem::remove((window.out.path() + "/fragmented.log").toStdString());
    // With a pump at every step, the timer below runs within the restore, before its first file is
    // written.
    window.form->SetPumpInterval(0);
    QString progress;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(window.Button("restoreButton")->text(), "&Stop");
        // Has to be read while the restore runs, because the panel goes back to the scan's note
        // when it ends.
        progress = window.Control<QLabel>("statusNotePanel")->text();
        ConfirmationBox::SetNextAnswer(true);
        window.Click("restoreButton");
    });
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");
    ASSERT_TRUE(ConfirmationBox::Answered());
    EXPECT_EQ(ConfirmationBox::Answered()->Text, "Are you sure you wish to cancel the operation?");
    const QLocale locale;
    // Nothing is written at this point, so the line reads 0 of 1 files and 0 of the file's 60000
    // bytes.
    EXPECT_EQ(progress, "0 of 1 files, " + locale.formattedDataSize(0, 1, QLocale::DataSizeTraditionalFormat) + " of " +
                            locale.formattedDataSize(60000, 1, QLocale::DataSizeTraditionalFormat));
    EXPECT_TRUE(window.Control<QLabel>("statusNotePanel")->text().isEmpty()) << "the scan's note is back";
    ASSERT_TRUE(RestoreResultBox::Answered());
    // The file that was never begun counts as not restored, and the reason names the stop instead
    // of a read error.
    EXPECT_EQ(RestoreResultBox::Answered()->Text,
              "Restored exactly: 0\nRestored in part: 0\nNot restored: 1\nRestored into " + window.out.path() +
                  "\nFiles not restored exactly:\n1 files were not restored: the restore was stopped");
    // The copy from the first restore was removed above, so a file found here could have come only
    // from the stopped one.
    EXPECT_FALSE(std::filesystem::exists((window.out.path() + "/fragmented.log").toStdString()));
    EXPECT_EQ(window.Button("restoreButton")->text(), "&Restore");
    EXPECT_FALSE(window.State().Scan.ScanActive);
}

// What a preview window showed for the selected row.
struct Shown {
    bool answered = false;
    QString caption, label, text;
    std::string outOfColumn; // empty when every character and line of the text is in columns
    QString notRead;         // the lines above the view, when it shows them
    bool picture = false;
    QSize pictureSize;
};

// Selects the row, presses Preview and copies out what the window shows while it is open. The
// press on OK inside the answer ends the modal loop, and only then does the click on Preview
// return.
Shown PreviewRow(ScannedWindow& window, const QString& name, const QString& screenshot)
{
    window.SetCurrent(window.Row(name));
    Shown shown;
    test::ModalAnswer<PreviewWindow> answer([&](PreviewWindow& preview) {
        shown.caption = preview.windowTitle();
        shown.label = test::Find<QLabel>(preview, "pathLabel")->text();
        const auto* text = test::Find<QPlainTextEdit>(preview, "textView");
        shown.text = text->toPlainText();
        shown.outOfColumn = test::OutOfColumn(text->font(), shown.text);
        const auto* notRead = test::Find<QLabel>(preview, "notReadLabel");
        // The label exists in each preview, so it is its being visible that tells whether
        // something could not be read. Left empty, the field means that no such line was shown.
        if (notRead->isVisible()) shown.notRead = notRead->text();
        const auto* picture = test::Find<QLabel>(preview, "pictureView");
        // Counts as a picture only if the text view is hidden at the same time.
        shown.picture = picture->isVisible() && !text->isVisible();
        shown.pictureSize = picture->pixmap().size();
        test::SaveScreenshot(preview, screenshot);
        test::Find<QPushButton>(preview, "okButton")->click();
    });
    window.Click("previewButton");
    // False if no preview opened, and then the other fields keep their empty defaults; callers
    // check this first.
    shown.answered = answer.Answered();
    return shown;
}

// A text file shows as text with its line breaks, whole up to 64 KiB, a record's own
// bytes and clusters alike.
TEST(RecoveryWindow, PreviewShowsTheFilesText)
{
    ScannedWindow window;
    window.Select({});
    struct Case {
        QString name;
        std::string path;
    };
    for (const Case& c : {Case{"ab.txt", "/a=b.txt"}, Case{"large-report.txt", "/large-report.txt"}}) {
        SCOPED_TRACE(c.name.toStdString());
        const Shown shown = PreviewRow(window, c.name, "preview-" + QFileInfo(c.name).baseName());
        ASSERT_TRUE(shown.answered);
        EXPECT_EQ(shown.caption, "Preview");
        EXPECT_TRUE(shown.label.endsWith(c.name));
        EXPECT_TRUE(shown.text.startsWith('\n')) << "the text starts on the second line";
        // Drops the line break the view puts in front, then hashes the rest as UTF-8. A match with
        // the manifest means no character and no line ending was changed on the way to the screen.
        EXPECT_EQ(test::Sha256Hex(shown.text.mid(1).toStdString()), window.Manifest(c.path).sha256);
        EXPECT_FALSE(shown.picture);
    }
}

// A binary file shows its first bytes in hex, a picture as a picture.
TEST(RecoveryWindow, PreviewShowsBinaryFilesInHexAndPicturesAsPictures)
{
    ScannedWindow window("demo");
    window.Select({"Music"});
    const Shown sound = PreviewRow(window, "doorbell.wav", "preview-hex");
    ASSERT_TRUE(sound.answered);
    // The hex digits 52 49 46 46 are the letters RIFF, with which a WAV file begins.
    EXPECT_TRUE(sound.text.startsWith("00000000  52 49 46 46 ")) << sound.text.left(80).toStdString();
    EXPECT_TRUE(sound.text.contains("|RIFF")) << "the ASCII column";
    // The file has 7244 bytes, so (7244 + 15) / 16 gives 453 lines; the last one is shorter and
    // still ends in a line break.
    EXPECT_EQ(sound.text.count('\n'), (7244 + 15) / 16) << "a line per 16 bytes of the whole file";
    EXPECT_TRUE(sound.text.endsWith("|\n")) << "all of it shown";
    EXPECT_EQ(sound.outOfColumn, "") << "the hex view draws every character at one advance";
    EXPECT_FALSE(sound.picture);

    window.Select({"Pictures"});
    for (const QString name : {"beach.png", "mountains.bmp", "pixel-cat.ppm"}) {
        SCOPED_TRACE(name.toStdString());
        const Shown picture = PreviewRow(window, name, "preview-" + QFileInfo(name).baseName());
        ASSERT_TRUE(picture.answered);
        EXPECT_TRUE(picture.picture);
        // A picture that could not be decoded would leave the label visible but without a size.
        EXPECT_FALSE(picture.pictureSize.isEmpty());
        EXPECT_TRUE(picture.label.endsWith(name));
    }
}

// Of a file longer than the preview shows, the start is shown and how much that is.
TEST(RecoveryWindow, PreviewOfALongFileSaysHowMuchItShows)
{
    ScannedWindow window("restore");
    window.Select({"Sparse"});
    const Shown shown = PreviewRow(window, "holes-everywhere.bin", "preview-cut");
    ASSERT_TRUE(shown.answered);
    const QLocale locale;
    // The view stops at 65536 bytes, 64 KiB, of a file of 1048576, which is 1 MiB.
    const QString cut = "... the first " + locale.formattedDataSize(65536, 1, QLocale::DataSizeTraditionalFormat) +
                        " of " + locale.formattedDataSize(1048576, 1, QLocale::DataSizeTraditionalFormat) + " are shown";
    EXPECT_TRUE(shown.text.endsWith("\n" + cut)) << shown.text.right(200).toStdString();
    // 65536 bytes at 16 per line make 4096 lines with a break each. The closing note follows the
    // last break and adds none.
    EXPECT_EQ(shown.text.count('\n'), 65536 / 16) << "64 KiB in hex";
}

// The listed row `name` of the shown folder, as a restore or preview item.
RestoreItem ShownItem(ScannedWindow& window, const QString& name)
{
    // The item is built from the scan results and not from the view's model, because it needs the
    // offset of the file's record, which the row carries.
    const std::u16string folder = window.State().CurrentFolder;
    for (const FileRow& row : FileListRows(window.State().Scan.Results, folder))
        if (QString::fromStdU16String(row.Name) == name) return {folder, row.Name, 0, {}, row.RecordOffset};
    throw std::logic_error("no row " + name.toStdString());
}

// From now on the scanned volume is read through a device that fails where the test says.
std::shared_ptr<test::FaultyDevice> Faulty(ScannedWindow& window)
{
    // The new device wraps the one the scan used, so reads outside the failing places still give
    // the image's bytes. It goes in after the scan, whose results are therefore complete.
    auto faulty = std::make_shared<test::FaultyDevice>(window.State().Scan.ScannedVolume.Device);
    window.State().Scan.ScannedVolume.Device = faulty;
    return faulty;
}

// A preview never passes off bytes it could not read as the file's: a line above the
// hex, the text or the picture says which they are and why; a file of which nothing
// could be read is not shown at all.
TEST(RecoveryWindow, PreviewSaysWhichBytesCouldNotBeRead)
{
    ScannedWindow window("demo");
    window.Select({"Music"});
    const auto faulty = Faulty(window);
    // Finds where the file's first byte lies on the volume, since the failing ranges are given in
    // volume bytes and not in file bytes.
    const std::uint64_t sound = test::VolumeByteOf(window.State().Scan, ShownItem(window, "doorbell.wav"), 0);
    // One failing byte at 600 costs the whole 512-byte sector around it, which is why the message
    // names bytes 512 to 1023.
    faulty->BadRanges.push_back({sound + 600, sound + 601});
    const Shown hex = PreviewRow(window, "doorbell.wav", "preview-not-read");
    ASSERT_TRUE(hex.answered);
    EXPECT_EQ(hex.notRead, "Bytes 512-1023 could not be read and are shown as zeros: unreadable sectors");
    EXPECT_TRUE(hex.text.startsWith("00000000  52 49 46 46 ")) << "what was read is shown";
    // Offset 200 in hex is 512, the first line of the sector that was lost. It must show zeros,
    // while the lines before it show what was read.
    EXPECT_TRUE(hex.text.contains("\n00000200  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  |"));

    window.Select({"Pictures"});
    const std::uint64_t picture = test::VolumeByteOf(window.State().Scan, ShownItem(window, "beach.png"), 0);
    // Byte 4096 begins a sector, so this time the stretch runs from 4096 to 4607.
    faulty->BadRanges.push_back({picture + 4096, picture + 4097});
    const Shown beach = PreviewRow(window, "beach.png", "preview-picture-not-read");
    ASSERT_TRUE(beach.answered);
    EXPECT_EQ(beach.notRead, "Bytes 4096-4607 could not be read and are shown as zeros: unreadable sectors");

    // The two failing ranges are still set but lie in other files, so this picture must come
    // without a warning line.
    const Shown whole = PreviewRow(window, "mountains.bmp", "preview-all-read");
    ASSERT_TRUE(whole.answered);
    EXPECT_TRUE(whole.picture);
    EXPECT_EQ(whole.notRead, "") << "no line when every byte was read";

    // The image ends before the file: nothing of it can be shown.
    faulty->EndsAt = test::VolumeByteOf(window.State().Scan, ShownItem(window, "mountains.bmp"), 0);
    // The volume now ends where this file begins, so a warning opens in place of the preview, and
    // the answer has to be waiting for that box.
    InformationBox::AnswerNextWithOk();
    window.SetCurrent(window.Row("mountains.bmp"));
    window.Click("previewButton");
    ASSERT_TRUE(InformationBox::Answered());
    // The range covers the whole file, from its first byte to its last, 18486 bytes in all.
    EXPECT_EQ(InformationBox::Answered()->Text,
              "Viewing impossible!\nBytes 0-18485 could not be read and are shown as zeros: the image or disk ends "
              "before these bytes");
}

// The result box names the stretch a bad sector cost and why, and nothing more.
TEST(RecoveryWindow, RestoreOfAFileWithABadSectorNamesItsZeros)
{
    ScannedWindow window("demo");
    window.Select({"Music"});
    const auto faulty = Faulty(window);
    const std::uint64_t first = test::VolumeByteOf(window.State().Scan, ShownItem(window, "doorbell.wav"), 0);
    faulty->BadRanges.push_back({first + 600, first + 601});
    // Sets each row on or off, so that exactly this one file is checked whatever the list held
    // before.
    for (int row = 0; row < window.FileCount(); ++row)
        window.SetChecked(row, window.Cell(row, FileListModel::NameColumn).toString() == "doorbell.wav");
    window.SetCurrent(window.Row("doorbell.wav"));
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");

    ASSERT_TRUE(RestoreResultBox::Answered());
    const QStringList lines = RestoreResultBox::Answered()->Text.split('\n');
    // One lost sector makes the file count as restored in part, and no longer as exact.
    EXPECT_EQ(lines.mid(0, 2), (QStringList{"Restored exactly: 0", "Restored in part: 1"}));
    EXPECT_EQ(lines.value(5), QString::fromStdU16String(window.State().CurrentFolder) +
                                  "doorbell.wav: partial; bytes 512-1023 are zeros: unreadable sectors");
    // Six lines mean that the one file is named once and nothing follows it.
    EXPECT_EQ(lines.size(), 6);
}

// A file that cannot be read says why under "Viewing impossible!".
TEST(RecoveryWindow, PreviewWarnsWhenTheFileCannotBeShown)
{
    ScannedWindow window;
    window.Select({});
    const std::u16string folder = window.State().CurrentFolder;
    // The first field is the offset of the file's record. This one lies far beyond the table of
    // the small image, the next entry has 0, and the third points at offset 30720 under a name
    // that does not belong there, so each is refused for a different reason.
    window.State().Scan.Results.Write(folder, u"ghost.txt", "99999999#5#");
    window.State().Scan.Results.Write(folder, u"nothing.txt", "0#5#");
    window.State().Scan.Results.Write(folder, u"unseen.txt", MakeEntryValue(30 * 1024, 5, ""));
    // Makes the next Select a real change, so that the list is filled again and shows the three
    // added entries.
    window.FolderTree()->setCurrentItem(nullptr);
    window.Select({});
    const std::pair<QString, QString> cases[] = {
        {"ghost.txt", "its record is damaged or lies outside the loaded Master File Table"},
        {"nothing.txt", "the scan left no record of it"},
        {"unseen.txt", "changed since the scan; scan again"},
    };
    for (const auto& [name, why] : cases) {
        window.SetCurrent(window.Row(name));
        // An answer serves one box, so it is queued again for each file.
        InformationBox::AnswerNextWithOk();
        window.Click("previewButton");
        ASSERT_TRUE(InformationBox::Answered()) << name.toStdString();
        EXPECT_EQ(InformationBox::Answered()->Caption, "Warning");
        EXPECT_EQ(InformationBox::Answered()->Text, "Viewing impossible!\n" + why) << name.toStdString();
    }
}

} // namespace
} // namespace velmora
