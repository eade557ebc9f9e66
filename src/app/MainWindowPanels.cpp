#include "app/MainWindow.h"

#include "app/CheckAllHeader.h"
#include "app/FillingColumn.h"
#include "app/FileListFilter.h"
#include "app/FileListModel.h"
#include "ui/LinkLabel.h"
#include "ui/UiFont.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// The window's controls, one builder per panel, each laying out what it holds, and the
// panels' places in the window. Qt layouts throughout: every control takes the room its
// text needs in the chosen language and font, and whatever the window has beyond that
// goes to the list and tree.

namespace velmora {

namespace {

QFrame* MakePanel(QWidget* parent, const char* name, bool bevel)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(bevel ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    return panel;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFont(UiFont(13));
    return button;
}

template <typename Layout>
Layout* MakeLayout(QWidget* owner, int horizontal, int vertical, int spacing)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

void MainWindow::BuildControls()
{
    BuildHeaderPanel();
    BuildFolderPanel();
    BuildButtonPanel();
    BuildListPanel();
    BuildBottomPanel();
    BuildMenus();
    BuildRestoreOptions();
}

// The title and the tagline, with About at the right.
void MainWindow::BuildHeaderPanel()
{
    headerPanel = MakePanel(this, "headerPanel", true);
    titleLabel = new QLabel("Velmora", headerPanel);
    titleLabel->setObjectName("titleLabel");
    titleLabel->setFont(UiFont(16, true));
    titleLabel->setStyleSheet("color: rgb(102, 102, 102); background: transparent;");
    copyrightLabel = new QLabel(headerPanel);
    copyrightLabel->setObjectName("copyrightLabel");
    copyrightLabel->setFont(UiFont(13));
    aboutPanel = MakePanel(headerPanel, "aboutPanel", false);
    aboutButton = MakeButton(aboutPanel, "aboutButton", "About");

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(titleLabel);
    titles->addWidget(copyrightLabel);
    MakeLayout<QHBoxLayout>(aboutPanel, 8, 8, 0)->addWidget(aboutButton);
    auto* header = MakeLayout<QHBoxLayout>(headerPanel, 15, 4, 8);
    header->addLayout(titles, 1);
    header->addWidget(aboutPanel);
    header->setContentsMargins(15, 4, 0, 4);
}

// The drive box and "Open image..." over the folder tree.
void MainWindow::BuildFolderPanel()
{
    folderPanel = MakePanel(this, "folderPanel", true);
    drivePanel = MakePanel(folderPanel, "drivePanel", false);
    driveBox = new DriveBox(drivePanel);
    openImageButton = MakeButton(drivePanel, "openImageButton", "Open &image...");
    folderTree = new QTreeWidget(folderPanel);
    folderTree->setObjectName("folderTree");
    folderTree->setHeaderHidden(true);
    folderTree->setIndentation(19);
    folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    folderTree->setIconSize(QSize(16, 16));
    folderTree->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* drive = MakeLayout<QVBoxLayout>(drivePanel, 10, 8, 6);
    drive->addWidget(driveBox);
    drive->addWidget(openImageButton, 0, Qt::AlignLeft);
    auto* folders = MakeLayout<QVBoxLayout>(folderPanel, 0, 0, 0);
    folders->addWidget(drivePanel);
    folders->addWidget(folderTree, 1);
}

// Find, Deep scan, Preview, Restore and Language from the top, Close at the bottom.
void MainWindow::BuildButtonPanel()
{
    buttonPanel = MakePanel(this, "buttonPanel", true);
    findButton = MakeButton(buttonPanel, "findButton", "Find");
    deepScanButton = MakeButton(buttonPanel, "deepScanButton", "D&eep scan");
    previewButton = MakeButton(buttonPanel, "previewButton", "Preview");
    restoreButton = MakeButton(buttonPanel, "restoreButton", "Restore");
    languageButton = MakeButton(buttonPanel, "languageButton", "Language");
    closePanel = MakePanel(buttonPanel, "closePanel", false);
    closeButton = MakeButton(closePanel, "closeButton", "Close");

    MakeLayout<QHBoxLayout>(closePanel, 0, 8, 0)->addWidget(closeButton);
    auto* buttons = MakeLayout<QVBoxLayout>(buttonPanel, 8, 8, 7);
    for (QPushButton* button : {findButton, deepScanButton, previewButton, restoreButton, languageButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(closePanel);
}

// The search field and the filters over the file list.
void MainWindow::BuildListPanel()
{
    listPanel = new QWidget(this);
    listPanel->setObjectName("listPanel");
    searchField = new QLineEdit(listPanel);
    searchField->setObjectName("searchField");
    searchField->setClearButtonEnabled(true);
    // Each filter box as wide as its longest choice in the language of the moment.
    const auto filterBox = [this](const char* name) {
        auto* box = new QComboBox(listPanel);
        box->setObjectName(name);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    typeFilter = filterBox("typeFilter");
    verdictFilter = filterBox("verdictFilter");
    sizeFilter = filterBox("sizeFilter");
    dateFilter = filterBox("dateFilter");
    listedFilter = filterBox("listedFilter");
    BuildFileList();

    // Two rows of filters beside the search field, so that they fit a narrow window in
    // every language, and the choice of deleted or existing files below them.
    auto* filters = new QGridLayout;
    filters->setSpacing(4);
    filters->addWidget(searchField, 0, 0);
    filters->addWidget(typeFilter, 0, 1);
    filters->addWidget(verdictFilter, 0, 2);
    filters->addWidget(sizeFilter, 1, 1);
    filters->addWidget(dateFilter, 1, 2);
    // Under the others, across both their columns: it widens neither.
    filters->addWidget(listedFilter, 2, 1, 1, 2, Qt::AlignRight);
    filters->setColumnStretch(0, 1);
    auto* list = MakeLayout<QVBoxLayout>(listPanel, 0, 0, 4);
    list->setContentsMargins(4, 4, 0, 0);
    list->addLayout(filters);
    list->addWidget(fileList, 1);
}

// The file list over its model and the search and filters' view of it, with the
// check-all box in its header.
void MainWindow::BuildFileList()
{
    files_ = new FileListModel(state_, *verdicts_, *icons_, this);
    shownFiles_ = new FileListFilter(*files_, this);
    fileList = new QTreeView(listPanel);
    fileList->setObjectName("fileList");
    checkAllHeader = new CheckAllHeader(FileListModel::NameColumn, fileList);
    checkAllHeader->setSectionsMovable(true);
    checkAllHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fileList->setHeader(checkAllHeader);
    fileList->setModel(shownFiles_);
    fileList->setRootIsDecorated(false);
    fileList->setUniformRowHeights(true);
    fileList->setAllColumnsShowFocus(true);
    fileList->setSortingEnabled(true);
    fileList->sortByColumn(FileListModel::NameColumn, Qt::AscendingOrder);
    // The name takes what the other columns leave, those are never cut, and the list
    // scrolls sideways before a name is cut to nothing.
    QHeaderView* header = fileList->header();
    nameColumn_ = new FillingColumn(*fileList, FileListModel::NameColumn);
    header->setSectionResizeMode(FileListModel::FolderColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(FileListModel::SizeColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FileListModel::CreatedColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FileListModel::ModifiedColumn, QHeaderView::ResizeToContents);
    // Sized from its words, not its cells: a cell's verdict may read the volume.
    header->setSectionResizeMode(FileListModel::VerdictColumn, QHeaderView::Fixed);
    fileList->setColumnHidden(FileListModel::FolderColumn, true);
    fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setIconSize(QSize(16, 16));
    fileList->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The hint and its link over the status bar.
void MainWindow::BuildBottomPanel()
{
    bottomPanel = MakePanel(this, "bottomPanel", true);
    hintLabel = new QLabel(bottomPanel);
    hintLabel->setObjectName("hintLabel");
    hintLabel->setWordWrap(true);
    hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hintLabel->setFont(UiFont(12));
    hintLink = new LinkLabel(bottomPanel);
    hintLink->setObjectName("hintLink");
    hintLink->setWordWrap(true);
    hintLink->setAlignment(Qt::AlignCenter);
    BuildStatusBar();

    auto* hint = new QHBoxLayout;
    hint->setSpacing(10);
    hint->addWidget(hintLabel, 5);
    hint->addWidget(hintLink, 2);
    auto* bottom = MakeLayout<QVBoxLayout>(bottomPanel, 0, 0, 4);
    // Ten pixels from the panel's outer edge to the text and the link.
    const int inside = 10 - bottomPanel->frameWidth();
    hint->setContentsMargins(inside, 6, inside, 0);
    bottom->addLayout(hint, 1);
    bottom->addWidget(statusBar);
}

// The scan's counts and its note side by side; the gauge covers the counts while it runs.
void MainWindow::BuildStatusBar()
{
    statusBar = MakePanel(bottomPanel, "statusBar", false);
    statusCountsPanel = new QLabel(statusBar);
    statusCountsPanel->setObjectName("statusCountsPanel");
    statusCountsPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusNotePanel = new QLabel(statusBar);
    statusNotePanel->setObjectName("statusNotePanel");
    statusNotePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    progressBar = new QProgressBar(statusCountsPanel);
    progressBar->setObjectName("progressBar");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setStyleSheet("QProgressBar { border: 1px solid #a0a0a0; background: white; text-align: center; }"
                               "QProgressBar::chunk { background: teal; }");
    progressBar->hide();

    MakeLayout<QHBoxLayout>(statusCountsPanel, 1, 1, 0)->addWidget(progressBar);
    auto* status = MakeLayout<QHBoxLayout>(statusBar, 0, 0, 0);
    status->addWidget(statusCountsPanel, 1);
    status->addWidget(statusNotePanel, 1);
}

// The file list's and the folder tree's menus, and the language menu under its button.
void MainWindow::BuildMenus()
{
    fileListMenu = new QMenu(this);
    fileListMenu->setObjectName("fileListMenu");
    checkAllAction = fileListMenu->addAction("Check on");
    checkAllAction->setObjectName("checkAllAction");
    uncheckAllAction = fileListMenu->addAction("Check off");
    uncheckAllAction->setObjectName("uncheckAllAction");
    folderTreeMenu = new QMenu(this);
    folderTreeMenu->setObjectName("folderTreeMenu");
    restoreFolderAction = folderTreeMenu->addAction("Restore folder with &subfolders");
    restoreFolderAction->setObjectName("restoreFolderAction");
    languageMenu = new QMenu(this);
    languageMenu->setObjectName("languageMenu");
    for (int i = 0; i < LanguageCount; ++i) {
        const QString caption = QString::fromLatin1(LanguageFor(i).MenuCaption);
        languageActions[i] = languageMenu->addAction(caption);
        languageActions[i]->setObjectName(caption.toLower() + "Action");
    }
}

// The header on top, the tree and list with the restore options under them beside the
// buttons, the hint and status bar at the bottom.
void MainWindow::LayOutWindow()
{
    // Between the folder tree and the file list; the list takes what the window grows by.
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(folderPanel);
    splitter->addWidget(listPanel);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    auto* work = new QVBoxLayout;
    work->setSpacing(0);
    work->addWidget(splitter, 1);
    work->addWidget(restoreOptionsPanel);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addLayout(work, 1);
    middle->addWidget(buttonPanel);
    auto* window = MakeLayout<QVBoxLayout>(this, 0, 0, 0);
    window->addWidget(headerPanel);
    window->addLayout(middle, 1);
    window->addWidget(bottomPanel);

    // Tab follows the work: choose, find, pick a folder and files, then act on them.
    QWidget* previous = driveBox;
    for (QWidget* next : std::initializer_list<QWidget*>{openImageButton, findButton, deepScanButton, folderTree, searchField, listedFilter,
                                                         typeFilter, sizeFilter, dateFilter, verdictFilter, fileList, previewButton, restoreButton,
                                                         flatLayoutCheck, streamsCheck, languageButton, closeButton, aboutButton}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

} // namespace velmora
