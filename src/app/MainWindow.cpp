#include "app/MainWindow.h"

#include "platform/ExecutableFolder.h"
#include "platform/FileVolumeDevice.h"
#include "platform/MemoryFlush.h"
#include "platform/MemoryStatus.h"
#include "platform/MountPoint.h"
#include "platform/qt/Settings.h"
#include "recovery/FileListRows.h"
#include "recovery/PreviewText.h"
#include "recovery/RestoreEngine.h"
#include "scan/FindCommand.h"
#include "ui/FolderImages.h"
#include "language/Language.h"
#include "ui/LanguageFonts.h"
#include "ui/AboutBox.h"
#include "ui/CompanionNotice.h"
#include "ui/PreviewWindow.h"
#include "ui/InformationBox.h"
#include "ui/ConfirmationBox.h"
#include "ui/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeDatabase>
#include <QStyle>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>

namespace velmora {

namespace {

constexpr int ClientWidth = 784, ClientHeight = 561;
constexpr int SizeColumnWidth = 80, CreatedColumnWidth = 120;
constexpr int StatusPanel0Width = 400, StatusPanel1Width = 50;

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

// The long time format of the locale without its time-zone part: file times are shown
// in local time, and a zone name would not fit the column.
QString LongTimeFormat()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

MainWindow::MainWindow(std::vector<std::string> volumePaths, QWidget* parent)
    : QWidget(parent), volumePaths_(std::move(volumePaths))
{
    setObjectName("MainWindow");
    setWindowTitle("Velmora");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFont(UiFont(13));
    resize(ClientWidth, ClientHeight);
    setMinimumSize(744, 501); // an outer size of 760 x 540 with a usual frame

    Panel1 = MakePanel(this, "Panel1", true);
    ActionLabel = new QLabel("Velmora", Panel1);
    ActionLabel->setObjectName("ActionLabel");
    ActionLabel->setFont(UiFont(16, true));
    ActionLabel->setStyleSheet("color: rgb(102, 102, 102); background: transparent;");
    ActionLabel->move(15, 4);
    CopyrightLabel = new QLabel(QString::fromUtf8("© 2026 Corvantis. Velmora finds and restores deleted files on NTFS volumes."), Panel1);
    CopyrightLabel->setObjectName("CopyrightLabel");
    CopyrightLabel->setFont(UiFont(13));
    CopyrightLabel->move(16, 25);
    Panel6 = MakePanel(Panel1, "Panel6", false);
    Button4 = MakeButton(Panel6, "Button4", "About", 8, 8);

    Panel3 = MakePanel(this, "Panel3", true);
    Panel4 = MakePanel(Panel3, "Panel4", false);
    DriveBox = new QComboBox(Panel4);
    DriveBox->setObjectName("DriveBox");
    DriveBox->setGeometry(10, 8, 200, 23);
    DList = new QTreeWidget(Panel3);
    DList->setObjectName("DList");
    DList->setHeaderHidden(true);
    DList->setIndentation(19);
    DList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DList->setIconSize(QSize(16, 16));

    Panel5 = MakePanel(this, "Panel5", true);
    Button1 = MakeButton(Panel5, "Button1", "Find", 8, 8);
    Button2 = MakeButton(Panel5, "Button2", "Preview", 8, 40);
    Button3 = MakeButton(Panel5, "Button3", "Restore", 8, 72);
    Button6 = MakeButton(Panel5, "Button6", "Language", 8, 104);
    Panel7 = MakePanel(Panel5, "Panel7", false);
    Button5 = MakeButton(Panel7, "Button5", "Close", 8, 8);

    FList = new QTreeWidget(this);
    FList->setObjectName("FList");
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setColumnCount(3);
    FList->setHeaderLabels({"File", "Size", "Created"});
    FList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    FList->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    FList->setColumnWidth(1, SizeColumnWidth);
    FList->setColumnWidth(2, CreatedColumnWidth);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setIconSize(QSize(16, 16));
    FList->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel2 = MakePanel(this, "Panel2", true);
    HintLabel1 = new QLabel(Panel2);
    HintLabel1->setObjectName("HintLabel1");
    HintLabel1->setGeometry(10, 6, 540, 35);
    HintLabel1->setWordWrap(true);
    HintLabel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    HintLabel1->setFont(UiFont(12));
    HintLabel2 = new QLabel(Panel2);
    HintLabel2->setObjectName("HintLabel2");
    HintLabel2->setGeometry(560, 6, 217, 35);
    HintLabel2->setWordWrap(true);
    HintLabel2->setAlignment(Qt::AlignCenter);
    HintLabel2->setCursor(Qt::PointingHandCursor);
    QFont link = UiFont(13);
    link.setUnderline(true);
    HintLabel2->setFont(link);
    HintLabel2->setStyleSheet("color: blue; background: transparent;");
    StatusBar = MakePanel(Panel2, "StatusBar", false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusPanel1 = new QLabel(StatusBar);
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ProgressBar = new QProgressBar(Panel2);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(true);
    ProgressBar->setStyleSheet("QProgressBar { border: 1px solid #a0a0a0; background: white; text-align: center; }"
                               "QProgressBar::chunk { background: teal; }");
    ProgressBar->resize(200, 14);
    ProgressBar->hide();

    FListPopupMenu = new QMenu(this);
    FListPopupMenu->setObjectName("FListPopupMenu");
    CheckAllItem = FListPopupMenu->addAction("Check on");
    CheckAllItem->setObjectName("CheckAllItem");
    UnCheckAllItem = FListPopupMenu->addAction("Check off");
    UnCheckAllItem->setObjectName("UnCheckAllItem");
    LanguageMenu = new QMenu(this);
    LanguageMenu->setObjectName("LanguageMenu");
    const char* languages[] = {"English", "French", "German", "Italian", "Spanish"};
    for (int i = 0; i < 5; ++i) {
        LangItem[i] = LanguageMenu->addAction(languages[i]);
        LangItem[i]->setObjectName(QString("LangItem%1").arg(i + 1));
        connect(LangItem[i], &QAction::triggered, this, [this, i] { LangItemClick(i); });
    }

    informationBox_ = std::make_unique<InformationBox>(this);
    confirmationBox_ = std::make_unique<ConfirmationBox>(this);

    connect(Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &MainWindow::Button3Click);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { Button2Click(); });
    connect(DList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { DListChange(node); });
    connect(Button4, &QPushButton::clicked, this, &MainWindow::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &MainWindow::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &MainWindow::Button6Click);
    connect(CheckAllItem, &QAction::triggered, this, &MainWindow::SelectallClick);
    connect(UnCheckAllItem, &QAction::triggered, this, &MainWindow::UncheckallClick);
    connect(FList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FListPopupMenu->popup(FList->viewport()->mapToGlobal(at)); });
    for (QWidget* watched : {static_cast<QWidget*>(FList), static_cast<QWidget*>(DList), static_cast<QWidget*>(DriveBox)})
        watched->installEventFilter(this);
    HintLabel2->installEventFilter(this);

