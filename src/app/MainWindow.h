#pragma once

#include "app/AppState.h"
#include "app/TimeText.h"
#include "app/TreeViewFolderTree.h"
#include "platform/DriveList.h"
#include "recovery/RestoreHost.h"
#include "scan/LiveFolders.h"
#include "scan/ScanHost.h"
#include "language/HintRotation.h"
#include "ui/UrlOpener.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <functional>
#include <QFrame>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class InformationBox;
class ConfirmationBox;

// The main window: the drive choice, the folder tree, the file list, the six buttons,
// the hint line, the gauge and the status bar. Every command runs in one of its handlers
// on the one UI thread; long operations pump events between their steps.
class MainWindow final : public QWidget, private ScanHost, private RestoreHost {
    Q_OBJECT
public:
    // `volumePaths`: images (or devices) named on the command line, listed after the
    // machine's own NTFS volumes.
    explicit MainWindow(std::vector<std::string> volumePaths, QWidget* parent = nullptr);
    ~MainWindow() override;

    AppState& State() { return state_; }
    InformationBox& Information() { return *informationBox_; }
    ConfirmationBox& Confirmation() { return *confirmationBox_; }
    // Asks for the folder that restored files go to; the folder dialog unless a test
    // answers instead. Empty: cancelled.
    using FolderChooser = std::function<QString(const QString& title, const QString& startFolder)>;
    void SetFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }
    // Where links go (home page, downloads); a browser unless a test looks instead.
    void SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }
    // Milliseconds between two real event pumps inside a long operation.
    void SetPumpInterval(int milliseconds) { pumpIntervalMs_ = milliseconds; }
    // A text of the current language, with its English default.
    QString Text(std::u16string_view section, std::u16string_view key, std::u16string_view english) const;

    // Controls, by their names.
    QFrame* Panel1;
    QLabel* ActionLabel;
    QLabel* CopyrightLabel;
    QFrame* Panel6;
    QPushButton* Button4;
    QFrame* Panel3;
    QFrame* Panel4;
    QComboBox* DriveBox;
    QTreeWidget* DList;
    QFrame* Panel5;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button6;
    QFrame* Panel7;
    QPushButton* Button5;
    QTreeWidget* FList;
    QFrame* Panel2;
    QLabel* HintLabel1;
    QProgressBar* ProgressBar;
    QLabel* HintLabel2;
    QFrame* StatusBar;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QMenu* FListPopupMenu;
    QAction* CheckAllItem;
    QAction* UnCheckAllItem;
    QMenu* LanguageMenu;
    QAction* LangItem[5];

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void DListChange(QTreeWidgetItem* node);
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void LangItemClick(int languageIndex);
    void HintLabel2Click();
    void SelectallClick();
    void UncheckallClick();
    // The hand-over of a second start: come back from the taskbar and to the front,
    // the open modal box first.
    void RestoreAndRaise();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateForm();
    void ActivateForm();
    void LayoutControls();
    bool FormKeyDown(int key);
    void ApplyCaptions();
    void ShowHint(const HintTexts& texts);
    void SetCheckAll(bool checked);
    void ShowWarning(std::u16string_view key, std::u16string_view english);
    // The Stop question of a running scan or restore, with its own English wording.
    void AskToStop(std::u16string_view englishQuestion);
    QIcon GetFileTypeIcon(const QString& extension);
    void SetRestoringState(bool restoring);

    // ScanHost
    void PumpEvents() override;
    void SetGauge(int percent) override;
    void EnterScanningState() override;
    void ClearResultViews() override;
    void ShowNewHint() override;
    FolderTree& Tree() override { return *tree_; }
    bool FolderExists(const std::u16string& folderPath) override;
    std::string FormatDateTime(const LocalDateTime& local) override;
    std::uint64_t AvailablePhysicalMemory() override;
    void FlushMemory(std::int32_t blocks) override;
    void HideGauge() override;
    void RefreshStatusBar() override;
    void ShowScanCounts(std::int32_t deletedCount, std::int32_t lostFolderCount) override;
    void LeaveScanningState() override;
    void ShowCompanionNotice() override;

    AppState state_;
    std::vector<std::string> volumePaths_;
    std::vector<DriveEntry> drives_;
    std::unique_ptr<TreeViewFolderTree> tree_;
    std::unique_ptr<InformationBox> informationBox_;
    std::unique_ptr<ConfirmationBox> confirmationBox_;
    bool activated_ = false;
    HintRotation hints_;
    UrlOpener urlOpener_ = DesktopUrlOpener();

    // Where the volume of the running scan is mounted, or its in-use folder records.
    std::optional<std::string> mountPoint_;
    std::unique_ptr<LiveFolders> liveFolders_;

    // The device of the last scan that passed its checks; the folder dialog opens at its
    // mount point.
    std::string scannedPath_;
    FolderChooser chooseFolder_;
    QHash<QString, QIcon> iconsByExtension_;

    int pumpIntervalMs_ = 15;
    unsigned pumpCalls_ = 0;
    QElapsedTimer sincePump_;
    // The date text of the last day formatted, since files of one scan share few days.
    int cachedDay_ = -1;
    std::string cachedDateText_;
    QString timeFormat_;
    std::optional<TimeText> timeText_;
};

} // namespace velmora
