#include "app/MainWindow.h"

#include "app/CheckAllHeader.h"
#include "app/FillingColumn.h"
#include "app/FileListFilter.h"
#include "app/FileListModel.h"
#include "app/FileVerdicts.h"
#include "app/HelpFile.h"
#include "language/FileListTexts.h"
#include "language/VerdictTexts.h"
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
#include "ui/QtTranslations.h"
#include "ui/RestoreResultBox.h"
#include "ui/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QVBoxLayout>
#include <QStyle>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

// The window itself: its controls, layout, captions and events.

namespace velmora {

namespace {

constexpr int ClientWidth = 784, ClientHeight = 561;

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

MainWindow::MainWindow(std::vector<std::string> volumePaths, QWidget* parent)
    : QWidget(parent), volumePaths_(std::move(volumePaths))
{
    setObjectName("MainWindow");
    setWindowTitle("Velmora");
    PaintWhite(*this);
    setFont(UiFont(13));
    setMinimumSize(744, 501); // an outer size of 760 x 540 with a usual frame

    icons_ = std::make_unique<FileTypeIcons>(
        QIcon::fromTheme("text-x-generic", style()->standardIcon(QStyle::SP_FileIcon)));
    verdicts_ = std::make_unique<FileVerdicts>(state_.Scan);
    BuildControls();
    BuildRestoreOptions();
    ConnectControls();
    informationBox_ = std::make_unique<InformationBox>(this);
    confirmationBox_ = std::make_unique<ConfirmationBox>(this);
    restoreResultBox_ = std::make_unique<RestoreResultBox>(this, [this](const QUrl& url) { urlOpener_(url); });
    LoadStartState();
    LayoutControls();
    RestoreWindowLayout();
}

MainWindow::~MainWindow()
{
    // The list's model reads the verdicts and icons, which go before the child widgets do.
    fileList->setModel(nullptr);
}

void MainWindow::BuildControls()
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

    folderPanel = MakePanel(this, "folderPanel", true);
    drivePanel = MakePanel(folderPanel, "drivePanel", false);
    driveBox = new QComboBox(drivePanel);
    driveBox->setObjectName("driveBox");
    driveBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    driveBox->setMinimumContentsLength(12);
    openImageButton = MakeButton(drivePanel, "openImageButton", "Open &image...");
    folderTree = new QTreeWidget(folderPanel);
    folderTree->setObjectName("folderTree");
    folderTree->setHeaderHidden(true);
    folderTree->setIndentation(19);
    folderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folderTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    folderTree->setIconSize(QSize(16, 16));

    buttonPanel = MakePanel(this, "buttonPanel", true);
    findButton = MakeButton(buttonPanel, "findButton", "Find");
    previewButton = MakeButton(buttonPanel, "previewButton", "Preview");
    restoreButton = MakeButton(buttonPanel, "restoreButton", "Restore");
    languageButton = MakeButton(buttonPanel, "languageButton", "Language");
    closePanel = MakePanel(buttonPanel, "closePanel", false);
    closeButton = MakeButton(closePanel, "closeButton", "Close");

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

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName("splitter");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(folderPanel);
    splitter->addWidget(listPanel);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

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
    statusBar = MakePanel(bottomPanel, "statusBar", false);
    statusCountsPanel = new QLabel(statusBar);
    statusCountsPanel->setObjectName("statusCountsPanel");
    statusCountsPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusNotePanel = new QLabel(statusBar);
    statusNotePanel->setObjectName("statusNotePanel");
    statusNotePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The gauge covers the counts while it runs.
    progressBar = new QProgressBar(statusCountsPanel);
    progressBar->setObjectName("progressBar");
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    progressBar->setStyleSheet("QProgressBar { border: 1px solid #a0a0a0; background: white; text-align: center; }"
                               "QProgressBar::chunk { background: teal; }");
    progressBar->hide();

