/*
 * Searches a device for NTFS file records and turns one of the file systems they reveal into the
 * window's folder tree and file list. DeepScanClicked picks the byte range and checks that it can
 * be read, then RunDeepScan searches it, asks which find to list, and lists it. It all happens
 * inside one call on the UI thread: the progress callback pumps events, so clicks arrive in the
 * middle of the work. state_.Scan.ScanActive is the stop flag they lower, and FinishDeepScan puts
 * the window back to idle. The last functions serve Find, which offers a deep scan after a failed
 * or doubtful result.
 */
#include "app/MainWindow.h"
#include "app/DataSizeText.h"

#include "app/DeepScanOffer.h"
#include "app/DeepScanProgressText.h"
#include "app/FileListModel.h"
#include "language/DeepScanTexts.h"
#include "language/FileListTexts.h"
#include "language/Messages.h"
#include "platform/qt/UDisksDevice.h"
#include "scan/DeepScan.h"
#include "ui/ConfirmationBox.h"
#include "ui/FileSystemChoiceBox.h"
#include "ui/InformationBox.h"
#include "ui/LanguageText.h"

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>

#include <algorithm>

// The deep scan: the chosen volume, or the whole source when no volume can be placed in
// it, read for FILE records; the file system they make (the user's pick when there are
// several) listed as Find lists a volume, its deleted and existing files together.

namespace velmora {

namespace {

// The status line's progress changes no more often than this.
constexpr qint64 ProgressTextMs = 200;

// Digits grouped as the default locale does it: 1048576 reads 1,048,576 in an English one.
QString ByteNumber(std::uint64_t byte) { return QLocale().toString(static_cast<qulonglong>(byte)); }

} // namespace

// source.Drive must hold an entry, since it is dereferenced unchecked; DeepScanClicked returns
// early without one. The source is not const because opening by path may fill in UdisksRefusal,
// which ScanProblemReason later turns into the user's explanation.
MainWindow::DeepScanTarget MainWindow::DeepScanTargetOf(ScanSource& source)
{
    DeepScanTarget target;
    const WindowDrive& drive = *source.Drive;
    if (drive.Reason && drive.WholeSource) {
        // No NTFS volume could be placed in the source: all of it is read.
        target.Device = drive.WholeSource;
        target.Length = drive.WholeSourceBytes;
    } else if (drive.Device) {
        target.Device = drive.Device;
        target.Length = drive.Entry.SizeBytes;
    } else {
        target.Device = OpenDeviceToRead(source.DevicePath, source.UdisksRefusal);
        target.Length = drive.Entry.SizeBytes;
    }
    return target;
}

void MainWindow::DeepScanClicked()
{
    // The same button starts and stops the scan. While a Find runs, ScanActive is set but
    // deepScanRunning_ is not, so a call does nothing instead of asking to stop the wrong
    // operation.
    if (state_.Scan.ScanActive) {
        if (deepScanRunning_) AskToStop(Messages::CancelScan);
        return;
    }
    ScanSource source{driveBox->ChosenDrive(), {}, {}};
    if (!source.Drive) return;
    source.DevicePath = source.Drive->Entry.DevicePath;
    if (!ScanOfMountedVolumeAgreed(source.DevicePath)) return;
    DeepScanTarget target = DeepScanTargetOf(source);
    // Wrapped before the checks below, so that Exists() is asked of the device the search will
    // really read.
    if (deepScanDevice_ && target.Device) target.Device = deepScanDevice_(std::move(target.Device));
    if (!target.Device || !target.Device->Exists() || target.Length == 0) {
        ShowWarning(Messages::DriveNotFound, ScanProblemReason(source, ScanResult{}, 0));
        return;
    }
    RunDeepScan(source, target);
}

void MainWindow::RunDeepScan(const ScanSource& source, const DeepScanTarget& target)
{
    deepScanRunning_ = true;
    EnterScanningState(deepScanButton);
    statusNotePanel->clear();
    // Must be set before the search starts: the progress callback returns this flag, and a false
    // value there tells the search to stop.
    state_.Scan.ScanActive = true;
    QElapsedTimer reading;
    reading.start();
    QElapsedTimer shown;
    const auto progress = [&](std::uint64_t done, std::uint64_t total) {
        // Clamped so that a count past the end still gives 100, and a total of 0 gives 0 instead
        // of a division by zero. 300 done of 400 gives 75.
        SetGauge(total == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total));
        // The timer is not valid until its first start, so the first call shows its text at once;
        // later ones wait for ProgressTextMs.
        if (!shown.isValid() || shown.elapsed() >= ProgressTextMs) {
            shown.start();
            statusNotePanel->setText(DeepScanProgressText(done, total, reading.elapsed(), state_.LanguageFile));
        }
        // Pumped before the flag is read, so a Stop agreed to during this pump takes effect with
        // this very return value.
        PumpEvents();
        return state_.Scan.ScanActive;
    };
    const DeepSearch search = SearchForFileSystems(target.Device, 0, target.Length, progress);

