// The file list as a user works it: sorting, the search over every folder, the filters,
// the verdict column, checking several rows at once and restoring from a search.

#include "ScannedWindow.h"
#include "app/CheckAllHeader.h"
#include "app/FileListFilter.h"
#include "Screenshot.h"
#include "scan/RecordTimes.h"
#include "ui/ConfirmationBox.h"
#include "ui/FolderDialog.h"
#include "ui/RestoreResultBox.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

using enum FileListModel::Column;

// The main window after Find on a fixture, tall enough to show every row of one.
struct FileListWindow : test::ScannedWindow {
    explicit FileListWindow(const char* volume) : ScannedWindow(volume) { form->resize(1000, 700); }
    FileListWindow(const char* volume, const std::string& image) : ScannedWindow(volume, image) { form->resize(1000, 700); }

    void SelectDrive() const { FolderTree()->setCurrentItem(FolderTree()->topLevelItem(0)); }
    void Search(const QString& text) const { Control<QLineEdit>("searchField")->setText(text); }
    void ClickHeader(int column) const
    {
        QHeaderView* header = FileList()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 4, 4));
    }
    // The rows' folder and name as "\folder\name", without the drive's designator.
    std::set<QString> Paths() const
    {
        std::set<QString> paths;
        for (int row = 0; row < FileCount(); ++row)
            paths.insert(Cell(row, FolderColumn).toString().mid(2) + Cell(row, NameColumn).toString());
        return paths;
    }
    // Paints the list as the screen would: the shown rows get their verdicts.
    void Paint() const
    {
        FileList()->grab();
        QApplication::processEvents();
    }
    void ChooseFilter(const char* box, int index) const { Control<QComboBox>(box)->setCurrentIndex(index); }
};

std::int64_t Bytes(const test::MainWindowDriver& window, int row)
{
    const QString exact = window.Cell(row, SizeColumn, Qt::ToolTipRole).toString();
    return QLocale().toLongLong(exact.section(' ', 0, 0));
}

// Sizes sort by their bytes, not by the text shown ("900 bytes" after "1.2 KB"); a header
// click turns the order round; names sort in natural order, letter case aside; dates by
// the time the record holds.
TEST(FileListWindow, EachColumnSortsByWhatItMeans)
{
    FileListWindow window("basic");
    window.SelectDrive();
    ASSERT_GE(window.FileCount(), 5);

    window.ClickHeader(SizeColumn);
    std::vector<std::int64_t> sizes;
    for (int row = 0; row < window.FileCount(); ++row) sizes.push_back(Bytes(window, row));
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    EXPECT_EQ(sizes.front(), 120) << "日本語.txt, the smallest";
    EXPECT_EQ(sizes.back(), 24576) << "large-report.txt, the largest";
    window.ClickHeader(SizeColumn);
    EXPECT_EQ(Bytes(window, 0), 24576);
    EXPECT_EQ(Bytes(window, window.FileCount() - 1), 120);

    const std::u16string folder = window.State().CurrentFolder;
    for (const char16_t* name : {u"file10.txt", u"File2.txt", u"file1.txt"})
        window.State().Scan.Results.Write(folder, name, "0#5#");
    window.FolderTree()->setCurrentItem(nullptr);
    window.SelectDrive();
    window.ClickHeader(NameColumn);
    if (window.FileList()->header()->sortIndicatorOrder() != Qt::AscendingOrder) window.ClickHeader(NameColumn);
    const QStringList names = window.Column(NameColumn);
    EXPECT_LT(names.indexOf("file1.txt"), names.indexOf("File2.txt"));
    EXPECT_LT(names.indexOf("File2.txt"), names.indexOf("file10.txt"));

    // The date columns' order is the records' own times. Over every folder, since one of
    // the fixture's files was written after a file created after it.
    window.Search("*");
    struct DateCase {
        FileListModel::Column column;
        std::uint64_t RecordTimes::*time;
    };
    for (const DateCase& c : {DateCase{CreatedColumn, &RecordTimes::Created}, DateCase{ModifiedColumn, &RecordTimes::Modified}}) {
        SCOPED_TRACE(c.column);
        window.ClickHeader(c.column);
        std::vector<std::uint64_t> times;
        for (int row = 0; row < window.FileCount(); ++row) {
            const auto line = window.State().Scan.Results.Read(window.Cell(row, FolderColumn).toString().toStdU16String(),
                                                               window.Cell(row, NameColumn).toString().toStdU16String());
            ASSERT_TRUE(line);
            const auto offset = std::stoll(line->substr(0, line->find('#')));
            const auto recordTimes = LoadedRecordTimes(window.State().Scan, offset);
            times.push_back(offset > 0 && recordTimes ? (*recordTimes).*c.time : 0);
        }
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        EXPECT_EQ(times.front(), 0u) << "rows without a record come first";
        EXPECT_NE(times.back(), 0u);
        EXPECT_GT(std::set(times.begin(), times.end()).size(), 2u) << "an order worth checking";
    }
}