    CreateForm();
    LayoutControls();
}

MainWindow::~MainWindow() = default;

QString MainWindow::Text(std::u16string_view section, std::u16string_view key, std::u16string_view english) const
{
    return QString::fromStdU16String(state_.LanguageFile.ReadString(section, key, english));
}

void MainWindow::CreateForm()
{
    state_.Scan.WorkFolder = ExecutableFolder();
    drives_ = ListDrives(volumePaths_);
    for (const DriveEntry& drive : drives_) DriveBox->addItem(QString::fromStdString(drive.Text));
    tree_ = std::make_unique<TreeViewFolderTree>(*DList, QIcon(FolderImage(true)), QIcon(FolderImage(false)));
    state_.Scan.Results = ResultStore::LoadFrom(state_.Scan.WorkFolder + "/" + ResultsFileName).Store;
    EnsureSettingsKey();
    state_.LanguageIndex = ReadLanguage().value_or(0);
    state_.LanguageFile = LoadStartupLanguage(state_.Scan.WorkFolder, state_.LanguageIndex);
    timeFormat_ = LongTimeFormat();
    timeText_ = TimeText::Compile(timeFormat_, QLocale::system().amText(), QLocale::system().pmText());
    ApplyCaptions();
}

void MainWindow::ApplyCaptions()
{
    Button1->setText(Text(u"Velmora", u"Find", u"Find"));
    Button2->setText(Text(u"Velmora", u"Preview", u"Preview"));
    Button3->setText(Text(u"Velmora", u"Restore", u"Restore"));
    Button4->setText(Text(u"Velmora", u"About", u"About"));
    Button5->setText(Text(u"Velmora", u"Close", u"Close"));
    Button6->setText(Text(u"Velmora", u"Language", u"Language"));
    FList->setHeaderLabels({Text(u"Velmora", u"File", u"File"), Text(u"Velmora", u"Size", u"Size"),
                            Text(u"Velmora", u"Created", u"Created")});
    FList->viewport()->update();
    StatusPanel0->clear();
    const LanguageButtonFonts fonts = ButtonFonts(state_.LanguageIndex);
    Button2->setFont(fonts.Preview);
    Button3->setFont(fonts.Restore);
    Button4->setFont(fonts.About);
    CheckAllItem->setText(Text(u"Velmora", u"CheckOn", u"Check on"));
    UnCheckAllItem->setText(Text(u"Velmora", u"CheckOff", u"Check off"));
}

void MainWindow::LangItemClick(int languageIndex)
{
    // A file that cannot be decoded keeps the language on screen, and the stored choice
    // with it. A setting that cannot be written changes nothing on screen.
    LanguageChange change = LoadChosenLanguage(state_.Scan.WorkFolder, languageIndex);
    if (!change.File) {
        informationBox_->ShowInformation(Text(u"Velmora", u"Warning", u"Warning"), QString::fromStdString(change.Error));
        return;
    }
    WriteLanguage(languageIndex);
    state_.LanguageIndex = languageIndex;
    state_.LanguageFile = std::move(*change.File);
    ApplyCaptions();
    ShowNewHint();
}

void MainWindow::ShowHint(const HintTexts& texts)
{
    HintLabel1->setText(QString::fromStdU16String(texts.HintLabel1));
    HintLabel2->setText(QString::fromStdU16String(texts.HintLabel2));
}

void MainWindow::HintLabel2Click()
{
    if (auto address = hints_.LinkAddress()) urlOpener_(AddressUrl(*address));
}

void MainWindow::ActivateForm()
{
    if (DriveBox->count() > 0) DriveBox->setCurrentIndex(0);
    tree_->Clear();
    FList->clear();
    state_.RestoreFolder.clear();
    ShowHint(hints_.Reset(state_.LanguageFile));
    state_.Scan.ScanActive = false;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (activated_) return;
    activated_ = true;
    ActivateForm();
}

void MainWindow::LayoutControls()
{
    const int w = width(), h = height();
    const int middle = std::max(0, h - 50 - 70);
    Panel1->setGeometry(0, 0, w, 50);
    Panel6->setGeometry(w - 94, 0, 94, 50);
    Panel3->setGeometry(0, 50, 220, middle);
    Panel4->setGeometry(0, 0, 220, 41);
    DList->setGeometry(0, 41, 220, std::max(0, middle - 41));
    Panel5->setGeometry(w - 94, 50, 94, middle);
    Panel7->setGeometry(0, std::max(0, middle - 41), 94, 41);
    FList->setGeometry(220, 50, std::max(0, w - 220 - 94), middle);
    Panel2->setGeometry(0, h - 70, w, 70);
    StatusBar->setGeometry(0, 70 - 19, w, 19);
    StatusPanel0->setGeometry(0, 0, StatusPanel0Width, 19);
    StatusPanel1->setGeometry(StatusPanel0Width, 0, StatusPanel1Width, 19);
    ProgressBar->setGeometry(1, 70 - 19 + 2, StatusPanel0Width - 1, 14);
    // The file name takes what the other columns leave; the link keeps 10 pixels to the edge.
    FList->setColumnWidth(0, std::max(0, FList->width() - (SizeColumnWidth + CreatedColumnWidth + 24)));
    HintLabel2->move(Panel2->width() - HintLabel2->width() - 10, HintLabel2->y());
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

bool MainWindow::FormKeyDown(int key)
{
    if (key != Qt::Key_F1) return false;
    const QString help = QString::fromStdString(state_.Scan.WorkFolder) + "/Velmora.chm";
    if (QFileInfo::exists(help)) QDesktopServices::openUrl(QUrl::fromLocalFile(help));
    return false; // the key goes on as it would
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    FormKeyDown(event->key());
    QWidget::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == HintLabel2 && event->type() == QEvent::MouseButtonRelease) HintLabel2Click();
    if (event->type() == QEvent::KeyPress) FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

void MainWindow::Button4Click()
{
    if (state_.Scan.ScanActive) return;
    {
        AboutBox about(state_.LanguageFile, state_.LanguageIndex, this, urlOpener_);
        about.exec();
    }
    ShowNewHint();
}

void MainWindow::Button5Click() { close(); }

void MainWindow::Button6Click()
{
    const QPoint at = mapToGlobal(QPoint(Panel5->x() + Button6->x() + 3, Panel5->y() + Button6->y() + Button6->height() + 4));
    LanguageMenu->popup(at);
}

void MainWindow::SetCheckAll(bool checked)
{
    if (state_.Scan.ScanActive || FList->topLevelItemCount() == 0) return;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        FList->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void MainWindow::SelectallClick() { SetCheckAll(true); }
void MainWindow::UncheckallClick() { SetCheckAll(false); }

void MainWindow::RestoreAndRaise()
{
    QWidget* active = QApplication::activeModalWidget();
    if (!active) active = this;
    if (isMinimized()) showNormal();
    active->show();
    active->raise();
    active->activateWindow();
}

void MainWindow::ShowWarning(std::u16string_view key, std::u16string_view english)
{
    informationBox_->ShowInformation(Text(u"Velmora", u"Warning", u"Warning"), Text(u"Messages", key, english));
}

void MainWindow::AskToStop(std::u16string_view englishQuestion)
{
    // The running operation notices the lowered flag at its next step.
    const bool stop = confirmationBox_->Ask(Text(u"Velmora", u"Confirmation", u"Confirmation"),
                                  Text(u"Messages", u"Message5", englishQuestion), Text(u"Velmora", u"Yes", u"Yes"),
                                  Text(u"Velmora", u"No", u"No"));
    if (stop) {
        state_.Scan.ScanActive = false;
        setCursor(Qt::WaitCursor);
    }
}

void MainWindow::Button1Click()
{
    if (state_.Scan.ScanActive) {
        AskToStop(u"Cancel operation?");
        return;
    }

    // With no entry the designator is empty and the device is the root folder, which
    // exists but reads as no volume at all.
    Volume volume;
    const int index = DriveBox->currentIndex();
    const std::string devicePath = index >= 0 ? drives_[static_cast<std::size_t>(index)].DevicePath : "/";
    volume.DriveName = DriveBox->currentText().left(2).toStdString();
    volume.Device = std::make_shared<FileVolumeDevice>(devicePath);

    mountPoint_ = MountPointOf(devicePath);
    liveFolders_ = std::make_unique<LiveFolders>(state_.Scan.MFT);
    sincePump_.start();
    const FindResult result = RunFind(state_.Scan, *this, std::move(volume));
    if (result.Check == VolumeCheck::Passed) scannedPath_ = devicePath;
    switch (result.Check) {
    case VolumeCheck::DriveNotFound: ShowWarning(u"Message1", u"Drive not found!"); break;
    case VolumeCheck::BootSectorUnreadable: ShowWarning(u"Message2", u"Access to boot sector denied!"); break;
    case VolumeCheck::MFTUnreadable: ShowWarning(u"Message3", u"Access to MFT denied!"); break;
    case VolumeCheck::Passed: break;
    }
    liveFolders_.reset();
}

void MainWindow::PumpEvents()
{
    // The Stop check runs at every step; the real pump only every few milliseconds, so a
    // million-record scan does not spend its time in the event loop.
    if (pumpIntervalMs_ > 0 && (++pumpCalls_ & 63) != 0) return;
    if (pumpIntervalMs_ > 0 && sincePump_.elapsed() < pumpIntervalMs_) return;
    sincePump_.restart();
    QCoreApplication::processEvents();
}

void MainWindow::SetGauge(int percent) { ProgressBar->setValue(percent); }

void MainWindow::EnterScanningState()
{
    DriveBox->setEnabled(false);
    DList->setEnabled(false);
    FList->setEnabled(false);
    Button1->setText(Text(u"Velmora", u"Stop", u"Stop"));
    for (QPushButton* button : {Button2, Button3, Button5, Button6}) button->setEnabled(false);
    ProgressBar->setValue(0);
    ProgressBar->show();
}

void MainWindow::ClearResultViews()
{
    tree_->Clear();
    FList->clear();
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

std::string MainWindow::FormatDateTime(const LocalDateTime& local)
{
    const int day = (local.Year * 13 + local.Month) * 32 + local.Day;
    if (day != cachedDay_) {
        cachedDay_ = day;
        cachedDateText_ =
            QLocale::system().toString(QDate(local.Year, local.Month, local.Day), QLocale::ShortFormat).toStdString();
    }
    if (timeText_) return cachedDateText_ + ' ' + timeText_->Format(local.Hour, local.Minute, local.Second);
    const QTime time(local.Hour, local.Minute, local.Second, local.Millisecond);
    return cachedDateText_ + ' ' + QLocale::system().toString(time, timeFormat_).toStdString();
}

std::uint64_t MainWindow::AvailablePhysicalMemory() { return velmora::AvailablePhysicalMemory(); }

void MainWindow::FlushMemory(std::int32_t blocks)
{
    MemoryFlush(blocks, [this] { PumpEvents(); });
}

void MainWindow::HideGauge()
{
    ProgressBar->setValue(0);
    ProgressBar->hide();
}

void MainWindow::RefreshStatusBar()
{
    StatusPanel0->resize(StatusPanel0->width() + 1, StatusPanel0->height());
    StatusPanel0->resize(StatusPanel0->width() - 1, StatusPanel0->height());
    StatusBar->update();
}

void MainWindow::ShowScanCounts(std::int32_t deletedCount, std::int32_t lostFolderCount)
{
    StatusPanel0->setText(Text(u"Velmora", u"Result1", u"Found") + ' ' + QString::number(deletedCount) + ' ' +
                          Text(u"Velmora", u"Result2", u"deleted files and") + ' ' + QString::number(lostFolderCount) +
                          ' ' + Text(u"Velmora", u"Result3", u"folders."));
}

void MainWindow::LeaveScanningState()
{
    DriveBox->setEnabled(true);
    DList->setEnabled(true);
    FList->setEnabled(true);
    Button1->setText(Text(u"Velmora", u"Find", u"Find"));
    for (QPushButton* button : {Button2, Button3, Button5, Button6}) button->setEnabled(true);
    unsetCursor();
}

void MainWindow::ShowCompanionNotice() { velmora::ShowCompanionNotice(state_.LanguageFile, this, urlOpener_); }

void MainWindow::DListChange(QTreeWidgetItem* node)
{
    if (state_.Scan.ScanActive || DList->topLevelItemCount() == 0 || !node) return;
    state_.Scan.ScanActive = true;
    QString folder;
    for (const QTreeWidgetItem* item = node; item; item = item->parent()) folder.prepend(item->text(0) + '\\');
    state_.CurrentFolder = folder.toStdU16String();
    FList->clear();

    // All rows go in at once: a folder may hold tens of thousands of deleted files.
    QList<QTreeWidgetItem*> rows;
    for (const FileRow& row : FileListRows(state_.Scan.Results, state_.CurrentFolder)) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdU16String(row.Name));
        item->setText(1, QString::fromStdString(row.SizeText));
        item->setText(2, QString::fromStdString(row.DateTimeText));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setIcon(0, GetFileTypeIcon(QString::fromStdU16String(FileExtension(row.Name))));
        rows.append(item);
    }
    FList->addTopLevelItems(rows);
    state_.Scan.ScanActive = false;
}

QIcon MainWindow::GetFileTypeIcon(const QString& extension)
{
    // The shared MIME database knows the type by the name's extension; the icon theme
    // draws it. Types without an icon get a plain document.
    const QString key = extension.toLower();
    if (auto found = iconsByExtension_.constFind(key); found != iconsByExtension_.constEnd()) return *found;
    static const QMimeDatabase mimeTypes;
    const QMimeType type = mimeTypes.mimeTypeForFile("file" + key, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = QIcon::fromTheme("text-x-generic", style()->standardIcon(QStyle::SP_FileIcon));
    iconsByExtension_.insert(key, icon);
    return icon;
}

void MainWindow::Button2Click()
{
    QTreeWidgetItem* row = FList->currentItem();
    if (state_.Scan.ScanActive || FList->topLevelItemCount() == 0 || !row) return;
    const auto text = PreviewText(state_.Scan, state_.CurrentFolder, row->text(0).toStdU16String(),
                                  row->text(1).toStdString());
    if (!text) {
        ShowWarning(u"Message4", u"Viewing impossible!");
        return;
    }
    PreviewWindow preview(&state_.LanguageFile, this);
    preview.setWindowTitle(Text(u"Velmora", u"Preview", u"Preview"));
    const QFontMetrics metrics(preview.InfoLabel->font());
    const int labelWidth = preview.InfoLabel->width();
    const std::u16string path = ShortenPath(state_.CurrentFolder + row->text(0).toStdU16String(), [&](std::u16string_view candidate) {
        return metrics.horizontalAdvance(QString::fromStdU16String(std::u16string(candidate))) <= labelWidth;
    });
    preview.InfoLabel->setText(QString::fromStdU16String(path));
    // A NUL would end the text in the view; it shows as a blank like other control bytes.
    QString shown = QString::fromStdU16String(*text);
    shown.replace(QChar(u'\0'), QChar(u' '));
    preview.AddText(shown);
    preview.exec();
    ShowNewHint();
}

void MainWindow::SetRestoringState(bool restoring)
{
    for (QWidget* control : std::initializer_list<QWidget*>{DriveBox, DList, FList, Button1, Button2, Button5, Button6})
        control->setEnabled(!restoring);
    Button3->setText(restoring ? Text(u"Velmora", u"Stop", u"Stop") : Text(u"Velmora", u"Restore", u"Restore"));
}

void MainWindow::Button3Click()
{
    QTreeWidgetItem* selected = FList->currentItem();
    if (FList->topLevelItemCount() == 0 || !selected) return;
    if (state_.Scan.ScanActive) {
        AskToStop(u"Are you sure you wish to cancel the operation?");
        return;
    }

    // The folder is asked once per run of the program; later restores reuse it.
    if (state_.RestoreFolder.size() < 3) {
        const auto mounted = scannedPath_.empty() ? std::nullopt : MountPointOf(scannedPath_);
        const QString start = mounted ? QString::fromStdString(*mounted) : QDir::homePath();
        const QString title = Text(u"Velmora", u"SelectFolder", u"Please select the folder to save restored files");
        const QString chosen = chooseFolder_ ? chooseFolder_(title, start)
                                             : QFileDialog::getExistingDirectory(this, title, start);
        state_.RestoreFolder = chosen.toStdString();
        if (state_.RestoreFolder.size() < 3) return;
    }

    std::vector<RestoreItem> items;
    for (int i = 0; i < FList->topLevelItemCount(); ++i)
        if (FList->topLevelItem(i)->checkState(0) == Qt::Checked)
            items.push_back({state_.CurrentFolder, FList->topLevelItem(i)->text(0).toStdU16String(), i, {}});
    if (items.empty()) {
        selected->setCheckState(0, Qt::Checked);
        items.push_back({state_.CurrentFolder, selected->text(0).toStdU16String(), FList->indexOfTopLevelItem(selected), {}});
    }

    SetRestoringState(true);
    ProgressBar->setValue(0);
    ProgressBar->show();
    sincePump_.start();
    const RestoreResult result = RestoreFiles(state_.Scan, *this, state_.RestoreFolder, items);
    state_.Scan.ScanActive = false;
    ProgressBar->setValue(100);
    ProgressBar->hide();
    RefreshStatusBar();
    QCoreApplication::processEvents();

    SetRestoringState(false);
    unsetCursor();
    QString message = QString::number(result.Restored) + ' ' + Text(u"Velmora", u"Result4", u"files restored!");
    if (result.WriteFailed)
        message += "\n" + Text(u"Messages", u"WriteFailed", u"The other files could not be written:") + ' ' +
                   QString::fromStdString(result.Problem);
    informationBox_->ShowInformation(Text(u"Velmora", u"Confirmation", u"Confirmation"), message);
    ShowNewHint();
}

} // namespace velmora
