/*
 * Sets up the main window and handles its captions, events and saved layout. The constructor makes
 * the controls, connects them, loads the start state and lays the window out, in that order, and
 * the first show event then empties the views and picks the first drive. The handlers share
 * `state_`, which holds the scan, its results and the language. While its ScanActive flag is set,
 * closeEvent refuses to close the window, and SetBusy turns the button of the running work into
 * its stop button.
 */
#include "app/MainWindow.h"

#include "app/CheckAllHeader.h"
#include "app/FillingColumn.h"
#include "app/FileListFilter.h"
#include "app/FileListModel.h"
#include "app/FileVerdicts.h"
#include "app/HelpFile.h"
#include "language/DeepScanTexts.h"
#include "language/FileListTexts.h"
#include "language/Messages.h"
#include "language/VerdictTexts.h"
#include "platform/ExecutableFolder.h"
#include "platform/qt/Settings.h"
#include "scan/ResultsFile.h"
#include "scan/VolumeScan.h"
#include "ui/ConfirmationBox.h"
#include "ui/FixedBox.h"
#include "ui/FolderImages.h"
#include "ui/InformationBox.h"
#include "ui/LanguageFonts.h"
#include "ui/LanguageText.h"
#include "ui/LinkLabel.h"
#include "ui/QtTranslations.h"
#include "ui/RestoreResultBox.h"
#include "ui/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

// The window itself: its start, its captions in the chosen language, its events and
// its place on the screen.