    fileListMenu = new QMenu(this);
    fileListMenu->setObjectName("fileListMenu");
    checkAllAction = fileListMenu->addAction("Check on");
    checkAllAction->setObjectName("checkAllAction");
    uncheckAllAction = fileListMenu->addAction("Check off");
    uncheckAllAction->setObjectName("uncheckAllAction");
    folderTree->setContextMenuPolicy(Qt::CustomContextMenu);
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

// Qt layouts throughout: every control takes the room its text needs in the chosen
// language and font, and whatever the window has beyond that goes to the list and tree.
void MainWindow::LayoutControls()
{
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(titleLabel);
    titles->addWidget(copyrightLabel);
    MakeLayout<QHBoxLayout>(aboutPanel, 8, 8, 0)->addWidget(aboutButton);
    auto* header = MakeLayout<QHBoxLayout>(headerPanel, 15, 4, 8);
    header->addLayout(titles, 1);
    header->addWidget(aboutPanel);
    header->setContentsMargins(15, 4, 0, 4);

    auto* drive = MakeLayout<QVBoxLayout>(drivePanel, 10, 8, 6);
    drive->addWidget(driveBox);
    drive->addWidget(openImageButton, 0, Qt::AlignLeft);
    auto* folders = MakeLayout<QVBoxLayout>(folderPanel, 0, 0, 0);
    folders->addWidget(drivePanel);
    folders->addWidget(folderTree, 1);

    MakeLayout<QHBoxLayout>(closePanel, 0, 8, 0)->addWidget(closeButton);
    auto* buttons = MakeLayout<QVBoxLayout>(buttonPanel, 8, 8, 7);
    for (QPushButton* button : {findButton, previewButton, restoreButton, languageButton}) buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(closePanel);

    // Two rows of filters beside the search field, so that they fit a narrow window in
    // every language.
    auto* filters = new QGridLayout;
    filters->setSpacing(4);
    filters->addWidget(searchField, 0, 0);
    filters->addWidget(typeFilter, 0, 1);
    filters->addWidget(verdictFilter, 0, 2);
    filters->addWidget(sizeFilter, 1, 1);
    filters->addWidget(dateFilter, 1, 2);
    filters->setColumnStretch(0, 1);
    auto* list = MakeLayout<QVBoxLayout>(listPanel, 0, 0, 4);
    list->setContentsMargins(4, 4, 0, 0);
    list->addLayout(filters);
    list->addWidget(fileList, 1);

    auto* work = new QVBoxLayout;
    work->setSpacing(0);
    work->addWidget(splitter, 1);
    work->addWidget(restoreOptionsPanel);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addLayout(work, 1);
    middle->addWidget(buttonPanel);

    MakeLayout<QHBoxLayout>(progressBar->parentWidget(), 1, 1, 0)->addWidget(progressBar);
    auto* status = MakeLayout<QHBoxLayout>(statusBar, 0, 0, 0);
    status->addWidget(statusCountsPanel, 1);
    status->addWidget(statusNotePanel, 1);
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

    // Tab follows the work: choose, find, pick a folder and files, then act on them.
    QWidget* previous = driveBox;
    for (QWidget* next : std::initializer_list<QWidget*>{openImageButton, findButton, folderTree, searchField, typeFilter,
                                                         sizeFilter, dateFilter, verdictFilter, fileList, previewButton, restoreButton,
                                                         flatLayoutCheck, streamsCheck, languageButton, closeButton, aboutButton}) {
        setTabOrder(previous, next);
        previous = next;
    }

    auto* window = MakeLayout<QVBoxLayout>(this, 0, 0, 0);
    window->addWidget(headerPanel);
    window->addLayout(middle, 1);
    window->addWidget(bottomPanel);
}

void MainWindow::ConnectControls()
{
    connect(findButton, &QPushButton::clicked, this, &MainWindow::FindClicked);
    connect(previewButton, &QPushButton::clicked, this, &MainWindow::PreviewClicked);
    connect(restoreButton, &QPushButton::clicked, this, &MainWindow::RestoreClicked);
    connect(fileList, &QTreeView::doubleClicked, this, [this] { PreviewClicked(); });
    connect(searchField, &QLineEdit::textChanged, this, &MainWindow::SearchChanged);
    for (QComboBox* filter : {typeFilter, sizeFilter, dateFilter, verdictFilter})
        connect(filter, &QComboBox::currentIndexChanged, this, &MainWindow::FiltersChanged);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        searchField->setFocus(Qt::ShortcutFocusReason);
        searchField->selectAll();
    });
    // A shown row's content check may move it out of a verdict filter; the filter runs
    // again once the view has painted, never inside its paint.
    verdicts_->SetChangedCallback([this] {
        if (!shownFiles_->FiltersVerdicts() || refilterPending_) return;
        refilterPending_ = true;
        QTimer::singleShot(0, this, [this] {
            refilterPending_ = false;
            shownFiles_->Refilter();
        });
    });
    fileList->installEventFilter(this);
    auto* driveTimer = new QTimer(this);
    driveTimer->setInterval(2000);
    connect(driveTimer, &QTimer::timeout, this, &MainWindow::CheckDriveChanges);
    driveTimer->start();
    connect(folderTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { FolderSelected(node); });
    connect(aboutButton, &QPushButton::clicked, this, &MainWindow::AboutClicked);
    connect(openImageButton, &QPushButton::clicked, this, &MainWindow::OpenImageClicked);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(languageButton, &QPushButton::clicked, this, &MainWindow::LanguageClicked);
    connect(hintLink, &LinkLabel::clicked, this, &MainWindow::HintLinkClicked);
    connect(checkAllHeader, &CheckAllHeader::CheckAllRequested, this, &MainWindow::CheckShownRows);
    connect(folderTree, &QWidget::customContextMenuRequested, this, &MainWindow::ShowFolderTreeMenu);
    connect(restoreFolderAction, &QAction::triggered, this, &MainWindow::RestoreFolderClicked);
    connect(checkAllAction, &QAction::triggered, this, &MainWindow::CheckAllClicked);
    connect(uncheckAllAction, &QAction::triggered, this, &MainWindow::UncheckAllClicked);
    for (int i = 0; i < LanguageCount; ++i)
        connect(languageActions[i], &QAction::triggered, this, [this, i] { LanguageChosen(i); });
    connect(fileList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { fileListMenu->popup(fileList->viewport()->mapToGlobal(at)); });
}