    // The user wants the window gone, so nothing is asked or listed. The close is queued for the
    // event loop, which lets this function return before the window handles it.
    if (closeAfterScan_) {
        FinishDeepScan();
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    QStringList notes;
    if (search.Harvest.OutOfMemory)
        notes << Text(DeepScanTexts::OutOfMemory, {DataSizeText(search.Harvest.BytesDone), DataSizeText(target.Length)});
    else if (search.Harvest.Stopped)
        notes << Text(DeepScanTexts::Partial, {DataSizeText(search.Harvest.BytesDone), DataSizeText(target.Length)});
    // Ranges are half-open, so Begin 4096 and End 8192 add 4096 bytes.
    std::uint64_t unread = 0;
    for (const UnreadRange& range : search.Harvest.Unread) unread += range.End - range.Begin;
    if (unread > 0) notes << Text(DeepScanTexts::Unread, {DataSizeText(unread)});

    // Asked after a stopped search too, so what was found up to then can still be listed. The old
    // results are cleared only after a choice, so cancelling keeps them on screen.
    const std::optional<std::size_t> chosen = ChooseFoundFileSystem(search.FileSystems);
    if (!chosen) {
        FinishDeepScan();
        if (search.FileSystems.empty()) {
            notes.prepend(Text(DeepScanTexts::NothingFound, {DataSizeText(search.Harvest.BytesDone)}));
            informationBox_->ShowInformation(Text(WindowTexts::Warning), notes.join('\n'));
        }
        statusNotePanel->setText(notes.join(' '));
        return;
    }

    const FoundFileSystem& found = search.FileSystems[*chosen];
    ClearResultViews();
    ShowNewHint();
    statusNotePanel->clear();
    // The deep scan lists both, and says so in the filter.
    {
        // Keeps the box's change signals from running handlers in the middle of the scan;
        // listedChoice_ and the filters are brought up to date by hand instead.
        const QSignalBlocker quiet(listedFilter);
        const int all = listedFilter->findData(static_cast<int>(ListedFiles::All));
        if (all >= 0) listedFilter->setCurrentIndex(all);
        listedChoice_ = listedFilter->currentIndex();
    }
    FiltersChanged();
    state_.Scan.Listing = ListedFiles::All;
    state_.Scan.ScannedVolume.DriveName = source.Drive->Entry.Designator;
    // The found file system need not be the one mounted from this device now.
    mountPoint_.reset();
    liveFolders_ = std::make_unique<LiveFolders>(state_.Scan.LiveFolderNames);
    const ScanResult result = ScanFoundFileSystem(state_.Scan, *this, *this, target.Device, found);
    liveFolders_.reset();
    tree_->SortByName();
    scannedPath_ = source.DevicePath;
    // DeletedCount includes the existing files here, so they are taken off: 120 with 50 existing
    // shows 70 deleted, and the 50 are appended next.
    ShowScanCounts(result.Counts.DeletedCount - result.Counts.ExistingCount, result.Counts.LostFolderCount);
    statusCountsPanel->setText(statusCountsPanel->text() + ' ' +
                               Text(FileListTexts::ExistingFound, {QString::number(result.Counts.ExistingCount)}));
    // A stop during the search has been noted above; this covers one made while the records were
    // being listed.
    if (result.Stopped && !search.Harvest.Stopped)
        notes << Text(DeepScanTexts::Partial, {DataSizeText(search.Harvest.BytesDone), DataSizeText(target.Length)});
    notes.prepend(Text(DeepScanTexts::Listed, {ByteNumber(found.VolumeStart)}));
    statusNotePanel->setText(notes.join(' '));
    statusNotePanel->setToolTip(notes.join('\n'));
    FinishDeepScan();
    // The window may also have been closed during the listing, after the first check.
    if (closeAfterScan_) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (tree_->NodeCount() > 0) tree_->ExpandFirstNode();
}

// Every way out of RunDeepScan passes through here; a return without it would leave the button
// saying Stop and the controls disabled.
void MainWindow::FinishDeepScan()
{
    state_.Scan.ScanActive = false;
    HideGauge();
    RefreshStatusBar();
    LeaveScanningState(deepScanButton);
    deepScanRunning_ = false;
    ShowNewHint();
}

// With fewer than two finds there is nothing to ask, and the likeliest is returned directly.
std::optional<std::size_t> MainWindow::ChooseFoundFileSystem(const std::vector<FoundFileSystem>& found)
{
    const std::optional<std::size_t> likeliest = LikeliestFileSystem(found);
    if (found.size() < 2) return likeliest;
    FileSystemChoice choice;
    choice.Caption = Text(DeepScanTexts::ChoiceTitle);
    choice.Question = Text(DeepScanTexts::ChoiceQuestion, {QString::number(found.size())});
    choice.Columns = {Text(DeepScanTexts::StartTitle), Text(DeepScanTexts::SizeTitle), Text(DeepScanTexts::ClusterTitle),
                      Text(DeepScanTexts::GeometryTitle), Text(DeepScanTexts::RecordsTitle)};
    for (const FoundFileSystem& each : found) {
        const VolumeGeometry& geometry = each.Geometry;
        const bool placed = each.Source != GeometrySource::Unknown;
        // Negative values become 0 before the cast, which would otherwise turn them into huge
        // sizes. 2048000 sectors of 512 bytes give 1048576000; a product of 0 is shown as a
        // question mark.
        const std::uint64_t bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(geometry.TotalSectors, 0)) *
                                    static_cast<std::uint64_t>(std::max(geometry.BytesPerSector, 0));
        const std::uint64_t cluster = static_cast<std::uint64_t>(std::max(geometry.SectorsPerCluster, 0)) *
                                      static_cast<std::uint64_t>(std::max(geometry.BytesPerSector, 0));
        QString source;
        switch (each.Source) {
        case GeometrySource::BootSector: source = Text(DeepScanTexts::FromBootSector); break;
        case GeometrySource::BackupBootSector: source = Text(DeepScanTexts::FromBackupBootSector); break;
        case GeometrySource::Inferred:
            source = Text(DeepScanTexts::Inferred, {QString::number(each.AgreeingClues), QString::number(each.Clues)});
            break;
        case GeometrySource::Unknown: source = Text(DeepScanTexts::Unknown); break;
        }
        choice.Rows.push_back({ByteNumber(each.VolumeStart), placed && bytes > 0 ? DataSizeText(bytes) : QString("?"),
                               placed && cluster > 0 ? DataSizeText(cluster) : QString("?"), source,
                               QLocale().toString(static_cast<qulonglong>(each.RecordsFound))});
    }
    choice.Chosen = likeliest ? static_cast<int>(*likeliest) : 0;
    choice.ChooseText = Text(DeepScanTexts::List);
    choice.CancelText = Text(DeepScanTexts::Cancel);
    const std::optional<int> row = FileSystemChoiceBox::Choose(this, choice);
    // An index outside the list counts as a cancel, so the caller can use the result as an index
    // unchecked.
    if (!row || *row < 0 || static_cast<std::size_t>(*row) >= found.size()) return std::nullopt;
    return static_cast<std::size_t>(*row);
}