// The Modified column shows the time the file's content was last written, as the date
// and time the Created column shows; the demo volume's files were written days apart.
TEST(FileListWindow, ModifiedColumnShowsTheLastWrite)
{
    FileListWindow window("demo");
    window.Select({"Documents", "Letters"});
    // "Thank you note - Priya.txt" was the volume's second file, written on 14 January 2024
    // at 10:44 UTC.
    const QDateTime written(QDate(2024, 1, 14), QTime(10, 44), QTimeZone::utc());
    const QString shown = window.Cell(window.Row("Thank you note - Priya.txt"), ModifiedColumn).toString();
    const QDateTime local = written.toLocalTime();
    EXPECT_TRUE(shown.startsWith(QLocale::system().toString(local.date(), QLocale::ShortFormat) + ' ')) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::number(local.time().minute()))) << shown.toStdString();
    EXPECT_EQ(window.FileList()->model()->headerData(ModifiedColumn, Qt::Horizontal).toString(), "Modified");
}

// The current row and the selection stay on their files while a sort or a filter moves
// them, and go when their file is filtered out.
TEST(FileListWindow, CurrentRowAndSelectionFollowTheirFiles)
{
    FileListWindow window("basic");
    window.Search("*"); // from here on the search's rows stay, and only the filter changes
    QTreeView* list = window.FileList();
    const auto current = [&] { return list->currentIndex().siblingAtColumn(NameColumn).data().toString(); };
    const auto selected = [&] {
        std::set<QString> names;
        for (const QModelIndex& index : list->selectionModel()->selectedRows(NameColumn)) names.insert(index.data().toString());
        return names;
    };
    window.SetCurrent(window.Row("large-report.txt"));
    list->selectionModel()->select(list->model()->index(window.Row("small-note.txt"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::set<QString> both = {"large-report.txt", "small-note.txt"};
    ASSERT_EQ(selected(), both);
    const int before = window.Row("large-report.txt");
    window.ClickHeader(SizeColumn);
    ASSERT_NE(window.Row("large-report.txt"), before) << "the sort must move the row for this to show anything";
    EXPECT_EQ(current(), "large-report.txt");
    EXPECT_EQ(selected(), both);
    window.Search("report");
    EXPECT_EQ(current(), "large-report.txt");
    EXPECT_EQ(selected(), std::set<QString>{"large-report.txt"});
    window.Search("*.nothing");
    EXPECT_FALSE(list->currentIndex().isValid());
    EXPECT_TRUE(selected().empty());
}

// A search runs over every folder and shows each file's folder; a wildcard matches the
// whole name, plain text any part of it, letter case aside; clearing the field brings
// back the chosen folder.
TEST(FileListWindow, SearchFindsNamesInEveryFolder)
{
    FileListWindow window("basic");
    window.SelectDrive();
    const int rootFiles = window.FileCount();
    struct Case {
        const char* text;
        std::set<QString> paths;
    };
    const Case cases[] = {
        {"*.bin", {"\\data\\sparse.bin", "\\deep\\l1\\l2\\l3\\l4\\l5\\l6\\l7\\l8\\big.bin"}},
        {"REPORT*", {"\\Cases\\Report.txt", "\\Cases\\report.TXT"}},
        {"report", {"\\large-report.txt", "\\Cases\\Report.txt", "\\Cases\\report.TXT"}},
        {"late-note-?.txt", {"\\Documents\\late-note-1.txt", "\\Documents\\late-note-2.txt"}},
        {"*.nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.Search(c.text);
        EXPECT_EQ(window.Paths(), c.paths);
        EXPECT_FALSE(window.FileList()->isColumnHidden(FolderColumn));
    }
    window.Search("");
    EXPECT_EQ(window.FileCount(), rootFiles) << "back to the drive's own files";
    EXPECT_TRUE(window.FileList()->isColumnHidden(FolderColumn));

    // Choosing a folder ends a search.
    window.Search("*.bin");
    window.FolderTree()->setCurrentItem(window.FolderTree()->topLevelItem(0)->child(0));
    EXPECT_TRUE(window.Control<QLineEdit>("searchField")->text().isEmpty());
    EXPECT_TRUE(window.FileList()->isColumnHidden(FolderColumn));
}

// The type filter goes by the type the name says.
TEST(FileListWindow, TypeFilterKeepsFilesOfTheChosenKind)
{
    FileListWindow window("basic");
    window.Search("*");
    const int all = window.FileCount();
    auto* types = window.Control<QComboBox>("typeFilter");
    const int documentsIndex = types->findText("Documents"), archivesIndex = types->findText("Archives");
    ASSERT_GE(documentsIndex, 0);
    window.ChooseFilter("typeFilter", documentsIndex);
    // Text of every kind is a document; .bin and .tmp files are of no kind the filter knows.
    const std::set<QString> documents = window.Paths();
    window.ChooseFilter("typeFilter", 0);
    std::set<QString> expected = window.Paths();
    expected.erase("\\data\\sparse.bin");
    expected.erase("\\deep\\l1\\l2\\l3\\l4\\l5\\l6\\l7\\l8\\big.bin");
    expected.erase("\\Mixed.Tmp");
    expected.erase("\\OLD2.TMP");
    EXPECT_EQ(documents, expected);
    window.ChooseFilter("typeFilter", archivesIndex);
    EXPECT_EQ(window.FileCount(), 0);
    window.ChooseFilter("typeFilter", 0);
    EXPECT_EQ(window.FileCount(), all);
}

// The size filter goes by the bytes, in the Size column's units (100 KB is 102,400 bytes);
// the date filter by the last write, counted back from the clock's now; both combine with
// the search. A file whose size or time is not known shows only while that filter is off.
TEST(FileListWindow, SizeAndDateFiltersKeepTheirFiles)
{
    FileListWindow window("demo");
    window.Select({});
    // Rows of no record (so no times), each size at or beside a limit, and one size no number.
    for (const auto& [name, size] : {std::pair{u"under-100k.bin", "102399"}, {u"at-100k.bin", "102400"},
                                     {u"under-10m.bin", "10485759"}, {u"at-10m.bin", "10485760"},
                                     {u"movie.mkv", "314572800"}, {u"unknown.bin", "?"}})
        window.State().Scan.Results.Write(window.State().CurrentFolder, name, std::string("0#") + size + "#");
    auto* shownFiles = qobject_cast<FileListFilter*>(window.FileList()->model());
    ASSERT_NE(shownFiles, nullptr);

    // The demo files' last writes, three days apart from 14 January to 16 May 2024.
    const std::set<QString> notes = {"\\Notes\\shopping list.txt", "\\Notes\\ideas.md", "\\Notes\\phone numbers.txt",
                                     "\\Notes\\gift ideas.txt", "\\Notes\\books to read.md"};
    const std::set<QString> untilFebruary19 = {
        "\\Documents\\Letters\\Thank you note - Priya.txt", "\\Documents\\Letters\\Landlord - heating repair.txt",
        "\\Documents\\Letters\\Cover letter - Studio Nord.txt", "\\Documents\\Expenses March.csv",
        "\\Documents\\Meeting notes 2024-02-14.txt", "\\Documents\\Old Drafts\\draft-1.txt",
        "\\Documents\\Old Drafts\\draft-2.txt", "\\Documents\\Old Drafts\\outline.md",
        "\\Documents\\Recipes\\Lentil soup.txt", "\\Documents\\Recipes\\Banana bread.txt"};
    const QDateTime may17(QDate(2024, 5, 17), QTime(12, 0), QTimeZone::utc());
    const QDateTime february20Next(QDate(2025, 2, 20), QTime(12, 0), QTimeZone::utc());
    enum Size { AnySize, Small, Medium, Large };
    enum Date { AnyDate, LastWeek, LastMonth, LastYear, Older };
    struct Case {
        const char* why;
        const char* search;
        Size size;
        Date date;
        QDateTime now;
        std::set<QString> paths; // unless `count` says how many files show
        int count = -1;
    };
    const Case cases[] = {
        {"below 100 KB: the demo files and one byte short of it", "*", Small, AnyDate, may17, {}, 31},
        {"from 100 KB to one byte short of 10 MB", "*", Medium, AnyDate, may17, {"\\at-100k.bin", "\\under-10m.bin"}},
        {"from 10 MB", "*", Large, AnyDate, may17, {"\\at-10m.bin", "\\movie.mkv"}},
        {"the week before; 10 May 10:47 is just out", "*", AnySize, LastWeek, may17,
         {"\\Notes\\gift ideas.txt", "\\Notes\\books to read.md"}},
        {"30 days before: from 17 April on", "*.txt", AnySize, LastMonth, may17,
         {"\\Music\\lyrics - morning song.txt", "\\Notes\\shopping list.txt", "\\Notes\\phone numbers.txt",
          "\\Notes\\gift ideas.txt"}},
        {"older than a year: up to 19 February 2024", "*", AnySize, Older, february20Next, untilFebruary19},
        {"the last 12 months: the other demo files", "*", AnySize, LastYear, february20Next, {}, 30 - 10},
        {"both filters and the search", "*.md", Small, LastMonth, may17,
         {"\\Notes\\ideas.md", "\\Notes\\books to read.md"}},
        {"nothing recent a year on", "*", AnySize, LastMonth, february20Next, {}, 0},
        {"every file with both off", "*", AnySize, AnyDate, may17, {}, 30 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        shownFiles->SetClock([&c] { return c.now; });
        window.Search(c.search);
        window.ChooseFilter("sizeFilter", c.size);
        window.ChooseFilter("dateFilter", c.date);
        if (c.count >= 0) {
            EXPECT_EQ(window.FileCount(), c.count);
        } else {
            EXPECT_EQ(window.Paths(), c.paths);
        }
        window.ChooseFilter("sizeFilter", AnySize);
        window.ChooseFilter("dateFilter", AnyDate);
    }
    for (const auto& [box, items] : {std::pair{"sizeFilter", 4}, {"dateFilter", 5}})
        EXPECT_EQ(window.Control<QComboBox>(box)->count(), items) << box;
    EXPECT_EQ(window.Control<QComboBox>("sizeFilter")->itemText(Medium),
              QLocale().formattedDataSize(102400, 0, QLocale::DataSizeTraditionalFormat) + " to " +
                  QLocale().formattedDataSize(10485760, 0, QLocale::DataSizeTraditionalFormat));
}

// On the verdict fixture each file shows the verdict its clusters give it, the detail in
// its tooltip (the live or deleted files that took them); the verdict filter keeps the
// intact or the recoverable files.
TEST(FileListWindow, VerdictColumnAndFilter)
{
    FileListWindow window("verdict");
    window.Search("*");
    window.Paint();
    struct Case {
        QString path;
        QString word;
    };
    const Case cases[] = {
        {"\\Kept\\left-alone.txt", "intact"},        {"\\Kept\\note.txt", "intact"},
        {"\\Photos\\cover.pdf", "intact"},           {"\\Photos\\photo.jpg", "partly overwritten 35%"},
        {"\\Taken\\full.bin", "overwritten"},        {"\\Taken\\part.bin", "partly overwritten 38%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        int row = -1;
        for (int i = 0; i < window.FileCount(); ++i)
            if (window.Cell(i, FolderColumn).toString().mid(2) + window.Cell(i, NameColumn).toString() == c.path) row = i;
        ASSERT_GE(row, 0);
        EXPECT_EQ(window.Cell(row, VerdictColumn).toString(), c.word);
        EXPECT_FALSE(window.Cell(row, VerdictColumn, Qt::DecorationRole).value<QIcon>().isNull());
    }
    test::SaveScreenshot(*window.form, "verdict-column");
    const QString detail = window.Cell(window.Row("part.bin"), VerdictColumn, Qt::ToolTipRole).toString();
    EXPECT_TRUE(detail.contains(QLocale().toString(12288) + " of its " + QLocale().toString(32768) + " bytes")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("belong to record ")) << detail.toStdString();
    const QString photo = window.Cell(window.Row("photo.jpg"), VerdictColumn, Qt::ToolTipRole).toString();
    EXPECT_TRUE(photo.contains("were taken by record 76, deleted since (cover.pdf)")) << photo.toStdString();

    window.ClickHeader(VerdictColumn);
    const QStringList byVerdict = window.Column(VerdictColumn);
    EXPECT_EQ(byVerdict.first(), "intact");
    EXPECT_EQ(byVerdict.last(), "overwritten");

    struct FilterCase {
        int index;
        std::set<QString> paths;
    };
    const FilterCase filters[] = {
        {1, {"\\Kept\\left-alone.txt", "\\Kept\\note.txt", "\\Photos\\cover.pdf"}},
        {2, {"\\Kept\\left-alone.txt", "\\Kept\\note.txt", "\\Photos\\cover.pdf", "\\Photos\\photo.jpg",
             "\\Taken\\part.bin"}},
    };
    for (const FilterCase& f : filters) {
        SCOPED_TRACE(f.index);
        window.ChooseFilter("verdictFilter", f.index);
        window.Paint();
        EXPECT_EQ(window.Paths(), f.paths);
    }
    window.ChooseFilter("verdictFilter", 0);
    EXPECT_EQ(window.FileCount(), 6);
}

// With cover.pdf's record wiped, nothing claims photo.jpg's first cluster: once shown,
// the content check finds a PDF's bytes there, and the file leaves the intact ones.
TEST(FileListWindow, AFileWhoseContentCheckFailsOnceShownLeavesTheIntactOnes)
{
    const QTemporaryDir folder;
    const std::string wiped = test::CopyWithRecordWiped(test::Fixture("verdict"), 76, folder.path().toStdString());
    FileListWindow window("verdict", wiped);
    window.Search("*");
    window.Paint();
    EXPECT_EQ(window.Cell(window.Row("photo.jpg"), VerdictColumn).toString(), "content does not match");
    window.ChooseFilter("verdictFilter", 1);
    window.Paint();
    EXPECT_EQ(window.Paths(), (std::set<QString>{"\\Kept\\left-alone.txt", "\\Kept\\note.txt"}));
}

// Space checks every selected row, or unchecks them all when each was checked; "Check on"
// and "Check off" act on a selection of several rows and leave the others alone.
TEST(FileListWindow, SpaceAndCheckActionsWorkOnTheSelection)
{
    FileListWindow window("basic");
    window.SelectDrive();
    ASSERT_GE(window.FileCount(), 5);
    QTreeView* list = window.FileList();
    const auto select = [&](std::initializer_list<int> rows) {
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->setCurrentIndex(list->model()->index(*rows.begin(), 0), QItemSelectionModel::NoUpdate);
    };
    const auto checked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < window.FileCount(); ++row)
            if (window.Checked(row)) rows.push_back(row);
        return rows;
    };
    select({0, 2, 3});
    window.SetChecked(2, true);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checked(), (std::vector<int>{0, 2, 3})) << "a partly checked selection is checked whole";
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checked(), std::vector<int>{});

    select({1, 4});
    window.Control<QAction>("checkAllAction")->trigger();
    EXPECT_EQ(checked(), (std::vector<int>{1, 4}));
    select({0, 1});
    window.Control<QAction>("uncheckAllAction")->trigger();
    EXPECT_EQ(checked(), std::vector<int>{4});
}

// A restore from the search's list takes each file from its own folder, and only the
// checked files the list shows.
TEST(FileListWindow, RestoreFromASearchWritesEachFileFromItsFolder)
{
    FileListWindow window("basic");
    window.Search("*note*");
    ASSERT_EQ(window.Paths(), (std::set<QString>{"\\small-note.txt", "\\Documents\\late-note-1.txt",
                                                 "\\Documents\\late-note-2.txt", "\\Downloads\\setup-notes.txt"}));
    for (const char* name : {"small-note.txt", "late-note-2.txt", "setup-notes.txt", "late-note-1.txt"})
        window.SetChecked(window.Row(name), true);
    window.Search("*[!1].txt"); // hides late-note-1.txt, checked as it is
    window.SetCurrent(0);
    FolderDialog::SetNextAnswer(window.out.path());
    RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
    window.Click("restoreButton");
    ASSERT_TRUE(RestoreResultBox::Answered());
    // Each file in its own former folder below the destination.
    for (const std::string path : {"/small-note.txt", "/Documents/late-note-2.txt", "/Downloads/setup-notes.txt"})
        EXPECT_EQ(window.OutputSha(QString::fromStdString(path.substr(1))), window.Manifest(path).sha256) << path;
    EXPECT_EQ(QDir(window.out.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(QDir(window.out.path() + "/Documents").entryList(QDir::Files).size(), 1);
}

// The header's box checks every row the list shows and none that a search hides; it
// shows whether all, some or none of the shown rows are checked, follows the search,
// and is drawn as that state. A click beside it still sorts.
TEST(FileListWindow, HeaderBoxChecksEveryShownRowAndFollowsASearch)
{
    FileListWindow window("basic");
    auto* header = qobject_cast<CheckAllHeader*>(window.FileList()->header());
    ASSERT_NE(header, nullptr);
    const auto clickBox = [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->BoxRect().center()); };
    const auto boxPicture = [&] {
        window.FileList()->repaint();
        return header->grab(header->BoxRect()).toImage();
    };
    const auto checkedNames = [&] {
        std::set<QString> names;
        for (int row = 0; row < window.FileCount(); ++row)
            if (window.Checked(row)) names.insert(window.Cell(row, NameColumn).toString());
        return names;
    };
    const std::set<QString> notes = {"small-note.txt", "late-note-1.txt", "late-note-2.txt", "setup-notes.txt"};

    window.Search("*note*");
    ASSERT_EQ(window.FileCount(), 4);
    EXPECT_EQ(header->State(), Qt::Unchecked);
    const QImage unchecked = boxPicture();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    clickBox();
    EXPECT_EQ(checkedNames(), notes);
    EXPECT_EQ(header->State(), Qt::Checked);
    EXPECT_EQ(header->sortIndicatorOrder(), order) << "a click on the box does not sort";
    EXPECT_NE(boxPicture(), unchecked) << "the box shows its state";

    window.Search("*.txt");
    EXPECT_EQ(checkedNames(), notes) << "rows the search hid stay as they were";
    EXPECT_EQ(header->State(), Qt::PartiallyChecked);
    clickBox();
    EXPECT_EQ(header->State(), Qt::Checked);
    EXPECT_EQ(static_cast<int>(checkedNames().size()), window.FileCount());

    window.Search("*note*");
    clickBox();
    EXPECT_EQ(header->State(), Qt::Unchecked);
    EXPECT_EQ(checkedNames(), std::set<QString>{});
    window.Search("*.txt");
    EXPECT_EQ(header->State(), Qt::PartiallyChecked);
    window.Search("*.bin");
    EXPECT_EQ(header->State(), Qt::Unchecked);
    window.Search("*.nothing");
    EXPECT_EQ(header->State(), Qt::Unchecked) << "no rows: nothing checked";

    window.Search("*.txt");
    const QRect name(header->sectionViewportPosition(NameColumn), 0, header->sectionSize(NameColumn), header->height());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(name.right() - 4, name.center().y()));
    EXPECT_NE(header->sortIndicatorOrder(), order) << "beside the box the title sorts";
}

// The demo volume holds 30 listed deleted files and 13 existing ones. Find lists the
// deleted ones; the first choice of existing files asks to find again, and a No leaves
// the list and the filter as they were. Once both are listed, the three choices filter
// without a question, and the existing rows say so in grey.
TEST(FileListWindow, ListedFilterFindsExistingFilesAgainOnlyWhenAskedAndMarksThem)
{
    FileListWindow window("demo");
    auto* listed = window.Control<QComboBox>("listedFilter");
    ASSERT_EQ(listed->currentIndex(), 0);
    window.Search("*");
    ASSERT_EQ(window.FileCount(), 30);

    ConfirmationBox::SetNextAnswer(false);
    window.ChooseFilter("listedFilter", 1);
    ASSERT_TRUE(ConfirmationBox::Answered());
    EXPECT_TRUE(ConfirmationBox::Answered()->Text.contains("existing files")) << ConfirmationBox::Answered()->Text.toStdString();
    EXPECT_EQ(listed->currentIndex(), 0) << "nothing found again: the filter shows what the list holds";
    EXPECT_EQ(window.FileCount(), 30);

    ConfirmationBox::SetNextAnswer(true);
    window.ChooseFilter("listedFilter", 1);
    ASSERT_TRUE(ConfirmationBox::Answered());
    EXPECT_TRUE(window.Control<QLabel>("statusCountsPanel")->text().endsWith("folders. Existing files: 13."))
        << window.Control<QLabel>("statusCountsPanel")->text().toStdString();
    window.Search("*");
    window.Paint();
    const std::set<QString> existing = {
        "\\Documents\\Annual Report 2023.md", "\\Documents\\Budget 2024.csv", "\\Documents\\Letters\\Letter to Grandma.txt",
        "\\Documents\\Recipes\\Pancakes.txt", "\\Music\\metronome.wav", "\\Music\\Playlists\\chill.m3u", "\\Notes\\todo.txt",
        "\\Pictures\\sunset.png", "\\Pictures\\Vacation\\day2-beach.png", "\\Projects\\website\\docs\\CHANGELOG.md",
        "\\Projects\\website\\README.md", "\\Projects\\website\\src\\main.cpp", "\\Projects\\website\\src\\router.h",
    };
    EXPECT_EQ(window.Paths(), existing);
    for (int row = 0; row < window.FileCount(); ++row) {
        EXPECT_EQ(window.Cell(row, VerdictColumn).toString(), "existing");
        EXPECT_EQ(window.Cell(row, VerdictColumn, Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        EXPECT_TRUE(window.Cell(row, VerdictColumn, Qt::ToolTipRole).toString().startsWith("The file exists"));
    }
    test::SaveScreenshot(*window.form, "existing-files");

    // Both kinds are listed now: no choice asks again.
    ConfirmationBox::SetNextAnswer(false);
    window.ChooseFilter("listedFilter", 2);
    EXPECT_EQ(window.FileCount(), 43);
    window.ChooseFilter("listedFilter", 0);
    EXPECT_EQ(window.FileCount(), 30);
    for (int row = 0; row < window.FileCount(); ++row)
        EXPECT_FALSE(window.Cell(row, VerdictColumn, Qt::ForegroundRole).isValid()) << "deleted rows keep their look";
    EXPECT_FALSE(ConfirmationBox::Answered()) << "the answer set above was never used";
}

} // namespace
} // namespace velmora
