/*
 * Feeds the file list from a chosen folder or from a search, and keeps its filters and check marks
 * in step with what is shown. Rows live in the model files_, while shownFiles_ lies over it and
 * lets through those that match the name pattern and the filter boxes. A new folder or the start
 * or end of a search changes the model's rows, whereas further typing and most filter choices
 * change only the view. ShowFolderFiles holds ScanActive while it fills the list, and the handlers
 * for folder, search and checks return early when it is set. Row numbers passed to the model are
 * its own, so a view row is mapped back first.
 */
#include "app/MainWindow.h"

#include "app/FileListFilter.h"
#include "app/FileListModel.h"
#include "language/FileListTexts.h"
#include "language/VerdictTexts.h"
#include "language/WindowTexts.h"
#include "ui/ConfirmationBox.h"
#include "ui/LanguageText.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

// The file list's side of the window: the folder it shows, the search and the filters
// over it, and the checks of its rows.

namespace velmora {

void MainWindow::FolderSelected(QTreeWidgetItem* node)
{
    if (state_.Scan.ScanActive || folderTree->topLevelItemCount() == 0 || !node) return;
    state_.CurrentFolder = TreeViewFolderTree::SectionOf(*node);
    // Choosing a folder ends a search.
    const QSignalBlocker quiet(searchField);
    // The field's signal is blocked here, so the list is filled once, by the call below, and not a
    // first time for the emptied field.
    searchField->clear();
    ShowFolderFiles();
}

void MainWindow::ShowFolderFiles()
{
    state_.Scan.ScanActive = true;
    const bool searching = !searchField->text().trimmed().isEmpty();
    // When the model already holds all folders, none of the three branches runs, since the other
    // two both require that there is no search; only the name pattern below changes. Without a
    // search, an empty CurrentFolder leaves the list empty.
    if (searching && !files_->ShowsAllFolders()) files_->ShowAllFolders();
    else if (!searching && state_.CurrentFolder.empty()) files_->Clear();
    else if (!searching) files_->ShowFolder(state_.CurrentFolder);
    shownFiles_->SetNamePattern(searchField->text());
    // Done only when the column is still hidden, so a width the user drags during a search
    // survives the next letter typed.
    if (searching && fileList->isColumnHidden(FileListModel::FolderColumn)) {
        fileList->setColumnHidden(FileListModel::FolderColumn, false);
        // Wide enough for a path, but never more than half of what the name and folder
        // share, so the names stay readable in a narrow window.
        const QHeaderView* header = fileList->header();
        // With a viewport of 900 and 400 taken by the four columns, 500 is shared: at 7 pixels a
        // character the folder gets min(196, 250) = 196. With only 200 shared it gets 100, or the
        // width of its title if that is more.
        int shared = fileList->viewport()->width();
        for (const int column : {FileListModel::SizeColumn, FileListModel::CreatedColumn, FileListModel::ModifiedColumn,
                                 FileListModel::VerdictColumn})
            shared -= header->sectionSize(column);
        // Its title is never cut.
        const int folderWidth = std::max(std::min(fileList->fontMetrics().averageCharWidth() * 28, shared / 2),
                                         header->sectionSizeHint(FileListModel::FolderColumn));
        fileList->header()->resizeSection(FileListModel::FolderColumn, folderWidth);
    }
    if (!searching) fileList->setColumnHidden(FileListModel::FolderColumn, true);
    // An early return added above would leave the flag set, and the handlers that test it would
    // ignore the user from then on.
    state_.Scan.ScanActive = false;
}

void MainWindow::SearchChanged(const QString& text)
{
    if (state_.Scan.ScanActive) return;
    const bool searching = !text.trimmed().isEmpty();
    // The first letter and the emptying of the field need other rows in the model, so they take
    // the long way; letters in between only narrow or widen the view.
    if (searching && files_->ShowsAllFolders()) shownFiles_->SetNamePattern(text);
    else ShowFolderFiles();
}

void MainWindow::FiltersChanged()
{
    // The choice of a filter box as its enum; nothing for its first entry, which keeps all.
    const auto chosen = [](const QComboBox* box, auto none) -> std::optional<decltype(none)> {
        const QVariant data = box->currentData();
        // The test can't be left out: toInt() on an invalid QVariant gives 0, which the cast would
        // turn into an ordinary enum value.
        if (!data.isValid()) return std::nullopt;
        return static_cast<decltype(none)>(data.toInt());
    };
    shownFiles_->SetChoices({chosen(typeFilter, FileKind{}), chosen(sizeFilter, SizeRange{}), chosen(dateFilter, AgeRange{}),
                             chosen(verdictFilter, VerdictFilter{}), ChosenListing()});
}

ListedFiles MainWindow::ChosenListing() const
{
    const QVariant data = listedFilter->currentData();
    // A box that has not been filled yet has no data and counts as Deleted.
    return data.isValid() ? static_cast<ListedFiles>(data.toInt()) : ListedFiles::Deleted;
}

// Deleted files alone when only they are wanted, the quick scan of today; else both, so
// that a later choice among the three needs no other Find.
ListedFiles MainWindow::ListingToFind() const
{
    return ChosenListing() == ListedFiles::Deleted ? ListedFiles::Deleted : ListedFiles::All;
}

void MainWindow::ListedFilterChanged()
{
    const ListedFiles wanted = ChosenListing();
    const ListedFiles listed = state_.Scan.Listing;
    const bool shown = !scannedPath_.empty() && !state_.Scan.ScanActive;
    // A list found with All already holds whatever may be chosen. After a Find for Deleted,
    // choosing Existing or All needs rows that were never collected, hence the question.
    if (shown && listed != ListedFiles::All && listed != wanted) {
        if (!confirmationBox_->Ask(Text(WindowTexts::Confirmation), Text(FileListTexts::FindExistingToo),
                                   Text(WindowTexts::Yes), Text(WindowTexts::No))) {
            // Nothing is found again: the filter goes back to what the list shows.
            const QSignalBlocker blocker(listedFilter);
            // listedChoice_ is the last index that was accepted. FiltersChanged has not run for
            // the refused choice, so the view still matches the restored one.
            listedFilter->setCurrentIndex(listedChoice_);
            return;
        }
        // Stored before the new Find, for which RunScan reads the listing from the box through
        // ListingToFind.
        listedChoice_ = listedFilter->currentIndex();
        FiltersChanged();
        FindClicked();
        return;
    }
    listedChoice_ = listedFilter->currentIndex();
    FiltersChanged();
}

std::optional<int> MainWindow::CurrentFileRow() const
{
    const QModelIndex current = fileList->currentIndex();
    if (!current.isValid()) return std::nullopt;
    // Sorting and filtering make the view's row differ from the model's: the first row shown may
    // be row 57 of the model.
    return shownFiles_->mapToSource(current).row();
}

std::vector<int> MainWindow::SelectedFileRows() const
{
    std::vector<int> rows;
    // selectedRows() gives one index per selected row, so no row appears twice however many
    // columns there are.
    for (const QModelIndex& index : fileList->selectionModel()->selectedRows())
        rows.push_back(shownFiles_->mapToSource(index).row());
    return rows;
}

void MainWindow::SetCheckAll(bool checked)
{
    if (state_.Scan.ScanActive) return;
    const std::vector<int> rows = SelectedFileRows();
    // A single selected row does not limit the command: with none or one selected all shown rows
    // change, with two or more just those.
    if (rows.size() < 2) return CheckShownRows(checked);
    files_->SetChecked(rows, checked);
}

void MainWindow::CheckShownRows(bool checked)
{
    if (state_.Scan.ScanActive) return;
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(shownFiles_->rowCount()));
    // Rows hidden by the search or a filter are not in the view and keep their checks. The numbers
    // are gathered before the model is changed, so the mapping is not read while rows may be
    // moving.
    for (int row = 0; row < shownFiles_->rowCount(); ++row)
        rows.push_back(shownFiles_->mapToSource(shownFiles_->index(row, 0)).row());
    files_->SetChecked(rows, checked);
}

