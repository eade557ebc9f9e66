#include "app/MainWindow.h"

#include "app/FileListFilter.h"
#include "app/FileListModel.h"

#include "language/Messages.h"
#include "language/SourceMessages.h"
#include "platform/MountPoint.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UDisksDevice.h"
#include "recovery/FileListRows.h"
#include "scan/FindCommand.h"
#include "ui/AboutBox.h"
#include "ui/CompanionNotice.h"
#include "ui/ConfirmationBox.h"
#include "ui/ImageDialog.h"
#include "ui/LanguageText.h"
#include "ui/InformationBox.h"
#include "ui/QtTranslations.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

// What the main window's buttons, menus and lists do.

namespace velmora {

void MainWindow::FindClicked()
{
    if (state_.Scan.ScanActive) {
        AskToStop(Messages::CancelScan);
        return;
    }

    // With no entry the designator is empty and the device is the root folder, which
    // exists but reads as no volume at all.
    Volume volume;
    std::string udisksRefusal;
    const int index = driveBox->currentIndex();
    const WindowDrive* drive = index >= 0 ? &drives_[static_cast<std::size_t>(index)] : nullptr;
    const std::string devicePath = drive ? drive->Entry.DevicePath : "/";
    if (drive && !ScanOfMountedVolumeAgreed(devicePath)) return;
    volume.DriveName = driveBox->currentText().left(2).toStdString();
    if (drive && drive->Device) {
        // A volume inside its source: a partition's byte range, a container's contents.
        volume.Device = drive->Device;
        volume.DeviceBytes = drive->Entry.SizeBytes;
    } else {
        // A disk this user may not read is asked of udisks2, which may ask for a password.
        volume.Device = OpenDeviceToRead(devicePath, udisksRefusal);
    }

    mountPoint_ = MountPointOf(devicePath);
    liveFolders_ = std::make_unique<LiveFolders>(state_.Scan.MFT);
    sincePump_.start();
    const std::uint64_t deviceBytes = volume.DeviceBytes;
    const FindResult result = RunFind(state_.Scan, *this, std::move(volume));
    tree_->SortByName();
    if (result.Check == VolumeCheck::Passed) {
        scannedPath_ = devicePath;
        // A scan that found no folder to show brings the companion product's notice.
        if (tree_->NodeCount() < 2)
            ShowCompanionNotice();
        else
            tree_->ExpandFirstNode();
    }
    if (result.Check == VolumeCheck::Passed) {
        QStringList notes;
        for (const std::string& note : VolumeRepairNotes(state_.Scan.ScannedVolume, LanguageLookup())) notes << QString::fromStdString(note);
        for (const std::string& note : MFTLoadNotes(state_.Scan.MFT, LanguageLookup())) notes << QString::fromStdString(note);
        statusNotePanel->setText(notes.join(' '));
        statusNotePanel->setToolTip(notes.join('\n'));
    }
    if (const LanguageText* warning = VolumeCheckWarning(result.Check, result.Problem)) {
        // What the source holds comes first: a damaged boot sector is no news on ext4.
        std::string reason = drive && drive->Reason ? drive->Reason(LanguageLookup()) : std::string();
        if (reason.empty() && !udisksRefusal.empty())
            reason = SourceErrorReason({SourceFailure::PermissionDenied, SourceFormat::RawImage, "udisks2: " + udisksRefusal},
                                       devicePath, LanguageLookup());
        if (reason.empty()) {
            Volume checked;
            checked.Problem = result.Problem;
            checked.BootSectorFault = result.BootSectorFault;
            checked.DeviceBytes = deviceBytes;
            reason = VolumeProblemReason(checked, LanguageLookup());
        }
        ShowWarning(*warning, reason);
    }
    liveFolders_.reset();
}

bool MainWindow::ScanOfMountedVolumeAgreed(const std::string& devicePath)
{
    const auto mount = MountOf(devicePath);
    if (!mount || !mount->ReadWrite) return true;
    const QString warning =
        Text(Messages::MountedReadWrite, {QString::fromStdString(devicePath), QString::fromStdString(mount->MountPoint)});
    return confirmationBox_->Ask(Text(WindowTexts::Warning), warning + "\n\n" + Text(Messages::ScanAnyway),
                                 Text(WindowTexts::Yes), Text(WindowTexts::No));
}

void MainWindow::ShowCompanionNotice() { velmora::ShowCompanionNotice(state_.LanguageFile, this, urlOpener_); }

void MainWindow::PreviewClicked()
{
    const auto row = CurrentFileRow();
    if (state_.Scan.ScanActive || !row) return;
    const ListedFile& file = files_->File(*row);
    ShowPreview(file.Section.toStdU16String(), file.Name.toStdU16String(), file.RecordOffset);
}

void MainWindow::FolderSelected(QTreeWidgetItem* node)
{
    if (state_.Scan.ScanActive || folderTree->topLevelItemCount() == 0 || !node) return;
    state_.CurrentFolder = TreeViewFolderTree::SectionOf(*node);
    // Choosing a folder ends a search.
    const QSignalBlocker quiet(searchField);
    searchField->clear();
    ShowFolderFiles();
}

void MainWindow::ShowFolderFiles()
{
    state_.Scan.ScanActive = true;
    const bool searching = !searchField->text().trimmed().isEmpty();
    if (searching && !files_->ShowsAllFolders()) files_->ShowAllFolders();
    else if (!searching && state_.CurrentFolder.empty()) files_->Clear();
    else if (!searching) files_->ShowFolder(state_.CurrentFolder);
    shownFiles_->SetNamePattern(searchField->text());
    if (searching && fileList->isColumnHidden(FileListModel::FolderColumn)) {
        fileList->setColumnHidden(FileListModel::FolderColumn, false);
        // Wide enough for a path, but never more than half of what the name and folder
        // share, so the names stay readable in a narrow window.
        const QHeaderView* header = fileList->header();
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
    state_.Scan.ScanActive = false;
}

void MainWindow::SearchChanged(const QString& text)
{
    if (state_.Scan.ScanActive) return;
    const bool searching = !text.trimmed().isEmpty();
    if (searching && files_->ShowsAllFolders()) shownFiles_->SetNamePattern(text);
    else ShowFolderFiles();
}

void MainWindow::FiltersChanged()
{
    // The choice of a filter box as its enum; nothing for its first entry, which keeps all.
    const auto chosen = [](const QComboBox* box, auto none) -> std::optional<decltype(none)> {
        const QVariant data = box->currentData();
        if (!data.isValid()) return std::nullopt;
        return static_cast<decltype(none)>(data.toInt());
    };
    shownFiles_->SetChoices({chosen(typeFilter, FileKind{}), chosen(sizeFilter, SizeRange{}), chosen(dateFilter, AgeRange{}),
                             chosen(verdictFilter, VerdictFilter{})});
}

std::optional<int> MainWindow::CurrentFileRow() const
{
    const QModelIndex current = fileList->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return shownFiles_->mapToSource(current).row();
}

std::vector<int> MainWindow::SelectedFileRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : fileList->selectionModel()->selectedRows())
        rows.push_back(shownFiles_->mapToSource(index).row());
    return rows;
}

