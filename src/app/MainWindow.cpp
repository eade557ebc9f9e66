#include "app/MainWindow.h"

#include "platform/ExecutableFolder.h"
#include "platform/qt/Settings.h"
#include "scan/FindCommand.h"
#include "ui/ConfirmationBox.h"
#include "ui/FixedBox.h"
#include "ui/FolderImages.h"
#include "ui/InformationBox.h"
#include "ui/LanguageFonts.h"
#include "ui/LanguageText.h"
#include "ui/LinkLabel.h"
#include "ui/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>

// The window itself: its controls, layout, captions and events.

namespace velmora {

namespace {

constexpr int ClientWidth = 784, ClientHeight = 561;
constexpr int StatusCountsWidth = 400, StatusEmptyWidth = 50;

QFrame* MakePanel(QWidget* parent, const char* name, bool bevel)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(bevel ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    return panel;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    button->setFont(UiFont(13));
    return button;
}

} // namespace

MainWindow::MainWindow(std::vector<std::string> volumePaths, QWidget* parent)
    : QWidget(parent), volumePaths_(std::move(volumePaths))
{
    setObjectName("MainWindow");
    setWindowTitle("Velmora");
    PaintWhite(*this);
    setFont(UiFont(13));
    resize(ClientWidth, ClientHeight);
    setMinimumSize(744, 501); // an outer size of 760 x 540 with a usual frame

    BuildControls();
    ConnectControls();
    informationBox_ = std::make_unique<InformationBox>(this);
    confirmationBox_ = std::make_unique<ConfirmationBox>(this);
    icons_ = std::make_unique<FileTypeIcons>(
        QIcon::fromTheme("text-x-generic", style()->standardIcon(QStyle::SP_FileIcon)));
    LoadStartState();
    LayoutControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls()
{
    headerPanel = MakePanel(this, "headerPanel", true);
    titleLabel = new QLabel("Velmora", headerPanel);
    titleLabel->setObjectName("titleLabel");
    titleLabel->setFont(UiFont(16, true));
    titleLabel->setStyleSheet("color: rgb(102, 102, 102); background: transparent;");
    titleLabel->move(15, 4);
    copyrightLabel = new QLabel(QString::fromUtf8("© 2026 Corvantis. Velmora finds and restores deleted files on NTFS volumes."), headerPanel);
    copyrightLabel->setObjectName("copyrightLabel");
    copyrightLabel->setFont(UiFont(13));
    copyrightLabel->move(16, 25);
    aboutPanel = MakePanel(headerPanel, "aboutPanel", false);
    aboutButton = MakeButton(aboutPanel, "aboutButton", "About", 8, 8);

    folderPanel = MakePanel(this, "folderPanel", true);
    drivePanel = MakePanel(folderPanel, "drivePanel", false);
    driveBox = new QComboBox(drivePanel);
    driveBox->setObjectName("driveBox");
    driveBox->setGeometry(10, 8, 200, 23);
    folderTree = new QTreeWidget(folderPanel);
    folderTree->setObjectName("folderTree");
    folderTree->setHeaderHidden(true);
    folderTree->setIndentation(19);
    folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    folderTree->setIconSize(QSize(16, 16));

    buttonPanel = MakePanel(this, "buttonPanel", true);
    findButton = MakeButton(buttonPanel, "findButton", "Find", 8, 8);
    previewButton = MakeButton(buttonPanel, "previewButton", "Preview", 8, 40);
    restoreButton = MakeButton(buttonPanel, "restoreButton", "Restore", 8, 72);
    languageButton = MakeButton(buttonPanel, "languageButton", "Language", 8, 104);
    closePanel = MakePanel(buttonPanel, "closePanel", false);
    closeButton = MakeButton(closePanel, "closeButton", "Close", 8, 8);

    fileList = new QTreeWidget(this);
    fileList->setObjectName("fileList");
    fileList->setRootIsDecorated(false);
    fileList->setUniformRowHeights(true);
    fileList->setColumnCount(3);
    fileList->setHeaderLabels({"File", "Size", "Created"});
    fileList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    fileList->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    // The name takes what the size and date leave; those two are never cut.
    fileList->header()->setStretchLastSection(false);
    fileList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    fileList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    fileList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setIconSize(QSize(16, 16));
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);

    bottomPanel = MakePanel(this, "bottomPanel", true);
    hintLabel = new QLabel(bottomPanel);
    hintLabel->setObjectName("hintLabel");
    hintLabel->setGeometry(10, 6, 540, 35);
    hintLabel->setWordWrap(true);
    hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hintLabel->setFont(UiFont(12));
    hintLink = new LinkLabel(bottomPanel);
    hintLink->setObjectName("hintLink");
    hintLink->setGeometry(560, 6, 217, 35);
    hintLink->setWordWrap(true);
    hintLink->setAlignment(Qt::AlignCenter);
    statusBar = MakePanel(bottomPanel, "statusBar", false);
    statusCountsPanel = new QLabel(statusBar);
    statusCountsPanel->setObjectName("statusCountsPanel");
    statusCountsPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusEmptyPanel = new QLabel(statusBar);
    statusEmptyPanel->setObjectName("statusEmptyPanel");
    statusEmptyPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    progressBar = new QProgressBar(bottomPanel);
    progressBar->setObjectName("progressBar");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setStyleSheet("QProgressBar { border: 1px solid #a0a0a0; background: white; text-align: center; }"
                               "QProgressBar::chunk { background: teal; }");
    progressBar->resize(200, 14);
    progressBar->hide();

    fileListMenu = new QMenu(this);
    fileListMenu->setObjectName("fileListMenu");
    checkAllAction = fileListMenu->addAction("Check on");
    checkAllAction->setObjectName("checkAllAction");
    uncheckAllAction = fileListMenu->addAction("Check off");
    uncheckAllAction->setObjectName("uncheckAllAction");
    languageMenu = new QMenu(this);
    languageMenu->setObjectName("languageMenu");
    for (int i = 0; i < LanguageCount; ++i) {
        const QString caption = QString::fromLatin1(LanguageFor(i).MenuCaption);
        languageActions[i] = languageMenu->addAction(caption);
        languageActions[i]->setObjectName(caption.toLower() + "Action");
    }
}

void MainWindow::ConnectControls()
{
    connect(findButton, &QPushButton::clicked, this, &MainWindow::FindClicked);
    connect(previewButton, &QPushButton::clicked, this, &MainWindow::PreviewClicked);
    connect(restoreButton, &QPushButton::clicked, this, &MainWindow::RestoreClicked);
    connect(fileList, &QTreeWidget::itemDoubleClicked, this, [this] { PreviewClicked(); });
    connect(folderTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { FolderSelected(node); });
    connect(aboutButton, &QPushButton::clicked, this, &MainWindow::AboutClicked);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(languageButton, &QPushButton::clicked, this, &MainWindow::LanguageClicked);
    connect(hintLink, &LinkLabel::clicked, this, &MainWindow::HintLinkClicked);
    connect(checkAllAction, &QAction::triggered, this, &MainWindow::CheckAllClicked);
    connect(uncheckAllAction, &QAction::triggered, this, &MainWindow::UncheckAllClicked);
    for (int i = 0; i < LanguageCount; ++i)
        connect(languageActions[i], &QAction::triggered, this, [this, i] { LanguageChosen(i); });
    connect(fileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { fileListMenu->popup(fileList->viewport()->mapToGlobal(at)); });
    for (QWidget* watched : {static_cast<QWidget*>(fileList), static_cast<QWidget*>(folderTree), static_cast<QWidget*>(driveBox)})
        watched->installEventFilter(this);
}

QString MainWindow::Text(std::u16string_view section, std::u16string_view key, std::u16string_view english) const
{
    return velmora::Text(state_.LanguageFile, section, key, english);
}

QString MainWindow::Text(const LanguageText& text) const { return velmora::Text(state_.LanguageFile, text); }

void MainWindow::LoadStartState()
{
    state_.Scan.WorkFolder = WorkFolder();
    drives_ = ListDrives(volumePaths_);
    for (const DriveEntry& drive : drives_) driveBox->addItem(QString::fromStdString(drive.Text));
    tree_ = std::make_unique<TreeViewFolderTree>(*folderTree, QIcon(FolderImage(true)), QIcon(FolderImage(false)));
    state_.Scan.Results = ResultStore::LoadFrom(state_.Scan.WorkFolder + "/" + ResultsFileName).Store;
    EnsureSettingsKey();
    state_.LanguageIndex = ReadLanguage().value_or(0);
    state_.LanguageFile = LoadStartupLanguage(state_.Scan.WorkFolder, state_.LanguageIndex);
    ApplyCaptions();
}

void MainWindow::ApplyCaptions()
{
    findButton->setText(Text(u"Velmora", u"Find", u"Find"));
    previewButton->setText(Text(u"Velmora", u"Preview", u"Preview"));
    restoreButton->setText(Text(u"Velmora", u"Restore", u"Restore"));
    aboutButton->setText(Text(u"Velmora", u"About", u"About"));
    closeButton->setText(Text(u"Velmora", u"Close", u"Close"));
    languageButton->setText(Text(u"Velmora", u"Language", u"Language"));
    fileList->setHeaderLabels({Text(u"Velmora", u"File", u"File"), Text(u"Velmora", u"Size", u"Size"),
                            Text(u"Velmora", u"Created", u"Created")});
    fileList->viewport()->update();
    statusCountsPanel->clear();
    const LanguageButtonFonts fonts = ButtonFonts(state_.LanguageIndex);
    previewButton->setFont(fonts.Preview);
    restoreButton->setFont(fonts.Restore);
    aboutButton->setFont(fonts.About);
    checkAllAction->setText(Text(u"Velmora", u"CheckOn", u"Check on"));
    uncheckAllAction->setText(Text(u"Velmora", u"CheckOff", u"Check off"));
}

void MainWindow::ShowHint(const HintTexts& texts)
{
    hintLabel->setText(QString::fromStdU16String(texts.Hint));
    hintLink->setText(QString::fromStdU16String(texts.LinkCaption));
}

void MainWindow::ResetForFirstShow()
{
    if (driveBox->count() > 0) driveBox->setCurrentIndex(0);
    tree_->Clear();
    fileList->clear();
    state_.RestoreFolder.clear();
    ShowHint(hints_.Reset(state_.LanguageFile));
    state_.Scan.ScanActive = false;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (activated_) return;
    activated_ = true;
    ResetForFirstShow();
}

void MainWindow::LayoutControls()
{
    const int w = width(), h = height();
    const int middle = std::max(0, h - 50 - 70);
    headerPanel->setGeometry(0, 0, w, 50);
    aboutPanel->setGeometry(w - 94, 0, 94, 50);
    folderPanel->setGeometry(0, 50, 220, middle);
    drivePanel->setGeometry(0, 0, 220, 41);
    folderTree->setGeometry(0, 41, 220, std::max(0, middle - 41));
    buttonPanel->setGeometry(w - 94, 50, 94, middle);
    closePanel->setGeometry(0, std::max(0, middle - 41), 94, 41);
    fileList->setGeometry(220, 50, std::max(0, w - 220 - 94), middle);
    bottomPanel->setGeometry(0, h - 70, w, 70);
    statusBar->setGeometry(0, 70 - 19, w, 19);
    statusCountsPanel->setGeometry(0, 0, StatusCountsWidth, 19);
    statusEmptyPanel->setGeometry(StatusCountsWidth, 0, StatusEmptyWidth, 19);
    progressBar->setGeometry(1, 70 - 19 + 2, StatusCountsWidth - 1, 14);
    // The link keeps 10 pixels to the edge.
    hintLink->move(bottomPanel->width() - hintLink->width() - 10, hintLink->y());
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (state_.Scan.ScanActive) {
        event->ignore();
        return;
    }
    event->accept();
}

// The key goes on as it would, F1 too.
void MainWindow::OpenHelpOnF1(int key)
{
    if (key != Qt::Key_F1) return;
    const QString help = QString::fromStdString(state_.Scan.WorkFolder) + "/Velmora.chm";
    if (QFileInfo::exists(help)) QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    OpenHelpOnF1(event->key());
    QWidget::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) OpenHelpOnF1(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void MainWindow::RestoreAndRaise()
{
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = this;
    if (isMinimized()) showNormal();
    active->show();
    active->raise();
    active->activateWindow();
}

void MainWindow::SetBusy(QPushButton* running, bool busy)
{
    for (QWidget* control : std::initializer_list<QWidget*>{driveBox, folderTree, fileList, findButton, previewButton,
                                                            restoreButton, closeButton, languageButton})
        if (control != running) control->setEnabled(!busy);
    if (busy) running->setText(Text(u"Velmora", u"Stop", u"Stop"));
    else if (running == findButton) running->setText(Text(u"Velmora", u"Find", u"Find"));
    else running->setText(Text(u"Velmora", u"Restore", u"Restore"));
}

} // namespace velmora