namespace velmora {

namespace {

// The size at first start, used when no saved geometry can be restored.
constexpr int ClientWidth = 784, ClientHeight = 561;

} // namespace

MainWindow::MainWindow(std::vector<std::string> volumePaths, QWidget* parent)
    : QWidget(parent), volumePaths_(std::move(volumePaths))
{
    setObjectName("MainWindow");
    setWindowTitle("Velmora");
    PaintWhite(*this);
    setFont(UiFont(13));
    setMinimumSize(744, 501); // an outer size of 760 x 540 with a usual frame

    // The file list's model holds references to the icons and the verdicts, so both must exist
    // before it does; ConnectControls also sets a callback on `verdicts_`.
    icons_ = std::make_unique<FileTypeIcons>(
        QIcon::fromTheme("text-x-generic", style()->standardIcon(QStyle::SP_FileIcon)));
    verdicts_ = std::make_unique<FileVerdicts>(state_.Scan);
    BuildControls();
    ConnectControls();
    informationBox_ = std::make_unique<InformationBox>(this);
    confirmationBox_ = std::make_unique<ConfirmationBox>(this);
    // The lambda reads `urlOpener_` when a link is clicked, so an opener set after construction is
    // used as well.
    restoreResultBox_ = std::make_unique<RestoreResultBox>(this, [this](const QUrl& url) { urlOpener_(url); });
    // Needs the controls already built, since it fills the drive box, wraps the folder tree and
    // sets the captions.
    LoadStartState();
    // Only now, with the captions and choices of the language set: the splitter asks its
    // panels' minimum sizes as it takes them, and a filter box keeps the first one it gives.
    LayOutWindow();
    RestoreWindowLayout();
}

MainWindow::~MainWindow()
{
    // The list's model reads the verdicts and icons, which go before the child widgets do.
    fileList->setModel(nullptr);
}

void MainWindow::ConnectControls()
{
    connect(findButton, &QPushButton::clicked, this, &MainWindow::FindClicked);
    connect(deepScanButton, &QPushButton::clicked, this, &MainWindow::DeepScanClicked);
    // The shortcut calls the handler directly, so disabling deepScanButton does not switch it off.
    auto* deepScan = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(deepScan, &QShortcut::activated, this, &MainWindow::DeepScanClicked);
    connect(driveBox, &QComboBox::currentIndexChanged, this, &MainWindow::UpdateDeepScanButton);
    connect(previewButton, &QPushButton::clicked, this, &MainWindow::PreviewClicked);
    connect(restoreButton, &QPushButton::clicked, this, &MainWindow::RestoreClicked);
    connect(fileList, &QTreeView::doubleClicked, this, [this] { PreviewClicked(); });
    connect(searchField, &QLineEdit::textChanged, this, &MainWindow::SearchChanged);
    for (QComboBox* filter : {typeFilter, sizeFilter, dateFilter, verdictFilter})
        connect(filter, &QComboBox::currentIndexChanged, this, &MainWindow::FiltersChanged);
    connect(listedFilter, &QComboBox::currentIndexChanged, this, &MainWindow::ListedFilterChanged);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        searchField->setFocus(Qt::ShortcutFocusReason);
        searchField->selectAll();
    });
    // A shown row's content check may move it out of a verdict filter; the filter runs
    // again once the view has painted, never inside its paint.
    verdicts_->SetChangedCallback([this] {
        // One paint can change the verdicts of many rows; `refilterPending_` folds them into a
        // single refilter. The flag is cleared before Refilter runs, so that a change made during
        // it can queue the next one.
        if (!shownFiles_->FiltersVerdicts() || refilterPending_) return;
        refilterPending_ = true;
        QTimer::singleShot(0, this, [this] {
            refilterPending_ = false;
            shownFiles_->Refilter();
        });
    });
    // Lets this window's eventFilter see the list's keys before the tree view acts on them.
    fileList->installEventFilter(this);
    auto* driveTimer = new QTimer(this);
    driveTimer->setInterval(2000);
    connect(driveTimer, &QTimer::timeout, this, &MainWindow::CheckDriveChanges);
    driveTimer->start();
    connect(folderTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { FolderSelected(node); });
    connect(aboutButton, &QPushButton::clicked, this, &MainWindow::AboutClicked);
    connect(openImageButton, &QPushButton::clicked, this, &MainWindow::OpenImageClicked);
    // Goes through QWidget::close, so the button obeys closeEvent just as the frame's close button
    // does.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(languageButton, &QPushButton::clicked, this, &MainWindow::LanguageClicked);
    connect(hintLink, &LinkLabel::clicked, this, &MainWindow::HintLinkClicked);
    connect(checkAllHeader, &CheckAllHeader::CheckAllRequested, this, &MainWindow::CheckShownRows);
    connect(folderTree, &QWidget::customContextMenuRequested, this, &MainWindow::ShowFolderTreeMenu);
    connect(restoreFolderAction, &QAction::triggered, this, &MainWindow::RestoreFolderClicked);
    connect(checkAllAction, &QAction::triggered, this, &MainWindow::CheckAllClicked);
    connect(uncheckAllAction, &QAction::triggered, this, &MainWindow::UncheckAllClicked);
    // `i` is captured by value: by the time an action is triggered the loop is over, and each
    // action needs its own index.
    for (int i = 0; i < LanguageCount; ++i)
        connect(languageActions[i], &QAction::triggered, this, [this, i] { LanguageChosen(i); });
    // A scrolling view reports the point in its viewport's coordinates. Mapped from `fileList`
    // itself, the menu would open too high by the height of the header.
    connect(fileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { fileListMenu->popup(fileList->viewport()->mapToGlobal(at)); });
}

// The namespace is spelled out because the member Text hides the free function of the same name.
QString MainWindow::Text(const LanguageText& text) const { return velmora::Text(state_.LanguageFile, text); }

QString MainWindow::Text(const LanguageText& text, std::initializer_list<QString> arguments) const
{
    return velmora::Text(state_.LanguageFile, text, arguments);
}

TextLookup MainWindow::LanguageLookup() const { return LookupIn(state_.LanguageFile); }

