#include "app/MainWindow.h"

#include "app/FileListModel.h"
#include "language/Messages.h"
#include "language/SourceMessages.h"
#include "platform/MountPoint.h"
#include "platform/qt/Settings.h"
#include "platform/qt/UDisksDevice.h"
#include "scan/VolumeScan.h"
#include "ui/AboutBox.h"
#include "ui/CompanionNotice.h"
#include "ui/ConfirmationBox.h"
#include "ui/ImageDialog.h"
#include "ui/LanguageText.h"
#include "ui/InformationBox.h"
#include "ui/QtTranslations.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

// What the main window's buttons and menus do: find, preview, about, the language, the
// sources of the drive box, and the questions and warnings they bring.

namespace velmora {

void MainWindow::FindClicked()
{
    if (state_.Scan.ScanActive) {
        AskToStop(Messages::CancelScan);
        return;
    }

    // With no entry the designator is empty and the device is the root folder, which
    // exists but reads as no volume at all.
    ScanSource source{driveBox->ChosenDrive(), {}, {}};
    source.DevicePath = source.Drive ? source.Drive->Entry.DevicePath : "/";
    const std::string& devicePath = source.DevicePath;
    if (source.Drive && !ScanOfMountedVolumeAgreed(devicePath)) return;
    Volume volume = OpenScanSource(source);

    mountPoint_ = MountPointOf(devicePath);
    liveFolders_ = std::make_unique<LiveFolders>(state_.Scan.LiveFolderNames);
    const std::uint64_t deviceBytes = volume.DeviceBytes;
    const ScanResult result = RunScan(std::move(volume));
    tree_->SortByName();
    if (result.Check == VolumeCheck::Passed) {
        scannedPath_ = devicePath;
        // A scan that found no folder to show brings the companion product's notice.
        if (tree_->NodeCount() < 2)
            ShowCompanionNotice();
        else
            tree_->ExpandFirstNode();
    }
    liveFolders_.reset();
    if (result.Check == VolumeCheck::Passed) {
        ShowScanNotes();
        if (!result.Stopped) OfferDeepScanAfterFind(result.Counts.DeletedCount - result.Counts.ExistingCount);
    }
    const LanguageText* warning = VolumeCheckWarning(result.Check, result.Problem);
    if (!warning) return;
    const std::string reason = ScanProblemReason(source, result, deviceBytes);
    // A volume whose boot sector or MFT is gone may still hold its records: the deep
    // scan reads them without either.
    const bool readable = source.Drive && result.Check != VolumeCheck::DriveNotFound;
    if (!readable) {
        ShowWarning(*warning, reason);
        return;
    }
    if (DeepScanAgreed(*warning, reason)) DeepScanClicked();
}

Volume MainWindow::OpenScanSource(ScanSource& source)
{
    Volume volume;
    volume.DriveName = source.Drive ? source.Drive->Entry.Designator : std::string();
    if (source.Drive && source.Drive->Device) {
        // A volume inside its source: a partition's byte range, a container's contents.
        volume.Device = source.Drive->Device;
        volume.DeviceBytes = source.Drive->Entry.SizeBytes;
    } else {
        // A disk this user may not read is asked of udisks2, which may ask for a password.
        volume.Device = OpenDeviceToRead(source.DevicePath, source.UdisksRefusal);
    }
    return volume;
}

void MainWindow::ShowScanNotes()
{
    QStringList notes;
    for (const std::string& note : VolumeRepairNotes(state_.Scan.ScannedVolume, LanguageLookup())) notes << QString::fromStdString(note);
    for (const std::string& note : MFTLoadNotes(state_.Scan.MFT, LanguageLookup())) notes << QString::fromStdString(note);
    statusNotePanel->setText(notes.join(' '));
    statusNotePanel->setToolTip(notes.join('\n'));
}

std::string MainWindow::ScanProblemReason(const ScanSource& source, const ScanResult& result, std::uint64_t deviceBytes) const
{
    // What the source holds comes first: a damaged boot sector is no news on ext4.
    std::string reason = source.Drive && source.Drive->Reason ? source.Drive->Reason(LanguageLookup()) : std::string();
    if (reason.empty() && !source.UdisksRefusal.empty())
        reason = SourceErrorReason({SourceFailure::PermissionDenied, SourceFormat::RawImage, "udisks2: " + source.UdisksRefusal},
                                   source.DevicePath, LanguageLookup());
    if (reason.empty()) {
        Volume checked;
        checked.Problem = result.Problem;
        checked.BootSectorFault = result.BootSectorFault;
        checked.DeviceBytes = deviceBytes;
        reason = VolumeProblemReason(checked, LanguageLookup());
    }
    return reason;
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
    std::vector<std::string> paths;
    for (const QString& path : sourcePaths) paths.push_back(path.toStdString());
    driveBox->AddSources(paths, LanguageLookup(), !state_.Scan.ScanActive);
}

void MainWindow::WatchDrives(const std::string& partitionsPath, DriveLister fixedDrives)
{
    driveBox->WatchDrives(partitionsPath, std::move(fixedDrives));
}

void MainWindow::CheckDriveChanges()
{
    if (!state_.Scan.ScanActive) driveBox->FollowDriveChanges();
}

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
