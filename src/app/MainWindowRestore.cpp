/*
 * Takes a restore from the user's choice to the result box. The restore button and the folder
 * tree's menu each gather their items, ask ChooseDestination for a folder and hand both to
 * RestoreItems, which runs the engine with this window as its host. During the run the engine
 * reports back through ShowProgress, and state_.Scan.ScanActive turns the restore button into a
 * stop request and blocks the folder menu. The options and the last accepted folder are kept in
 * the settings between sessions.
 */
#include "app/MainWindow.h"

#include "app/FileListFilter.h"
#include "app/FileListModel.h"
#include "app/RestoreProgressText.h"
#include "app/RestoreSummaryText.h"
#include "app/RestoreTexts.h"
#include "platform/MountPoint.h"
#include "platform/qt/Settings.h"
#include "recovery/Destination.h"
#include "recovery/RestoreItems.h"
#include "recovery/RestoreEngine.h"
#include "text/Utf.h"
#include "ui/FolderDialog.h"
#include "ui/RestoreResultBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

// The restore step: its options under the list, the destination, the progress and the
// result box.

namespace velmora {

namespace {

// The progress line changes at most this often: a restore of many small files reports
// thousands of times a second.
constexpr qint64 ProgressRepaintMs = 200;

constexpr char TrueText[] = "True";

// Only the exact text "True" reads as on; any other stored text counts as off.
bool ReadFlag(const char* valueName) { return ReadRegString(valueName) == QLatin1String(TrueText); }

void WriteFlag(const char* valueName, bool on) { WriteRegString(valueName, on ? TrueText : "False"); }

} // namespace

void MainWindow::BuildRestoreOptions()
{
    // Qt's parent links own these widgets: the window deletes the panel and the panel deletes its
    // check boxes. The boxes have no text until ApplyRestoreCaptions runs.
    restoreOptionsPanel = new QFrame(this);
    restoreOptionsPanel->setObjectName("restoreOptionsPanel");
    flatLayoutCheck = new QCheckBox(restoreOptionsPanel);
    flatLayoutCheck->setObjectName("flatLayoutCheck");
    streamsCheck = new QCheckBox(restoreOptionsPanel);
    streamsCheck->setObjectName("streamsCheck");
    auto* row = new QHBoxLayout(restoreOptionsPanel);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(16);
    row->addWidget(flatLayoutCheck);
    row->addWidget(streamsCheck);
    row->addStretch(1);

    // The choices of the last session stand until changed.
    flatLayoutCheck->setChecked(ReadFlag(FlatLayoutValue));
    streamsCheck->setChecked(ReadFlag(RestoreStreamsValue));
    // Connected after the stored values are set, so loading them does not write them straight
    // back.
    connect(flatLayoutCheck, &QCheckBox::toggled, this, [](bool on) { WriteFlag(FlatLayoutValue, on); });
    connect(streamsCheck, &QCheckBox::toggled, this, [](bool on) { WriteFlag(RestoreStreamsValue, on); });
}

// Needs the check boxes from BuildRestoreOptions and the menu action to exist; it sets only texts,
// so it can run again for another language.
void MainWindow::ApplyRestoreCaptions()
{
    flatLayoutCheck->setText(Text(RestoreTexts::FlatLayout));
    streamsCheck->setText(Text(RestoreTexts::Streams));
    restoreFolderAction->setText(Text(RestoreTexts::FolderWithSubfolders));
}

std::optional<std::string> MainWindow::ChooseDestination()
{
    // Looked up once, so every folder tried in the loop below is held against the same mount
    // point. With no scanned path there is none; a mountLookup_ that is set takes the place of
    // MountPointOf.
    const std::optional<std::string> mountPoint =
        scannedPath_.empty() ? std::nullopt : (mountLookup_ ? mountLookup_(scannedPath_) : MountPointOf(scannedPath_));
    const auto problemOf = [&](const QString& folder) {
        return DestinationProblem(folder.toStdString(), scannedPath_, mountPoint);
    };
    QString start = ReadRegString(RestoreFolderValue);
    // The remembered folder is only a starting point: if it has gone, or lies where the current
    // scan forbids, the dialog starts in the home folder.
    if (start.isEmpty() || !QFileInfo(start).isDir() || problemOf(start)) start = QDir::homePath();

    const QString title = Text(u"Velmora", u"SelectFolder", u"Please select the folder to save restored files");
    // Ends in two ways: a cancelled dialog returns nothing, an accepted folder is returned. A
    // refused folder shows the reason and asks again from the same start.
    for (;;) {
        const QString chosen = FolderDialog::Choose(this, title, start);
        if (chosen.isEmpty()) return std::nullopt;
        if (const auto problem = problemOf(chosen)) {
            ShowWarning(RestoreTexts::DestinationRefused, *problem);
            continue;
        }
        // Stored only after the check has passed, so a refused folder is never remembered.
        state_.RestoreFolder = chosen.toStdString();
        WriteRegString(RestoreFolderValue, chosen);
        return state_.RestoreFolder;
    }
}

// Gathers the checked rows in the order shown. With none checked, the current row is taken instead
// and becomes checked; with no current row either, the result is empty.
std::vector<RestoreItem> MainWindow::CheckedRestoreItems(RestoreLayout layout)
{
    // Only rows the user can see: a checked row that a search or filter hides is left out.
    std::vector<int> rows;
    for (int shown = 0; shown < shownFiles_->rowCount(); ++shown) {
        // The view's row numbers differ from the model's once a filter or sort applies. If model
        // rows 4 and 9 are shown as 0 and 1 and only the second is checked, `rows` holds 9.
        const int row = shownFiles_->mapToSource(shownFiles_->index(shown, 0)).row();
        if (files_->File(row).Checked) rows.push_back(row);
    }
    if (rows.empty()) {
        const auto current = CurrentFileRow();
        if (!current) return {};
        files_->SetChecked({*current}, true);
        rows.push_back(*current);
    }
    RestoreItemList items(FromUtf8(state_.Scan.ScannedVolume.DriveName), layout);
    for (int row : rows) {
        const ListedFile& file = files_->File(row);
        items.Add(file.Section.toStdU16String(), file.Name.toStdU16String(), file.RecordOffset, row);
    }
    return items.Take();
}

void MainWindow::RestoreClicked()
{
    // A Stop comes first: while a folder's files are written the list may have no current row.
    if (state_.Scan.ScanActive) {
        AskToStop(Messages::CancelRestore);
        return;
    }
    // A current row is required even when other rows are checked.
    if (!CurrentFileRow()) return;
    const RestoreLayout layout = flatLayoutCheck->isChecked() ? RestoreLayout::Flat : RestoreLayout::KeepFolders;
    const auto folder = ChooseDestination();
    if (!folder) return;
    // The checked rows are taken once the destination is known.
    RestoreItems(*folder, CheckedRestoreItems(layout));
}

void MainWindow::ShowFolderTreeMenu(const QPoint& at)
{
    // itemAt takes viewport coordinates, which is why the menu position below is mapped through
    // the viewport too. Over empty space it returns null and no menu opens.
    const QTreeWidgetItem* node = folderTree->itemAt(at);
    if (state_.Scan.ScanActive || !node) return;
    // popup returns before a command is picked, so the folder is kept here for
    // RestoreFolderClicked.
    menuFolder_ = TreeViewFolderTree::SectionOf(*node);
    restoreFolderAction->setEnabled(FolderHasRestoreItems(state_.Scan.Results, menuFolder_));
    folderTreeMenu->popup(folderTree->viewport()->mapToGlobal(at));
}

void MainWindow::RestoreFolderClicked()
{
    if (state_.Scan.ScanActive || menuFolder_.empty()) return;
    const std::u16string drive = FromUtf8(state_.Scan.ScannedVolume.DriveName);
    // The command's point is the folder structure: the flat layout does not apply to it.
    const std::vector<RestoreItem> items = FolderRestoreItems(state_.Scan.Results, menuFolder_, drive);
    // Checked before the dialog, so the user is not asked for a destination with nothing to
    // restore.
    if (items.empty()) return;
    if (const auto folder = ChooseDestination()) RestoreItems(*folder, items);
}

// Both restore commands end here. `items` goes unchanged to the engine and then to the summary,
// which pairs reports with items by index.
void MainWindow::RestoreItems(const std::string& folder, const std::vector<RestoreItem>& items)
{
    RestoreOptions options;
    options.Streams = streamsCheck->isChecked();

    SetBusy(restoreButton, true);
    progressBar->setValue(0);
    progressBar->show();
    // The note panel beside the gauge tells the progress; the scan's note comes back after.
    const QString note = statusNotePanel->text();
    restoreStarted_.start();
    // An invalid timer lets the first report through at once, whatever the previous restore left
    // in it.
    progressShown_.invalidate();
    const RestoreResult result = RestoreFiles(state_.Scan, *this, folder, items, options);
    // Cleared before the status bar is refreshed and events are processed, so both see the restore
    // as over.
    state_.Scan.ScanActive = false;
    progressBar->setValue(100);
    progressBar->hide();
    statusNotePanel->setText(note);
    RefreshStatusBar();
    QCoreApplication::processEvents();

    SetBusy(restoreButton, false);
    unsetCursor();
    restoreResultBox_->ShowSummary(SummarizeRestore(result, items, QString::fromStdString(folder), state_.LanguageFile));
    ShowNewHint();
}

// Called by the engine during the run. A report 150 ms after the last one shown is dropped, one at
// 200 ms is painted; dropped reports are not kept for later.
void MainWindow::ShowProgress(const RestoreProgress& progress)
{
    if (progressShown_.isValid() && progressShown_.elapsed() < ProgressRepaintMs) return;
    progressShown_.start();
    statusNotePanel->setText(RestoreProgressText(progress, restoreStarted_.elapsed(), state_.LanguageFile));
}

} // namespace velmora