QString MainWindow::Text(const LanguageText& text) const { return velmora::Text(state_.LanguageFile, text); }

QString MainWindow::Text(const LanguageText& text, std::initializer_list<QString> arguments) const
{
    return velmora::Text(state_.LanguageFile, text, arguments);
}

TextLookup MainWindow::LanguageLookup() const { return LookupIn(state_.LanguageFile); }

void MainWindow::LoadStartState()
{
    state_.Scan.WorkFolder = WorkFolder();
    partitionsWatch_ = std::make_unique<PartitionsWatch>();
    drives_ = fixedDrives_();
    fixedDriveCount_ = drives_.size();
    for (const WindowDrive& drive : drives_) driveBox->addItem(QString::fromStdString(drive.Entry.Text));
    QStringList sources;
    for (const std::string& path : volumePaths_) sources << QString::fromStdString(path);
    AddSources(sources);
    tree_ = std::make_unique<TreeViewFolderTree>(*folderTree, QIcon(FolderImage(true)), QIcon(FolderImage(false)));
    state_.Scan.Results = ResultStore::LoadFrom(state_.Scan.WorkFolder + "/" + ResultsFileName).Store;
    EnsureSettingsKey();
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
    previewButton->setText(Text(WindowTexts::Preview));
    restoreButton->setText(Text(WindowTexts::Restore));
    aboutButton->setText(Text(WindowTexts::About));
    closeButton->setText(Text(WindowTexts::Close));
    languageButton->setText(Text(WindowTexts::Language));
    openImageButton->setText(Text(WindowTexts::OpenImage));
    files_->Retranslate();
    FillFilterBoxes();
    searchField->setPlaceholderText(Text(FileListTexts::SearchHint));
    SizeVerdictColumn();
    // About twenty letters of a name beside its box and icon, and never less than the title.
    nameColumn_->SetMinimumWidth(std::max(fileList->fontMetrics().averageCharWidth() * 24,
                                          fileList->header()->sectionSizeHint(FileListModel::NameColumn)));
    fileList->viewport()->update();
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

void MainWindow::FillFilterBoxes()
{
    // Refilled in the new language; the choices stay, and so do the filters.
    const QSignalBlocker typeBlocker(typeFilter), verdictBlocker(verdictFilter), sizeBlocker(sizeFilter),
        dateBlocker(dateFilter);
    const int type = std::max(typeFilter->currentIndex(), 0), verdict = std::max(verdictFilter->currentIndex(), 0);
    const int size = std::max(sizeFilter->currentIndex(), 0), date = std::max(dateFilter->currentIndex(), 0);
    typeFilter->clear();
    typeFilter->addItem(Text(FileListTexts::AllTypes));
    for (const auto& [kind, text] : {std::pair{FileKind::Picture, FileListTexts::Pictures}, {FileKind::Document, FileListTexts::Documents},
                                     {FileKind::Audio, FileListTexts::Audio}, {FileKind::Video, FileListTexts::Video},
                                     {FileKind::Archive, FileListTexts::Archives}})
        typeFilter->addItem(Text(text), static_cast<int>(kind));
    verdictFilter->clear();
    verdictFilter->addItem(Text(FileListTexts::AnyVerdict));
    verdictFilter->addItem(Text(FileListTexts::OnlyIntact), static_cast<int>(VerdictFilter::Intact));
    verdictFilter->addItem(Text(FileListTexts::OnlyRecoverable), static_cast<int>(VerdictFilter::Recoverable));
    // The limits in the Size column's own units.
    const QLocale locale;
    const QString small = locale.formattedDataSize(SmallFileLimit, 0, QLocale::DataSizeTraditionalFormat);
    const QString large = locale.formattedDataSize(LargeFileLimit, 0, QLocale::DataSizeTraditionalFormat);
    sizeFilter->clear();
    sizeFilter->addItem(Text(FileListTexts::AnySize));
    sizeFilter->addItem(Text(FileListTexts::SizeUnder, {small}), static_cast<int>(SizeRange::Small));
    sizeFilter->addItem(Text(FileListTexts::SizeBetween, {small, large}), static_cast<int>(SizeRange::Medium));
    sizeFilter->addItem(Text(FileListTexts::SizeOver, {large}), static_cast<int>(SizeRange::Large));
    dateFilter->clear();
    dateFilter->addItem(Text(FileListTexts::AnyDate));
    for (const auto& [age, text] : {std::pair{AgeRange::LastWeek, FileListTexts::LastWeek}, {AgeRange::LastMonth, FileListTexts::LastMonth},
                                    {AgeRange::LastYear, FileListTexts::LastYear}, {AgeRange::Older, FileListTexts::OlderThanAYear}})
        dateFilter->addItem(Text(text), static_cast<int>(age));
    dateFilter->setToolTip(Text(FileListTexts::DateFilterTip));
    typeFilter->setCurrentIndex(type);
    verdictFilter->setCurrentIndex(verdict);
    sizeFilter->setCurrentIndex(size);
    dateFilter->setCurrentIndex(date);
}

void MainWindow::SizeVerdictColumn()
{
    const QFontMetrics metrics = fileList->fontMetrics();
    int widest = fileList->header()->fontMetrics().horizontalAdvance(Text(FileListTexts::VerdictTitle)) +
                 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, fileList->header()) + 16;
    for (const LanguageText& word : {VerdictTexts::Intact, VerdictTexts::Overwritten, VerdictTexts::ContentMismatch,
                                     VerdictTexts::Damaged, VerdictTexts::Unreadable, VerdictTexts::Unknown})
        widest = std::max(widest, metrics.horizontalAdvance(Text(word)));
    widest = std::max(widest, metrics.horizontalAdvance(Text(VerdictTexts::PartlyOverwritten) + " 100%"));
    // The mark, the gaps around it and the cell's margins.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fileList) + 1;
    fileList->header()->resizeSection(FileListModel::VerdictColumn,
                                      widest + fileList->iconSize().width() + 4 * margin + 8);
}

