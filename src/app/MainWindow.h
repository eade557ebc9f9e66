#pragma once

#include "app/AppState.h"
#include "app/DriveBox.h"
#include "app/FileTypeIcons.h"
#include "app/TimeText.h"
#include "app/TreeViewFolderTree.h"
#include "language/HintRotation.h"
#include "language/Language.h"
#include "language/WindowTexts.h"
#include "recovery/RestoreHost.h"
#include "scan/LiveFolders.h"
#include "scan/ScanHost.h"
#include "ui/UrlOpener.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class CheckAllHeader;
class FileListFilter;
class FillingColumn;
class FileListModel;
class FileVerdicts;
class InformationBox;
class LinkLabel;
class ConfirmationBox;
class RestoreResultBox;
struct FoundFileSystem;
struct ScanResult;
struct LanguageText;
struct RestoreItem;
struct Volume;
enum class RestoreLayout;

// The main window: the drive choice, the folder tree, the file list, the six buttons,
// the hint line, the gauge and the status bar. Every command runs in one of its handlers
// on the one UI thread; long operations pump events between their steps.
class MainWindow final : public QWidget, private ScanProgressHost, private ScanEnvironment, private RestoreHost {
    Q_OBJECT
public:
    // `volumePaths`: images (or devices) named on the command line, listed after the
    // machine's own NTFS volumes.
    explicit MainWindow(std::vector<std::string> volumePaths, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& State() { return state_; }
    // Where links and the help go (home page, downloads); a browser unless a test looks instead.
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    // Milliseconds between two real event pumps inside a long operation.
    void SetPumpInterval(int milliseconds) { pumpIntervalMs_ = milliseconds; }
    // Where a restore finds the scanned volume mounted (MountPointOf unless a test
    // stands in a mount point of its own).
    using MountLookup = std::function<std::optional<std::string>(const std::string& volumePath)>;
    void SetMountLookup(MountLookup lookup) { mountLookup_ = std::move(lookup); }
    // Where the window sees disks come and go, and how it lists the machine's own volumes
    // then (/proc/partitions and FixedDrives unless a test stands in its own).
    using DriveLister = DriveBox::DriveLister;
    void WatchDrives(const std::string& partitionsPath, DriveLister fixedDrives);
    // What a deep scan reads its source through: the source itself, unless a test stands a
    // device of its own in front of it.
    using DeviceWrapper = std::function<std::shared_ptr<const VolumeDevice>(std::shared_ptr<const VolumeDevice>)>;
    void SetDeepScanDevice(DeviceWrapper wrap) { deepScanDevice_ = std::move(wrap); }

public slots:
    void FindClicked();
    // The chosen volume, or its whole source when no volume can be placed in it, read for
    // the records of its files; Stop while it runs.
    void DeepScanClicked();
    void PreviewClicked();
    void RestoreClicked();
    void AboutClicked();
    void LanguageClicked();
    void LanguageChosen(int languageIndex);
    void FolderSelected(QTreeWidgetItem* node);
    void HintLinkClicked();
    void CheckAllClicked();
    void OpenImageClicked();
    // Sources named by a second start or the image dialog: their volumes join the drive
    // box (a source listed already is not listed twice), the first of them chosen.
    void AddSources(const QStringList& sourcePaths);
    void UncheckAllClicked();
    // "Restore folder with subfolders" of the folder tree's menu: every listed file of the
    // folder the menu was opened on and of the folders beneath it, in their folders.
    void RestoreFolderClicked();
    // A search over every folder's files while `text` is not empty; the chosen folder's
    // files again when it is.
    void SearchChanged(const QString& text);
    void FiltersChanged();
    // The choice of deleted files, existing ones or both: a filter over what the last Find
    // listed, and what the next Find lists. When the last Find did not list the files now
    // asked for, it asks whether to find again.
    void ListedFilterChanged();
    // When the partition list changed since the last look, the machine's entries of the
    // drive box are listed anew; the user's sources and the chosen entry stay. Called
    // every 2 s; does nothing while a scan or restore runs (the change is seen after it).
    void CheckDriveChanges();
    // The hand-over of a second start: come back from the taskbar and to the front,
    // the open modal box first.
    void RestoreAndRaise();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainWindowPanels.cpp: the controls, built panel by panel, and their places.
    void BuildControls();
    void BuildHeaderPanel();
    void BuildFolderPanel();
    void BuildButtonPanel();
    void BuildListPanel();
    void BuildFileList();
    void BuildBottomPanel();
    void BuildStatusBar();
    void BuildMenus();
    void LayOutWindow();

    // MainWindow.cpp: the window's start, captions and events.
    void ConnectControls();
    void LoadStartState();
    void ResetForFirstShow();
    // The size, place and splitter of the last session, else the starting size, centred.
    void RestoreWindowLayout();
    void SaveWindowLayout() const;
    void ApplyCaptions();
    void ShowHint(const HintTexts& texts);
    QString Text(const LanguageText& text) const;
    QString Text(const LanguageText& text, std::initializer_list<QString> arguments) const;
    // The chosen language's texts for the core's messages.
    TextLookup LanguageLookup() const;
    // Every control but `running` and About off while a scan or restore runs; `running`
    // says Stop. Back to idle with `busy` false.
    void SetBusy(QPushButton* running, bool busy);

    // MainWindowFileList.cpp: the file list's folder, search, filters and checks.
    void FillFilterBoxes();
    // The listed filter's choice, and what Find lists for it.
    ListedFiles ChosenListing() const;
    ListedFiles ListingToFind() const;
    // The verdict column as wide as its longest word in the current language.
    void SizeVerdictColumn();
    // "Check on" and "Check off": the selected rows when more than one is selected, else
    // every row shown.
    void SetCheckAll(bool checked);
    // The header's box: every row shown (after the search and filters), whatever is selected.
    void CheckShownRows(bool checked);
    // Space: checks the selected rows, or unchecks them when all of them were checked.
    void ToggleSelectedChecks();
    // The row of the file list's current file (of the model's rows), if there is one.
    std::optional<int> CurrentFileRow() const;
    std::vector<int> SelectedFileRows() const;
    // The rows of the chosen folder, or of every folder while a search runs.
    void ShowFolderFiles();

    // MainWindowCommands.cpp: what the commands do, beside the slots above.
    // What a scan reads: the chosen entry (none when the box is empty), the device it
    // names and, when udisks2 refused to open it, why.
    struct ScanSource {
        std::optional<WindowDrive> Drive;
        std::string DevicePath;
        std::string UdisksRefusal;
    };
    // The volume of the chosen entry: the source's own device for a volume inside it,
    // else the device opened by its path.
    Volume OpenScanSource(ScanSource& source);
    // The status bar's note on what the scan read instead of damaged structures.
    void ShowScanNotes();
    // Why a scan's check failed, for the line under its warning.
    std::string ScanProblemReason(const ScanSource& source, const ScanResult& result, std::uint64_t deviceBytes) const;
    // The warning's text and, on a second line when there is one, why.
    void ShowWarning(const LanguageText& message, const std::string& reason = {});
    // The Stop question of a running scan or restore.
    void AskToStop(const LanguageText& question);
    // After a scan that found no folder to show.
    void ShowCompanionNotice();

    // MainWindowDeepScan.cpp: the deep scan, and when Find offers it.
    // What a deep scan reads: bytes [0, Length) of Device.
    struct DeepScanTarget {
        std::shared_ptr<const VolumeDevice> Device;
        std::uint64_t Length = 0;
    };
    DeepScanTarget DeepScanTargetOf(ScanSource& source);
    void RunDeepScan(const ScanSource& source, const DeepScanTarget& target);
    void FinishDeepScan();
    // The file system to list: the only one, else the user's pick (the likeliest first);
    // nothing when none was found or the pick was cancelled.
    std::optional<std::size_t> ChooseFoundFileSystem(const std::vector<FoundFileSystem>& found);
    // The warning of a Find whose checks failed, with why and the offer of a deep scan;
    // true when the user takes it.
    bool DeepScanAgreed(const LanguageText& warning, const std::string& reason);
    // After a Find that passed: the status line offers a deep scan, and says why, when
    // the MFT holds far fewer records than the volume's size suggests (`deletedFiles`:
    // what the Find listed).
    void OfferDeepScanAfterFind(std::int64_t deletedFiles);
    // On whenever a source is chosen and nothing runs.
    void UpdateDeepScanButton();
    // Asks before a scan of a volume mounted read-write, whose listing can change while it
    // is read; true when there is nothing to ask or the user goes on.
    bool ScanOfMountedVolumeAgreed(const std::string& devicePath);

    // MainWindowRestore.cpp: the restore step.
    void BuildRestoreOptions();
    void ApplyRestoreCaptions();
    // The destination, asked each time: the dialog opens at the last one (else the home
    // folder) and is offered again after a folder on the scanned volume is refused.
    // Nothing when cancelled.
    std::optional<std::string> ChooseDestination();
    // The folder tree's menu on the folder at `at` (the tree's viewport), if there is one.
    void ShowFolderTreeMenu(const QPoint& at);
    // Restores `items` into `folder` with the progress and the result box.
    void RestoreItems(const std::string& folder, const std::vector<RestoreItem>& items);
    // What a restore writes: the checked rows the list shows, each from its own folder;
    // with none, the current row, which gets checked.
    std::vector<RestoreItem> CheckedRestoreItems(RestoreLayout layout);

    // MainWindowPreview.cpp: the preview of the file `name` in the folder `section` (its
    // record at `recordOffset`): a picture, its text, or its first bytes in hex.
    void ShowPreview(const std::u16string& section, const std::u16string& name, std::int64_t recordOffset);

    // MainWindowHost.cpp: the scan with the window's steps before and after it, and the
    // window as the host of a scan and a restore.
    ScanResult RunScan(Volume volume);
    void PumpEvents() override;
    std::chrono::milliseconds PumpInterval() const override;
    void SetGauge(int percent) override;
    FolderTree& Tree() override { return *tree_; }
    bool FolderExists(const std::u16string& folderPath) override;
    std::string FormatDateTime(const LocalDateTime& local) override;
    std::uint64_t AvailablePhysicalMemory() override;
    void FlushMemory(std::int32_t blocks, const std::function<void()>& pump) override;
    void ShowProgress(const RestoreProgress& progress) override;
    // Controls disabled, "Stop" caption on `running`, gauge at 0 % and shown.
    void EnterScanningState(QPushButton* running = nullptr);
    // The previous scan's tree, file list and file icons are cleared.
    void ClearResultViews();
    void ShowNewHint();
    // Gauge at 0 % and hidden.
    void HideGauge();
    void RefreshStatusBar();
    void ShowScanCounts(std::int32_t deletedCount, std::int32_t lostFolderCount);
    void LeaveScanningState(QPushButton* running = nullptr);

    // Controls, named as their objectName so tests find them with findChild.
    QFrame* headerPanel;
    QLabel* titleLabel;
    QLabel* copyrightLabel;
    QFrame* aboutPanel;
    QPushButton* aboutButton;
    QFrame* folderPanel;
    QFrame* drivePanel;
    DriveBox* driveBox;
    QPushButton* openImageButton;
    QTreeWidget* folderTree;
    QFrame* buttonPanel;
    QPushButton* findButton; // says Stop while a scan runs
    QPushButton* deepScanButton; // says Stop while a deep scan runs
    QPushButton* previewButton;
    QPushButton* restoreButton; // says Stop while a restore runs
    QPushButton* languageButton;
    QFrame* closePanel;
    QPushButton* closeButton;
    QWidget* listPanel; // the search, the filters and the file list
    QLineEdit* searchField;
    QComboBox* typeFilter;
    QComboBox* verdictFilter;
    QComboBox* sizeFilter;
    QComboBox* dateFilter; // by the time of the last write
    QComboBox* listedFilter; // deleted files, existing ones, or both
    QTreeView* fileList;
    CheckAllHeader* checkAllHeader; // the file list's header, with the check-all box
    QSplitter* splitter; // between the folder tree and the file list
    QFrame* restoreOptionsPanel; // under the list
    QCheckBox* flatLayoutCheck;  // every file straight into the destination
    QCheckBox* streamsCheck;     // named streams beside their file
    QFrame* bottomPanel;
    QLabel* hintLabel;
    LinkLabel* hintLink;
    QProgressBar* progressBar;
    QFrame* statusBar;
    QLabel* statusCountsPanel;
    QLabel* statusNotePanel; // what the scan had to read instead of damaged structures
    QMenu* fileListMenu;
    QAction* checkAllAction;
    QAction* uncheckAllAction;
    QMenu* folderTreeMenu;
    QAction* restoreFolderAction;
    std::u16string menuFolder_; // the section the folder tree's menu was opened on
    QMenu* languageMenu;
    std::array<QAction*, LanguageCount> languageActions; // englishAction, frenchAction, ...

    AppState state_;
    std::vector<std::string> volumePaths_;
    std::unique_ptr<TreeViewFolderTree> tree_;
    std::unique_ptr<InformationBox> informationBox_;
    std::unique_ptr<ConfirmationBox> confirmationBox_;
    std::unique_ptr<RestoreResultBox> restoreResultBox_;
    bool activated_ = false;
    HintRotation hints_;
    UrlOpener urlOpener_ = DesktopUrlOpener();
    std::unique_ptr<FileTypeIcons> icons_;
    std::unique_ptr<FileVerdicts> verdicts_;
    FileListModel* files_ = nullptr;       // owned by the window
    FileListFilter* shownFiles_ = nullptr; // the view's model over files_
    FillingColumn* nameColumn_ = nullptr;  // owned by the file list
    bool refilterPending_ = false;
    DateTimeText dateTimeText_;

    // Where the volume of the running scan is mounted, or its in-use folder records.
    std::optional<std::string> mountPoint_;
    std::unique_ptr<LiveFolders> liveFolders_;

    // The device of the last scan that passed its checks; the folder dialog opens at its
    // mount point.
    std::string scannedPath_;
    int listedChoice_ = 0; // the listed filter's last choice that stood
    bool deepScanRunning_ = false;
    bool closeAfterScan_ = false; // the window was closed during a deep scan and the Stop agreed

    MountLookup mountLookup_;
    DeviceWrapper deepScanDevice_;
    QElapsedTimer restoreStarted_;
    QElapsedTimer progressShown_;

    int pumpIntervalMs_ = 15;
};

} // namespace velmora