void MainWindow::AboutClicked()
{
    if (state_.Scan.ScanActive) return;
    {
        AboutBox about(state_.LanguageFile, state_.LanguageIndex, this, urlOpener_);
        about.exec();
    }
    ShowNewHint();
}

void MainWindow::LanguageClicked()
{
    // Just below the button, as a drop-down menu opens.
    languageMenu->popup(languageButton->mapToGlobal(QPoint(3, languageButton->height() + 4)));
}

void MainWindow::LanguageChosen(int languageIndex)
{
    // The choice is stored whatever the file holds, so the next start tries it again; a
    // file that cannot be decoded keeps the language on screen. A setting that cannot be
    // written changes nothing on screen.
    WriteLanguage(languageIndex);
    LanguageChange change = LoadChosenLanguage(state_.Scan.WorkFolder, languageIndex);
    if (!change.File) {
        informationBox_->ShowInformation(Text(WindowTexts::Warning), QString::fromStdString(change.Error));
        return;
    }
    UseQtTranslations(languageIndex);
    state_.LanguageIndex = languageIndex;
    state_.LanguageFile = std::move(*change.File);
    ApplyCaptions();
    ShowNewHint();
}

void MainWindow::HintLinkClicked()
{
    if (auto address = hints_.LinkAddress()) urlOpener_(AddressUrl(*address));
}

void MainWindow::OpenImageClicked()
{
    if (state_.Scan.ScanActive) return;
    // Images are told apart by their content; the names only help the user find them.
    const QString filters = Text(WindowTexts::DiskImages) +
                            " (*.img *.raw *.dd *.bin *.iso *.001 *.E01 *.e01 *.vhd *.vhdx *.vmdk *.qcow2 *.qcow);;" +
                            Text(WindowTexts::AllFiles) + " (*)";
    const QString image = ImageDialog::Choose(this, WithoutMnemonic(Text(WindowTexts::OpenImage)),
                                              QDir::homePath(), filters);
    if (!image.isEmpty()) AddSources({image});
}