bool MainWindow::DeepScanAgreed(const LanguageText& warning, const std::string& reason)
{
    QString text = Text(warning);
    if (!reason.empty()) text += '\n' + QString::fromStdString(reason);
    text += "\n\n" + Text(DeepScanTexts::OfferAfterFailure);
    return confirmationBox_->Ask(Text(WindowTexts::Warning), text, Text(WindowTexts::Yes), Text(WindowTexts::No));
}

void MainWindow::OfferDeepScanAfterFind(std::int64_t deletedFiles)
{
    const Volume& volume = state_.Scan.ScannedVolume;
    const MFTLayout& mft = state_.Scan.MFT;
    FindSize size;
    size.VolumeBytes = volume.Geometry.TotalSectors > 0 && volume.Geometry.BytesPerSector > 0
                           ? static_cast<std::uint64_t>(volume.Geometry.TotalSectors) *
                                 static_cast<std::uint64_t>(volume.Geometry.BytesPerSector)
                           : 0;
    // The larger of the two MFT sizes is divided by the record size: 262144 bytes at 1024 each
    // make 256 records. An unset record size gives 0 instead of a division by zero.
    size.MFTRecords = mft.MFTRecordSize > 0 ? static_cast<std::uint64_t>(std::max(mft.MFTWholeSize, mft.MFTLoadSize)) /
                                                  static_cast<std::uint64_t>(mft.MFTRecordSize)
                                            : 0;
    size.DeletedFiles = deletedFiles;
    const LanguageText* offer = nullptr;
    switch (DeepScanOfferAfterFind(size)) {
    case DeepScanOffer::None: return;
    case DeepScanOffer::FreshMFT: offer = &DeepScanTexts::OfferFreshMFT; break;
    case DeepScanOffer::FewRecords: offer = &DeepScanTexts::OfferFewRecords; break;
    }
    const QString text = Text(*offer, {QLocale().toString(static_cast<qulonglong>(size.MFTRecords)), DataSizeText(size.VolumeBytes)});
    // Added behind the notes ShowScanNotes wrote, so this has to run after it. With no notes, the
    // tooltip is replaced rather than extended.
    const QString notes = statusNotePanel->text();
    statusNotePanel->setText(notes.isEmpty() ? text : notes + ' ' + text);
    statusNotePanel->setToolTip(notes.isEmpty() ? text : statusNotePanel->toolTip() + '\n' + text);
}

void MainWindow::UpdateDeepScanButton()
{
    // Left alone during a scan, when the button may be serving as Stop. The index is -1 when no
    // entry is chosen.
    if (!state_.Scan.ScanActive) deepScanButton->setEnabled(driveBox->currentIndex() >= 0);
}

} // namespace velmora