void MainWindow::ShowHint(const HintTexts& texts)
{
    hintLabel->setText(QString::fromStdU16String(texts.Hint));
    hintLink->setText(QString::fromStdU16String(texts.LinkCaption));
}

void MainWindow::ResetForFirstShow()
{
    driveBox->setFocus(Qt::OtherFocusReason);
    if (driveBox->count() > 0) driveBox->setCurrentIndex(0);
    tree_->Clear();
    files_->Clear();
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

void MainWindow::RestoreWindowLayout()
{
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
        event->ignore();
        return;
    }
    SaveWindowLayout();
    event->accept();
}

// F1 reaches the window once, from whichever control had the focus and let it pass.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (const QUrl help = HelpUrl(ExecutableFolder(), state_.Scan.WorkFolder); !help.isEmpty()) urlOpener_(help);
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
        if (key == Qt::Key_Space) {
            ToggleSelectedChecks();
            return true;
        }
    }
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
    for (QWidget* control : std::initializer_list<QWidget*>{driveBox, openImageButton, folderTree, searchField, typeFilter,
                                                            sizeFilter, dateFilter, verdictFilter, fileList, findButton, previewButton,
                                                            restoreButton, closeButton, languageButton, restoreOptionsPanel})
        if (control != running) control->setEnabled(!busy);
    if (busy) running->setText(Text(WindowTexts::Stop));
    else if (running == findButton) running->setText(Text(WindowTexts::Find));
    else running->setText(Text(WindowTexts::Restore));
}

} // namespace velmora