void MainWindow::AddSources(const QStringList& sourcePaths)
{
    std::vector<std::string> added;
    for (const QString& path : sourcePaths) {
        const std::string source = path.toStdString();
        const bool listed = std::any_of(drives_.begin(), drives_.end(), [&](const WindowDrive& drive) {
            return drive.Entry.DevicePath == source || drive.SourcePath == source;
        });
        if (!listed && std::find(added.begin(), added.end(), source) == added.end()) added.push_back(source);
    }
    const int first = driveBox->count();
    for (WindowDrive& drive : SourceDrives(added, drives_.size(), LanguageLookup())) {
        driveBox->addItem(QString::fromStdString(drive.Entry.Text));
        if (drive.Reason)
            driveBox->setItemData(driveBox->count() - 1, QString::fromStdString(drive.Reason(LanguageLookup())), Qt::ToolTipRole);
        drives_.push_back(std::move(drive));
    }
    if (driveBox->count() > first && !state_.Scan.ScanActive) driveBox->setCurrentIndex(first);
}

void MainWindow::WatchDrives(const std::string& partitionsPath, DriveLister fixedDrives)
{
    partitionsWatch_ = std::make_unique<PartitionsWatch>(partitionsPath);
    fixedDrives_ = std::move(fixedDrives);
}

void MainWindow::CheckDriveChanges()
{
    if (state_.Scan.ScanActive || !partitionsWatch_ || !partitionsWatch_->Changed()) return;
    std::vector<WindowDrive> fixed = fixedDrives_();
    const std::size_t newFixedCount = fixed.size();
    const int chosen = driveBox->currentIndex();
    std::optional<std::size_t> choice;
    if (chosen >= 0 && static_cast<std::size_t>(chosen) >= fixedDriveCount_) {
        choice = newFixedCount + (static_cast<std::size_t>(chosen) - fixedDriveCount_);
    } else if (chosen >= 0) {
        const std::string& device = drives_[static_cast<std::size_t>(chosen)].Entry.DevicePath;
        const auto same = std::find_if(fixed.begin(), fixed.end(),
                                       [&](const WindowDrive& drive) { return drive.Entry.DevicePath == device; });
        if (same != fixed.end()) choice = static_cast<std::size_t>(same - fixed.begin());
    }
    drives_ = WithFixedDrives(std::move(fixed), drives_, fixedDriveCount_);
    fixedDriveCount_ = newFixedCount;

    const QSignalBlocker quiet(driveBox);
    driveBox->clear();
    for (const WindowDrive& drive : drives_) {
        driveBox->addItem(QString::fromStdString(drive.Entry.Text));
        if (drive.Reason)
            driveBox->setItemData(driveBox->count() - 1, QString::fromStdString(drive.Reason(LanguageLookup())), Qt::ToolTipRole);
    }
    // A chosen disk that went away leaves the first entry chosen.
    const int index = choice && *choice < drives_.size() ? static_cast<int>(*choice) : (drives_.empty() ? -1 : 0);
    driveBox->setCurrentIndex(index);
}

void MainWindow::SetCheckAll(bool checked)
{
    if (state_.Scan.ScanActive) return;
    const std::vector<int> rows = SelectedFileRows();
    if (rows.size() < 2) return CheckShownRows(checked);
    files_->SetChecked(rows, checked);
}

void MainWindow::CheckShownRows(bool checked)
{
    if (state_.Scan.ScanActive) return;
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(shownFiles_->rowCount()));
    for (int row = 0; row < shownFiles_->rowCount(); ++row)
        rows.push_back(shownFiles_->mapToSource(shownFiles_->index(row, 0)).row());
    files_->SetChecked(rows, checked);
}

void MainWindow::ToggleSelectedChecks()
{
    if (state_.Scan.ScanActive) return;
    std::vector<int> rows = SelectedFileRows();
    if (rows.empty())
        if (const auto current = CurrentFileRow()) rows.push_back(*current);
    const bool allChecked =
        std::all_of(rows.begin(), rows.end(), [this](int row) { return files_->File(row).Checked; });
    files_->SetChecked(rows, !allChecked);
}

void MainWindow::CheckAllClicked() { SetCheckAll(true); }

void MainWindow::UncheckAllClicked() { SetCheckAll(false); }

void MainWindow::ShowWarning(const LanguageText& message, const std::string& reason)
{
    QString text = Text(message);
    if (!reason.empty()) text += '\n' + QString::fromStdString(reason);
    informationBox_->ShowInformation(Text(WindowTexts::Warning), text);
}

void MainWindow::AskToStop(const LanguageText& question)
{
    // The running operation notices the lowered flag at its next step.
    const bool stop = confirmationBox_->Ask(Text(WindowTexts::Confirmation), Text(question),
                                            Text(WindowTexts::Yes), Text(WindowTexts::No));
    if (stop) {
        state_.Scan.ScanActive = false;
        setCursor(Qt::WaitCursor);
    }
}

} // namespace velmora
