#include "app/MainWindow.h"

#include "app/FileListModel.h"
#include "app/FileVerdicts.h"
#include "language/FileListTexts.h"
#include "platform/MemoryFlush.h"
#include "platform/MemoryStatus.h"
#include "scan/VolumeScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

// The main window as the host of a scan and a restore: it pumps events, moves the gauge
// and shows how the operation goes; the steps it shows before and after a scan.

namespace velmora {

ScanResult MainWindow::RunScan(Volume volume)
{
    ScanResult result = CheckVolumeForScan(state_.Scan, std::move(volume));
    // A volume that fails its checks leaves the previous scan's views as they were.
    if (result.Check != VolumeCheck::Passed) return result;
    EnterScanningState();
    ClearResultViews();
    ShowNewHint();
    state_.Scan.Listing = ListingToFind();
    result = ScanCheckedVolume(state_.Scan, *this, *this, std::move(result));
    HideGauge();
    RefreshStatusBar();
    ShowScanCounts(result.Counts.DeletedCount - result.Counts.ExistingCount, result.Counts.LostFolderCount);
    if (ListsExisting(state_.Scan.Listing))
        statusCountsPanel->setText(statusCountsPanel->text() + ' ' +
                                   Text(FileListTexts::ExistingFound, {QString::number(result.Counts.ExistingCount)}));
    LeaveScanningState();
    ShowNewHint();
    return result;
}

// The operation calls this only as often as PumpInterval allows.
void MainWindow::PumpEvents() { QCoreApplication::processEvents(); }

std::chrono::milliseconds MainWindow::PumpInterval() const { return std::chrono::milliseconds(pumpIntervalMs_); }

// A progress bar repaints at once when its text changes, and a repaint paints every dirty
// part of the window, the growing tree too; the next pump paints the gauge with the rest.
void MainWindow::SetGauge(int percent)
{
    progressBar->setUpdatesEnabled(false);
    progressBar->setValue(percent);
    progressBar->setUpdatesEnabled(true);
}

void MainWindow::EnterScanningState(QPushButton* running)
{
    SetBusy(running ? running : findButton, true);
    progressBar->setValue(0);
    progressBar->show();
}

void MainWindow::ClearResultViews()
{
    tree_->Clear();
    // The verdicts and the search belong to the scan that is being replaced.
    {
        const QSignalBlocker quiet(searchField);
        searchField->clear();
    }
    files_->Clear();
    verdicts_->Clear();
}

void MainWindow::ShowNewHint() { ShowHint(hints_.ShowNewHint(state_.LanguageFile)); }

bool MainWindow::FolderExists(const std::u16string& folderPath)
{
    if (mountPoint_) {
        // C:\a\b\ below the mount point; QDir follows links as a folder test should.
        QString relative = QString::fromStdU16String(folderPath).mid(3);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir(QString::fromStdString(*mountPoint_) + "/" + relative).exists();
    }
    return liveFolders_ && liveFolders_->Exists(folderPath);
}

std::string MainWindow::FormatDateTime(const LocalDateTime& local) { return dateTimeText_.Format(local); }

std::uint64_t MainWindow::AvailablePhysicalMemory() { return velmora::AvailablePhysicalMemory(); }

// One mapping and a trim: too quick to need a pump of its own, and the load's next step
// still sees a Stop.
void MainWindow::FlushMemory(std::int32_t blocks, const std::function<void()>& /*pump*/)
{
    MemoryFlush(static_cast<std::uint64_t>(std::max(blocks, 0)) * 1024 * 1024);
}

void MainWindow::HideGauge()
{
    progressBar->setValue(0);
    progressBar->hide();
}

void MainWindow::RefreshStatusBar() { statusBar->repaint(); }

void MainWindow::ShowScanCounts(std::int32_t deletedCount, std::int32_t lostFolderCount)
{
    statusCountsPanel->setText(Text(WindowTexts::Found) + ' ' + QString::number(deletedCount) + ' ' +
                               Text(WindowTexts::DeletedFilesAnd) + ' ' +
                               QString::number(lostFolderCount) + ' ' + Text(WindowTexts::Folders));
}

void MainWindow::LeaveScanningState(QPushButton* running)
{
    SetBusy(running ? running : findButton, false);
    unsetCursor();
}

} // namespace velmora