void MainWindow::ToggleSelectedChecks()
{
    if (state_.Scan.ScanActive) return;
    std::vector<int> rows = SelectedFileRows();
    // The keyboard's current row can exist without being selected, and stands in when nothing is.
    if (rows.empty())
        if (const auto current = CurrentFileRow()) rows.push_back(*current);
    // A mixed selection becomes fully checked first: one checked and one unchecked row both end
    // checked, and the next call unchecks both. With no rows at all, all_of is true and SetChecked
    // gets an empty list.
    const bool allChecked =
        std::all_of(rows.begin(), rows.end(), [this](int row) { return files_->File(row).Checked; });
    files_->SetChecked(rows, !allChecked);
}

void MainWindow::CheckAllClicked() { SetCheckAll(true); }

void MainWindow::UncheckAllClicked() { SetCheckAll(false); }

void MainWindow::FillFilterBoxes()
{
    // Refilled in the new language; the choices stay, and so do the filters.
    const QSignalBlocker typeBlocker(typeFilter), verdictBlocker(verdictFilter), sizeBlocker(sizeFilter),
        dateBlocker(dateFilter), listedBlocker(listedFilter);
    // An empty box reports index -1, as on the first fill, which becomes its first entry.
    const int type = std::max(typeFilter->currentIndex(), 0), verdict = std::max(verdictFilter->currentIndex(), 0);
    const int size = std::max(sizeFilter->currentIndex(), 0), date = std::max(dateFilter->currentIndex(), 0);
    const int listed = std::max(listedFilter->currentIndex(), 0);
    typeFilter->clear();
    typeFilter->addItem(Text(FileListTexts::AllTypes));
    for (const auto& [kind, text] : {std::pair{FileKind::Picture, FileListTexts::Pictures}, {FileKind::Document, FileListTexts::Documents},
                                     {FileKind::Audio, FileListTexts::Audio}, {FileKind::Video, FileListTexts::Video},
                                     {FileKind::Archive, FileListTexts::Archives}})
        typeFilter->addItem(Text(text), static_cast<int>(kind));
    verdictFilter->clear();
    verdictFilter->addItem(Text(FileListTexts::AnyVerdict));
    verdictFilter->addItem(Text(FileListTexts::OnlyIntact), static_cast<int>(VerdictFilter::Intact));
    verdictFilter->addItem(Text(FileListTexts::OnlyRecoverable), static_cast<int>(VerdictFilter::Recoverable));
    // The limits in the Size column's own units.
    const QLocale locale;
    // The traditional format counts in 1024s but writes KB and MB, so 1048576 bytes read as 1 MB.
    const QString small = locale.formattedDataSize(SmallFileLimit, 0, QLocale::DataSizeTraditionalFormat);
    const QString large = locale.formattedDataSize(LargeFileLimit, 0, QLocale::DataSizeTraditionalFormat);
    sizeFilter->clear();
    sizeFilter->addItem(Text(FileListTexts::AnySize));
    sizeFilter->addItem(Text(FileListTexts::SizeUnder, {small}), static_cast<int>(SizeRange::Small));
    sizeFilter->addItem(Text(FileListTexts::SizeBetween, {small, large}), static_cast<int>(SizeRange::Medium));
    sizeFilter->addItem(Text(FileListTexts::SizeOver, {large}), static_cast<int>(SizeRange::Large));
    dateFilter->clear();
    dateFilter->addItem(Text(FileListTexts::AnyDate));
    for (const auto& [age, text] : {std::pair{AgeRange::LastWeek, FileListTexts::LastWeek}, {AgeRange::LastMonth, FileListTexts::LastMonth},
                                    {AgeRange::LastYear, FileListTexts::LastYear}, {AgeRange::Older, FileListTexts::OlderThanAYear}})
        dateFilter->addItem(Text(text), static_cast<int>(age));
    dateFilter->setToolTip(Text(FileListTexts::DateFilterTip));
    listedFilter->clear();
    // Unlike the other boxes, this one has no entry without data; each of its choices names a
    // listing.
    for (const auto& [listing, text] : {std::pair{ListedFiles::Deleted, FileListTexts::DeletedFiles},
                                        {ListedFiles::Existing, FileListTexts::ExistingFiles},
                                        {ListedFiles::All, FileListTexts::DeletedAndExisting}})
        listedFilter->addItem(Text(text), static_cast<int>(listing));
    listedFilter->setToolTip(Text(FileListTexts::ListedFilterTip));
    // Choices are restored by position, so the entries must be added in the same order in every
    // language. listedChoice_ relies on this too.
    listedFilter->setCurrentIndex(listed);
    typeFilter->setCurrentIndex(type);
    verdictFilter->setCurrentIndex(verdict);
    sizeFilter->setCurrentIndex(size);
    dateFilter->setCurrentIndex(date);
}