void MainWindow::LoadStartState()
{
    // Comes first, because the results file and the language file are both looked for in this
    // folder.
    state_.Scan.WorkFolder = WorkFolder();
    driveBox->SetLookup(LanguageLookup());
    driveBox->ListMachineDrives();
    driveBox->AddSources(volumePaths_, LanguageLookup(), true);
    tree_ = std::make_unique<TreeViewFolderTree>(*folderTree, QIcon(FolderImage(true)), QIcon(FolderImage(false)));
    state_.Scan.Results = LoadResultsFile(state_.Scan.WorkFolder + "/" + ResultsFileName).Store;
    EnsureSettingsKey();
    // With no language saved, index 0 is used. The index has to be known before the language file,
    // Qt's own translations and the captions, which all depend on it.
    state_.LanguageIndex = ReadLanguage().value_or(0);
    state_.LanguageFile = LoadStartupLanguage(state_.Scan.WorkFolder, state_.LanguageIndex);
    UseQtTranslations(state_.LanguageIndex);
    ApplyCaptions();
}

void MainWindow::ApplyCaptions()
{
    copyrightLabel->setText(QString::fromUtf8("© 2026 Corvantis. ") +
                            Text(WindowTexts::Tagline));
    findButton->setText(Text(WindowTexts::Find));
    deepScanButton->setText(Text(DeepScanTexts::Command));
    deepScanButton->setToolTip(Text(DeepScanTexts::CommandTip));
    previewButton->setText(Text(WindowTexts::Preview));
    restoreButton->setText(Text(WindowTexts::Restore));
    aboutButton->setText(Text(WindowTexts::About));
    closeButton->setText(Text(WindowTexts::Close));
    languageButton->setText(Text(WindowTexts::Language));
    openImageButton->setText(Text(WindowTexts::OpenImage));
    // The column titles must be renewed before the name column gets its minimum width below, which
    // is the larger of 24 average characters and the title's size. At 7 pixels a character that is
    // 168, unless the title needs more.
    files_->Retranslate();
    FillFilterBoxes();
    searchField->setPlaceholderText(Text(FileListTexts::SearchHint));
    SizeVerdictColumn();
    // About twenty letters of a name beside its box and icon, and never less than the title.
    nameColumn_->SetMinimumWidth(std::max(fileList->fontMetrics().averageCharWidth() * 24,
                                          fileList->header()->sectionSizeHint(FileListModel::NameColumn)));
    fileList->viewport()->update();
    // Text already in the status panels is dropped here, not translated.
    statusCountsPanel->clear();
    statusNotePanel->clear();
    const LanguageButtonFonts fonts = ButtonFonts(state_.LanguageIndex);
    previewButton->setFont(fonts.Preview);
    restoreButton->setFont(fonts.Restore);
    aboutButton->setFont(fonts.About);
    checkAllAction->setText(Text(WindowTexts::CheckOn));
    uncheckAllAction->setText(Text(WindowTexts::CheckOff));
    ApplyRestoreCaptions();
}

void MainWindow::ShowHint(const HintTexts& texts)
{
    hintLabel->setText(QString::fromStdU16String(texts.Hint));
    hintLink->setText(QString::fromStdU16String(texts.LinkCaption));
}

// Empties the tree and the list but leaves the results that LoadStartState read in `state_.Scan`;
// only what is shown of them goes.
void MainWindow::ResetForFirstShow()
{
    driveBox->setFocus(Qt::OtherFocusReason);
    if (driveBox->count() > 0) driveBox->setCurrentIndex(0);
    tree_->Clear();
    files_->Clear();
    state_.RestoreFolder.clear();
    ShowHint(hints_.Reset(state_.LanguageFile));
    state_.Scan.ScanActive = false;
    // Called directly, because setCurrentIndex(0) sends no signal when the first drive is already
    // the current one.
    UpdateDeepScanButton();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the hidden window is shown once more; without this flag
    // that would clear the list and the chosen drive.
    if (activated_) return;
    activated_ = true;
    ResetForFirstShow();
}