// The column has a fixed width and does not follow its contents, so this has to run again whenever
// the language or a font changes.
void MainWindow::SizeVerdictColumn()
{
    const QFontMetrics metrics = fileList->fontMetrics();
    // The title is measured in the header's own font, the words below in the list's.
    int widest = fileList->header()->fontMetrics().horizontalAdvance(Text(FileListTexts::VerdictTitle)) +
                 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, fileList->header()) + 16;
    for (const LanguageText& word : {VerdictTexts::Intact, VerdictTexts::Overwritten, VerdictTexts::ContentMismatch,
                                     VerdictTexts::Damaged, VerdictTexts::Unreadable, VerdictTexts::Unknown,
                                     FileListTexts::ExistingMark})
        widest = std::max(widest, metrics.horizontalAdvance(Text(word)));
    // Measured with three digits, as this verdict is shown with a percentage.
    widest = std::max(widest, metrics.horizontalAdvance(Text(VerdictTexts::PartlyOverwritten) + " 100%"));
    // The mark, the gaps around it and the cell's margins.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fileList) + 1;
    // With words 120 wide, a 16 pixel icon and a margin of 3, the column gets 120 + 16 + 12 + 8 =
    // 156.
    fileList->header()->resizeSection(FileListModel::VerdictColumn,
                                      widest + fileList->iconSize().width() + 4 * margin + 8);
}

} // namespace velmora