void MainWindow::RestoreWindowLayout()
{
    // Fails on empty or unreadable bytes, as at a first start, and the window is then centred on
    // the free area of its screen. On an area of 1920 x 1040 at the origin, 784 x 561 is placed at
    // 568, 239.
    if (!restoreGeometry(ReadLayoutBytes(WindowGeometryValue))) {
        resize(ClientWidth, ClientHeight);
        if (const QScreen* shown = screen()) {
            QRect centred = rect();
            centred.moveCenter(shown->availableGeometry().center());
            move(centred.topLeft());
        }
    }
    if (!splitter->restoreState(ReadLayoutBytes(SplitterStateValue))) {
        // About thirty characters of folder names, the rest for the files.
        const int tree = fontMetrics().averageCharWidth() * 30;
        // At 7 pixels a character and a width of 784 the tree gets 210 and the files 574. The
        // lower limit of 1 matters in a narrow window, as a size of 0 would hide the files' panel.
        splitter->setSizes({tree, std::max(1, width() - tree)});
    }
}

void MainWindow::SaveWindowLayout() const
{
    WriteLayoutBytes(WindowGeometryValue, saveGeometry());
    WriteLayoutBytes(SplitterStateValue, splitter->saveState());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (state_.Scan.ScanActive) {
        // The event is refused whatever the answer below, so even an agreed stop needs a later
        // close; `closeAfterScan_` notes that one is due. A scan other than a deep scan is refused
        // without a question.
        event->ignore();
        // A deep scan may run for hours: closing asks to stop it, and closes once it has.
        if (deepScanRunning_ && !closeAfterScan_) {
            AskToStop(Messages::CancelScan);
            // ScanActive is read again because it can change while the question is open. If it is
            // still set, the scan goes on and no close is noted.
            if (!state_.Scan.ScanActive) closeAfterScan_ = true;
        }
        return;
    }
    closeAfterScan_ = false;
    // Saved only once the close is certain, while the window and splitter still have their sizes.
    SaveWindowLayout();
    event->accept();
}

// F1 reaches the window once, from whichever control had the focus and let it pass.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (const QUrl help = HelpUrl(ExecutableFolder(), state_.Scan.WorkFolder); !help.isEmpty()) urlOpener_(help);
        // Taken even when no help file was found, so F1 goes no further.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// On the file list Enter previews the row, as a double click does; Delete does nothing
// at all: this program never deletes.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fileList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PreviewClicked();
            return true;
        }
        if (key == Qt::Key_Delete) return true;
        // Handled here for all selected rows; passed on, the key would also reach the view, which
        // toggles the current row's box by itself.
        if (key == Qt::Key_Space) {
            ToggleSelectedChecks();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::RestoreAndRaise()
{
    // While a modal box is open the window behind it takes no input, so the box is the one to
    // bring forward. The window itself still has to leave its minimised state first.
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = this;
    if (isMinimized()) showNormal();
    active->show();
    active->raise();
    active->activateWindow();
}

// The running button stays enabled and reads Stop, so the same button can end the work. The call
// that ends the busy state must pass the same button, or its caption stays Stop; any button other
// than the two scan buttons gets the Restore caption.
void MainWindow::SetBusy(QPushButton* running, bool busy)
{
    for (QWidget* control : std::initializer_list<QWidget*>{driveBox, openImageButton, folderTree, searchField, typeFilter,
                                                            sizeFilter, dateFilter, verdictFilter, listedFilter, fileList, findButton, deepScanButton,
                                                            previewButton, restoreButton, closeButton, languageButton, restoreOptionsPanel})
        if (control != running) control->setEnabled(!busy);
    if (busy) running->setText(Text(WindowTexts::Stop));
    else if (running == findButton) running->setText(Text(WindowTexts::Find));
    else if (running == deepScanButton) running->setText(Text(DeepScanTexts::Command));
    else running->setText(Text(WindowTexts::Restore));
    // Has to follow the loop, which can enable deepScanButton without regard to the chosen drive.
    if (!busy) UpdateDeepScanButton();
}

} // namespace velmora
