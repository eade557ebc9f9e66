/*
 * Runs the main window against small NTFS images and against volumes that cannot be used, and
 * checks what a user would see. A click on Find returns when the scan is over, so answers to boxes
 * are queued before the click and anything that must happen during a scan is put on a timer that
 * the scan's event pumping lets run. Language, layout and the companion notice are stored settings
 * that outlive a window, so tests that depend on them set them first.
 */
#include "FixtureManifest.h"
#include "MainWindowDriver.h"
#include "ScanRun.h"
#include "Sha256.h"
#include "Screenshot.h"
#include "SyntheticVolume.h"
#include "language/Messages.h"
#include "platform/FileVolumeDevice.h"
#include "platform/qt/Settings.h"
#include "ui/CompanionNotice.h"
#include "ui/ConfirmationBox.h"
#include "ui/InformationBox.h"
#include "ui/PreviewWindow.h"
#include "ui/LanguageText.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Window = test::MainWindowDriver;

// The process id in the name keeps test processes that run side by side from writing to the same
// image. Within one process, the same name replaces the earlier content.
std::string TempFile(const std::string& name, const std::vector<std::byte>& bytes)
{
    const auto path = fs::temp_directory_path() / ("velmora-gui-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// Node paths like "C:\a\b\" with their image index.
void CollectTree(const QTreeWidgetItem* item, const QString& prefix, std::map<QString, int>& nodes)
{
    // The path becomes the prefix of the children, so each key ends in a backslash as the section
    // names do. With the prefix "D:\" and a node "data" the key is "D:\data\", and its child "old"
    // gives "D:\data\old\".
    const QString path = prefix + item->text(0) + "\\";
    nodes[path] = TreeViewFolderTree::ImageIndex(item);
    for (int i = 0; i < item->childCount(); ++i) CollectTree(item->child(i), path, nodes);
}

// The state the window must be in after a scan that finished or was stopped and after a Find that
// was refused. It compares the caption with "&Find", so it holds for an English window.
void ExpectIdle(const Window& window)
{
    EXPECT_FALSE(window.State().Scan.ScanActive);
    EXPECT_EQ(window.Button("findButton")->text(), "&Find");
    for (const char* name : {"driveBox", "folderTree", "fileList", "findButton", "previewButton", "restoreButton",
                             "aboutButton", "closeButton", "languageButton"})
        EXPECT_TRUE(window.Control<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(window.Control<QProgressBar>("progressBar")->isVisible());
}

QString StatusCounts(const Window& window) { return window.Control<QLabel>("statusCountsPanel")->text(); }

TEST(MainWindow, FindBuildsTheTreeOfTheDeletedFilesFolders)
{
    // The window and the reference scan below read the same image, so their counts can be
    // compared.
    const auto fixture = test::Fixture("basic");
    Window window(fixture.ImagePath());
    window.Click("findButton");

    // A second scan without the window supplies the expected number of deleted files, which keeps
    // that number out of the test.
    test::ScanRun reference;
    reference.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()), window.Designator().toStdString());
    EXPECT_EQ(StatusCounts(window).toStdString(),
              "Found " + std::to_string(reference.result.Counts.DeletedCount) + " deleted files and 1 folders.");

    ASSERT_EQ(window.FolderTree()->topLevelItemCount(), 1);
    const QTreeWidgetItem* drive = window.FolderTree()->topLevelItem(0);
    EXPECT_EQ(drive->text(0), window.Designator());
    EXPECT_TRUE(drive->isExpanded());
    std::map<QString, int> nodes;
    for (int i = 0; i < drive->childCount(); ++i) CollectTree(drive->child(i), window.Designator() + "\\", nodes);

    // Every section of the results is a node; yellow where the driver left the folder, green where it is gone.
    std::set<std::string> liveFolders;
    // Folders the fixture left in place; the colour check below expects the existing folder image
    // for these and the missing one for the rest.
    for (const auto& folder : fixture.folders)
        if (folder.Has("live")) liveFolders.insert(folder.path);
    std::size_t sections = 0;
    for (const auto& section : window.State().Scan.Results.SectionNames()) {
        const QString path = QString::fromStdU16String(section);
        // The root's section belongs to the drive node, which is checked above and is not in the
        // map, as collecting began with its children.
        if (path == window.Designator() + "\\") continue;
        ++sections;
        ASSERT_TRUE(nodes.count(path)) << path.toStdString();
    }
    // Guards the loop above, which would pass without proving anything if there were no sections.
    EXPECT_GT(sections, 5u);
    for (const auto& [path, image] : nodes) {
        // Brings a node path into the manifest's form: "D:\data\" loses its first two characters,
        // turns into "/data/" and ends as "/data" once the last slash is dropped.
        std::string slashPath = path.mid(2).toStdString();
        std::replace(slashPath.begin(), slashPath.end(), '\\', '/');
        slashPath.pop_back();
        EXPECT_EQ(image, liveFolders.count(slashPath) ? ExistingFolderImage : MissingFolderImage) << slashPath;
    }
    // One folder is named outright, so the colours do not rest on the manifest's marks alone.
    EXPECT_EQ(nodes.at(window.Designator() + "\\Folder 1\\"), MissingFolderImage);
    ExpectIdle(window);
    test::SaveScreenshot(*window.form, "main-window-after-scan");
}

TEST(MainWindow, StopAnsweredYesEndsTheScanAndNoLetsItFinish)
{
    SuppressCompanionNotice(); // the stopped scan leaves an empty tree; the notice has its own test
    const auto fixture = test::Fixture("basic");
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Window window(fixture.ImagePath());
        // At an interval of 0 the scan pumps events at every step, which is what lets the timer
        // below run inside the click on Find.
        window.form->SetPumpInterval(0);
        bool closeRefused = false;
        std::optional<AnsweredShowing> asked;
        // At the first pump of the scan: try to close (refused), then press Stop and answer.
        QTimer::singleShot(0, [&] {
            // A refused close leaves the window visible. That has to be read here, during the
            // scan, because after it the same call is meant to work.
            window.form->close();
            closeRefused = window.form->isVisible();
            EXPECT_EQ(window.Button("findButton")->text(), "&Stop");
            EXPECT_FALSE(window.Button("closeButton")->isEnabled());
            // Queued before the click, since the click returns only after the box has been
            // answered.
            ConfirmationBox::SetNextAnswer(yes);
            window.Click("findButton");
            asked = ConfirmationBox::Answered();
        });
        window.Click("findButton");
        EXPECT_TRUE(closeRefused);
        // Still unset if the timer never ran during the scan or if Stop asked nothing, so this
        // also proves that the lambda above got its turn.
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->Caption, "Confirmation");
        EXPECT_EQ(asked->Text, Text(window.State().LanguageFile, Messages::CancelScan));
        ExpectIdle(window);
        // Yes stops the scan before anything is listed; after No the same scan must run on to its
        // usual results.
        const std::size_t listed = window.State().Scan.Results.LineCount();
        if (yes)
            EXPECT_EQ(listed, 0u) << "stopped at the first step";
        else
            EXPECT_GT(listed, 20u);
        EXPECT_TRUE(StatusCounts(window).startsWith("Found "));
        window.form->close();
        EXPECT_FALSE(window.form->isVisible()) << "closing works once the scan is over";
    }
}

// A scan that leaves fewer than two tree nodes suggests the companion product, until its
// check box turns the notice off for good.
// The window paints while a scan runs only when the scan pumps its events: a moving gauge
// waits for the next pump, since a paint at once would paint the growing tree as well.
TEST(MainWindow, AScanPaintsOnlyWhenItPumps)
{
    const auto fixture = test::Fixture("basic");
    // Installed on the application object, it sees the events of every widget and not just the
    // window's own. Returning false lets each event go on to its target.
    struct PaintCounter : QObject {
        // Points at the live flag in the window's state, so the filter has to come off before that
        // window is gone.
        const bool* scanning = nullptr;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && *scanning) ++paints;
            return false;
        }
    };
    struct Case {
        const char* name;
        int pumpIntervalMs;
        bool paints;
    };
    // The second interval is 3,600,000 ms, an hour, so no pump comes due while the small image is
    // scanned.
    for (const Case& c : {Case{"pumping at every step", 0, true}, Case{"no pump due", 3'600'000, false}}) {
        SCOPED_TRACE(c.name);
        Window window(fixture.ImagePath());
        QApplication::processEvents(); // the window as it opens is painted before the click
        window.form->SetPumpInterval(c.pumpIntervalMs);
        std::vector<int> gauge;
        // Collects each new value of the gauge, to show later that it moved while painting was
        // held back.
        QObject::connect(window.Control<QProgressBar>("progressBar"), &QProgressBar::valueChanged,
                         [&](int value) { gauge.push_back(value); });
        PaintCounter counter;
        counter.scanning = &window.State().Scan.ScanActive;
        qApp->installEventFilter(&counter);
        window.Click("findButton");
        qApp->removeEventFilter(&counter);
        EXPECT_GT(window.State().Scan.Results.LineCount(), 0u);
        // More than one value above zero means the gauge did change during the scan. Without this,
        // the case that expects no paint would also pass if there had been nothing to paint.
        EXPECT_GT(std::count_if(gauge.begin(), gauge.end(), [](int value) { return value > 0; }), 1);
        if (c.paints) EXPECT_GT(counter.paints, 0);
        else EXPECT_EQ(counter.paints, 0);
    }
}

TEST(MainWindow, TheNoticeAfterAnEmptyScanUntilItIsTurnedOff)
{
    // Clears what an earlier test or run stored, since a stored "False" would keep the notice away
    // from the first round.
    WriteRegString("Durnwick", "");
    test::SyntheticVolume rootOnly;
    // The one deleted file lies in the root, so the tree holds the drive node alone, which is
    // fewer than the two nodes that keep the notice away.
    rootOnly.File(30, 5, u"notes.txt", 10);
    const std::string volume = TempFile("rootonly.img", rootOnly.Build());
    // The rounds build on each other through the stored setting: the first dismisses the notice
    // and leaves it on, the second ticks the box and turns it off, the third must see no notice.
    for (const bool check : {false, true, false}) {
        Window window(volume);
        const QString hintBefore = window.Control<QLabel>("hintLink")->text();
        // Set up before the click, because the notice opens and is answered while the click on
        // Find is still running.
        test::ModalAnswer<CompanionNotice> answer([&](CompanionNotice& notice) {
            test::SaveScreenshot(notice, "companion-notice");
            test::Find<QCheckBox>(notice, "dontShowAgainBox")->setChecked(check);
            notice.reject(); // Escape
        });
        window.Click("findButton");
        // A round without the notice passes just in the third place. In the first the stored value
        // is not yet "False", and in the second the box was to be ticked, so one of the two checks
        // here fails. If the notice came in the third round, the comparison further down would
        // fail instead, as "False" is stored by then.
        if (!answer.Answered()) {
            EXPECT_FALSE(check) << "the notice stays away once turned off";
            EXPECT_EQ(ReadRegString("Durnwick"), "False");
            continue;
        }
        EXPECT_EQ(ReadRegString("Durnwick"), check ? "False" : "");
        EXPECT_NE(window.Control<QLabel>("hintLink")->text(), hintBefore) << "the scan advanced the hint";
    }
}

TEST(MainWindow, ChoosingALanguageChangesCaptionsFontsAndTheHint)
{
    // Index 0 is English. It is stored before the window is built, because the window takes its
    // language from there at the start.
    WriteLanguage(0);
    // The volume is first looked at when Find is pressed, so a window opens on a path that leads
    // nowhere, and tests that never scan need no image.
    Window window("/nonexistent.img");
    QPushButton* restore = window.Button("restoreButton");
    // The font is copied now, since the language change below alters the button's own.
    const QFont restoreBefore = restore->font();
    const QString hintBefore = window.Control<QLabel>("hintLabel")->text();
    window.Control<QAction>("germanAction")->trigger();
    // The stored index counts English, French, German, Italian, Spanish from 0, which makes German
    // 2.
    EXPECT_EQ(ReadLanguage(), 2);
    EXPECT_EQ(window.Control<QLabel>("copyrightLabel")->text(),
              QString::fromUtf8("© 2026 Corvantis. ") +
                  Text(window.State().LanguageFile, LanguageText{u"Velmora", u"Tagline", u""})) << "the tagline in German too";
    // The expected text above comes from the same lookup the window uses, so both could fall back
    // to English together. A German word in the label rules that out.
    EXPECT_TRUE(window.Control<QLabel>("copyrightLabel")->text().contains("Dateien"));
    EXPECT_NE(window.Button("findButton")->text(), "&Find");
    EXPECT_NE(restore->font().pixelSize(), restoreBefore.pixelSize()) << "Restore is smaller in German";
    EXPECT_NE(window.Control<QLabel>("hintLabel")->text(), hintBefore) << "the hint advanced";
    // Going back must undo the smaller font as well as the captions, which shows that the size is
    // set anew for each language.
    window.Control<QAction>("englishAction")->trigger();
    EXPECT_EQ(window.Button("findButton")->text(), "&Find");
    EXPECT_EQ(restore->font().pixelSize(), restoreBefore.pixelSize());

    // A stored number that names no language starts in English and stays stored.
    WriteLanguage(7);
    // The window has to be built after the number was stored. It shows English captions yet keeps
    // 7 in its state, so merely starting does not overwrite the stored choice.
    Window seven("/nonexistent.img");
    EXPECT_EQ(seven.Button("findButton")->text(), "&Find");
    EXPECT_EQ(seven.State().LanguageIndex, 7);
    EXPECT_EQ(ReadLanguage(), 7);
    WriteLanguage(0);
}

// Qt's own texts follow the chosen language: the folder dialog's buttons, for one.
TEST(MainWindow, QtsOwnDialogsSpeakTheChosenLanguage)
{
    Window window("/nonexistent.img");
    // English comes last on purpose: it proves that Qt's texts change back too, and it leaves the
    // application in English for the tests that follow.
    const struct {
        const char* action;
        QString cancel;
    } cases[] = {{"frenchAction", "Annuler"}, {"germanAction", "Abbrechen"}, {"italianAction", "Annulla"},
                 {"spanishAction", "Cancelar"}, {"englishAction", "Cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        window.Control<QAction>(c.action)->trigger();
        // Asks the application's installed translators directly, so no dialog has to be opened.
        // The context and text are the ones Qt uses for its standard Cancel button.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.cancel);
    }
}

// A language file that cannot be read warns and keeps the screen as it was, while the
// choice itself is stored for the next start.
TEST(MainWindow, AFailedLanguageKeepsTheScreenAndStoresTheChoice)
{
    // English is stored first, so that a 1 read at the end can come from nothing but the failed
    // choice.
    WriteLanguage(0);
    Window window("/nonexistent.img");
    QTemporaryDir work;
    QDir(work.path()).mkpath("Languages");
    {
        std::ofstream broken((work.path() + "/Languages/French.lng").toStdString(), std::ios::binary);
        // The bytes FF, FE and FD cannot occur in valid UTF-8, so the file exists and opens but
        // its text cannot be decoded.
        broken << "[Velmora]\nFind=\xff\xfe\xfd\n";
    }
    // Set after the window has opened, so the start is untouched and the next language change
    // looks in the folder with the broken file.
    window.State().Scan.WorkFolder = work.path().toStdString();
    // The warning opens inside the trigger call, so its answer must be waiting.
    InformationBox::AnswerNextWithOk();
    window.Control<QAction>("frenchAction")->trigger();
    ASSERT_TRUE(InformationBox::Answered());
    EXPECT_EQ(InformationBox::Answered()->Caption, "Warning");
    EXPECT_EQ(window.Button("findButton")->text(), "&Find");
    // Here the two numbers part: the state keeps 0 for the language on screen, while the stored
    // setting takes 1 for the French that was asked for.
    EXPECT_EQ(window.State().LanguageIndex, 0);
    EXPECT_EQ(ReadLanguage(), 1);
    // Puts English back, or the next window built would start with French.
    WriteLanguage(0);
}

// The menu lists the languages by their fixed English names, in LanguageIndex order.
TEST(MainWindow, LanguageMenuNamesEveryLanguage)
{
    Window window("/nonexistent.img");
    const char* actions[] = {"englishAction", "frenchAction", "germanAction", "italianAction", "spanishAction"};
    const QString captions[] = {"English", "French", "German", "Italian", "Spanish"};
    // The loop indexes both arrays up to LanguageCount, so a new language needs an entry in each
    // of them, at the place its index gives.
    for (int i = 0; i < LanguageCount; ++i) EXPECT_EQ(window.Control<QAction>(actions[i])->text(), captions[i]);
}

TEST(MainWindow, FailedChecksShowTheirWarning)
{
    test::SyntheticVolume noExtents;
    // The record carries a valid name but nothing that tells where the table's data lies, so the
    // check that opens the file table has nothing to follow.
    auto record0 = test::RecordBuilder().Flags(1).FileName(5, 5, u"$MFT").Build(); // no data attribute
    noExtents.RawRecord(0, record0);
    // A volume that can be read but not used as NTFS is offered the deep scan in the box.
    struct Case {
        const char* name;
        std::string volume;
        QString warning;
        bool deepScanOffered;
    };
    // The three volumes stop Find at successive points: the image cannot be opened, 64 KiB of
    // zeros hold no NTFS boot sector, and the last has a volume whose file table cannot be
    // reached.
    const Case cases[] = {
        {"missing volume", "/nonexistent/volume.img", "Drive not found!", false},
        {"nothing but zeros", TempFile("zeros.img", std::vector<std::byte>(64 * 1024)), "No NTFS volume found!", true},
        {"record 0 without extents", TempFile("noextents.img", noExtents.Build()), "Access to MFT denied!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.volume);
        // The two kinds of box take their answers separately, so the one this case will open has
        // to be primed. Answering No declines the deep scan and ends the Find.
        if (c.deepScanOffered)
            ConfirmationBox::SetNextAnswer(false);
        else
            InformationBox::AnswerNextWithOk();
        window.Click("findButton");
        const auto shown = c.deepScanOffered ? ConfirmationBox::Answered() : InformationBox::Answered();
        ASSERT_TRUE(shown) << "no warning came";
        EXPECT_EQ(shown->Caption, "Warning");
        EXPECT_EQ(shown->Text.section('\n', 0, 0), c.warning) << "the first line; the second says why";
        ExpectIdle(window);
        // With no scan before it, a refused Find must leave the tree empty.
        EXPECT_EQ(window.FolderTree()->topLevelItemCount(), 0);
    }
}

// A Find whose checks fail leaves the previous scan on screen: its folders, its files and
// its counts stay, since only a volume that passes replaces them.
TEST(MainWindow, AFailedCheckKeepsThePreviousScanOnScreen)
{
    const auto fixture = test::Fixture("basic");
    Window window(fixture.ImagePath());
    window.Click("findButton");
    ASSERT_EQ(window.FolderTree()->topLevelItemCount(), 1);
    const int folders = window.FolderTree()->topLevelItem(0)->childCount();
    const QString counts = StatusCounts(window);
    // Files are listed for the current folder, so the root is chosen to have rows that could get
    // lost.
    window.FolderTree()->setCurrentItem(window.FolderTree()->topLevelItem(0));
    const int files = window.FileCount();
    // An empty list would still be empty after the failed Find, and the comparison at the end
    // would prove nothing.
    ASSERT_GT(files, 0);

    // The added path also becomes the chosen drive, since the next Find goes to it without another
    // choice here.
    window.form->AddSources({"/nonexistent/volume.img"});
    InformationBox::AnswerNextWithOk();
    window.Click("findButton");
    // Without the warning, the unchanged screen below could just as well come from scanning the
    // good image a second time.
    ASSERT_TRUE(InformationBox::Answered()) << "no warning came";
    EXPECT_EQ(InformationBox::Answered()->Text.section('\n', 0, 0), "Drive not found!");
    ASSERT_EQ(window.FolderTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window.FolderTree()->topLevelItem(0)->childCount(), folders);
    EXPECT_EQ(StatusCounts(window), counts);
    EXPECT_EQ(window.FileCount(), files);
    ExpectIdle(window);
}

// At every size the panels meet, reach the window's edges, and what is gained goes to the
// list: the file column widens by as much as the window.
TEST(MainWindow, EverySizeIsFilledAndTheFileColumnTakesTheGain)
{
    Window window("/nonexistent.img");
    // The smallest size comes from the window itself, so the check follows when that minimum
    // changes.
    const QSize sizes[] = {window.form->minimumSize(), {900, 650}, {1920, 1080}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window.form->resize(size);
        // The controls sit in different parents, so their rectangles are brought into the window's
        // coordinates before they are compared.
        const auto inWindow = [&](const char* name) {
            const QWidget* control = window.Control<QWidget>(name);
            return QRect(control->mapTo(window.form.get(), QPoint(0, 0)), control->size());
        };
        const QRect header = inWindow("headerPanel"), tree = inWindow("folderTree"), list = inWindow("fileList");
        const QRect buttons = inWindow("buttonPanel"), bottom = inWindow("bottomPanel");
        const QRect options = inWindow("restoreOptionsPanel");
        EXPECT_EQ(header.top(), 0);
        EXPECT_EQ(header.width(), size.width());
        // QRect::right() is left plus width minus 1, so in a window 900 wide the last column is
        // 899. The same goes for bottom().
        EXPECT_EQ(buttons.right(), size.width() - 1);
        // Panels that touch have a right() one less than the neighbour's left(). This check and
        // the next accept a difference of 0, 1 or 2, which allows one pixel of overlap or gap and
        // no more.
        EXPECT_LE(list.right(), buttons.left());
        EXPECT_GE(list.right() + 2, buttons.left());
        EXPECT_NEAR(tree.bottom(), list.bottom(), 2) << "inside the folder panel's bevel";
        EXPECT_EQ(bottom.bottom(), size.height() - 1);
        EXPECT_EQ(bottom.width(), size.width());
        // The restore options lie between the list and the bottom panel.
        EXPECT_LE(list.bottom(), options.top());
        EXPECT_GE(list.bottom() + 2, options.top());
        EXPECT_LE(options.bottom(), bottom.top());
        EXPECT_GE(options.bottom() + 2, bottom.top());
        EXPECT_LE(options.right(), buttons.left());
        for (const char* name : {"findButton", "previewButton", "restoreButton", "languageButton", "closeButton"}) {
            const QPushButton* button = window.Button(name);
            // A button narrower than its size hint would cut its caption.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            EXPECT_TRUE(buttons.contains(inWindow(name))) << name;
        }
    }
    // The window still has the last size of the loop, so the 100 pixels are added to a width of
    // 1920. The column may be off by one pixel.
    const int fileColumn = window.FileList()->columnWidth(0);
    window.form->resize(window.form->width() + 100, window.form->height());
    EXPECT_NEAR(window.FileList()->columnWidth(0), fileColumn + 100, 1);
    const QLabel* link = window.Control<QLabel>("hintLink");
    // The link's x counts from its parent, so the sum is its right edge there, which must stay 10
    // pixels short of the panel's width however wide the window gets.
    EXPECT_EQ(link->x() + link->width(), window.Control<QWidget>("bottomPanel")->width() - 10);
}

// The first start is centred on the screen; a later one comes back at the size and with
// the splitter its predecessor closed with.
TEST(MainWindow, FirstStartIsCentredAndLaterOnesKeepSizeAndSplitter)
{
    // With no stored geometry and no stored splitter state, the next window counts as a first
    // start.
    WriteLayoutBytes(WindowGeometryValue, {});
    WriteLayoutBytes(SplitterStateValue, {});
    QRect closedAt;
    {
        Window first("/nonexistent.img");
        const QRect screen = first.form->screen()->availableGeometry();
        const QPoint offCentre = first.form->frameGeometry().center() - screen.center();
        // Centred as the client area is; the frame's own margins may shift it a little.
        const QSize frame = first.form->frameGeometry().size() - first.form->size();
        // The offset is the horizontal and vertical distance added up. It may be as large as the
        // frame's extra width and height together, with 2 pixels for rounding.
        EXPECT_LE(offCentre.manhattanLength(), frame.width() + frame.height() + 2);
        auto* splitter = first.Control<QSplitter>("splitter");
        EXPECT_GT(splitter->sizes().at(0), 0);
        first.form->resize(760, 520);
        // The two panes and the handle must add up to the splitter's width. Otherwise Qt would
        // share out the difference and the first pane would not be exactly 300.
        splitter->setSizes({300, splitter->width() - 300 - splitter->handleWidth()});
        closedAt = first.form->geometry();
        // Closing stores the layout, and the end of the block destroys this window before the
        // second one reads it.
        first.form->close();
    }
    Window second("/nonexistent.img");
    // Just the size is compared; where the second window is placed is left open.
    EXPECT_EQ(second.form->geometry().size(), closedAt.size());
    EXPECT_EQ(second.Control<QSplitter>("splitter")->sizes().at(0), 300);
    // Clears the layout again, so windows in later tests do not open at 760 by 520.
    WriteLayoutBytes(WindowGeometryValue, {});
    WriteLayoutBytes(SplitterStateValue, {});
}

// F1 opens the help once, wherever the focus is: the build's HTML help, as no chm lies there.
TEST(MainWindow, F1OpensTheHelpOnceFromEveryControl)
{
    Window window("/nonexistent.img");
    std::vector<QUrl> opened;
    // Takes the place of the real opener, so no browser starts and each address asked for is
    // recorded.
    window.form->SetUrlOpener([&](const QUrl& url) { opened.push_back(url); });
    for (const char* name : {"driveBox", "folderTree", "fileList", "findButton", "closeButton", "MainWindow"}) {
        SCOPED_TRACE(name);
        opened.clear();
        // The last name stands for the window itself, which is not among its own controls and is
        // taken directly.
        QWidget* control = QString(name) == "MainWindow" ? window.form.get() : window.Control<QWidget>(name);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // Sent straight to the control, so it needs no focus. A key a widget does not handle
        // passes on to its parent, so exactly one opened address means that the key was neither
        // lost nor handled twice on the way up.
        QApplication::sendEvent(control, &press);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString(VELMORA_BIN_DIR) + "/help/index.html"));
    }
}

// The focus starts in the drive box and Tab goes drive box (and its Open image), Find, tree,
// list, then the buttons, the restore options beside Restore.
TEST(MainWindow, FocusStartsOnTheDriveBoxAndTabFollowsTheWork)
{
    Window window("/nonexistent.img");
    EXPECT_EQ(window.form->focusWidget(), window.Control<QWidget>("driveBox"));
    // The names in the order Tab must reach them; the walk below ignores controls that are not
    // listed here.
    const QStringList expected = {"driveBox", "openImageButton", "findButton", "folderTree", "fileList", "previewButton",
                                  "restoreButton", "flatLayoutCheck", "streamsCheck", "languageButton", "closeButton",
                                  "aboutButton"};
    QStringList tabbed;
    QWidget* at = window.Control<QWidget>("driveBox");
    // Qt links the widgets of a window in a ring, so the walk comes back to the drive box. It ends
    // there, or earlier once as many names are found as expected.
    do {
        // The ring also holds panels, labels and other widgets that Tab passes over. A listed
        // control counts only if Tab may stop on it and it is not hidden, so one that lost its tab
        // stop shows up as missing.
        if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(window.form.get()) && expected.contains(at->objectName()))
            tabbed << at->objectName();
        at = at->nextInFocusChain();
    } while (at != window.Control<QWidget>("driveBox") && tabbed.size() < expected.size());
    EXPECT_EQ(tabbed, expected);
}

// Every button of the window has an Alt key of its own in every language; Stop, which
// stands in for Find and Restore, has one of its own too.
TEST(MainWindow, EveryButtonHasItsOwnMnemonicInEveryLanguage)
{
    Window window("/nonexistent.img");
    for (const char* language : {"englishAction", "frenchAction", "germanAction", "italianAction", "spanishAction"}) {
        SCOPED_TRACE(language);
        window.Control<QAction>(language)->trigger();
        std::set<QString> keys;
        QStringList captions;
        // The deep scan button is included although it is not in the tab test, since its key would
        // clash just the same.
        for (const char* name : {"openImageButton", "findButton", "deepScanButton", "previewButton", "restoreButton",
                                 "languageButton", "closeButton", "aboutButton"})
            captions << window.Button(name)->text();
        for (const char* name : {"flatLayoutCheck", "streamsCheck"}) captions << window.Control<QAbstractButton>(name)->text();
        // Taken from the texts, because no button shows Stop while nothing is running.
        captions << Text(window.State().LanguageFile, WindowTexts::Stop);
        for (const QString& caption : captions) {
            // For "&Find" this gives Alt+F; for a caption without an ampersand it is empty, which
            // the next check catches.
            const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
            EXPECT_FALSE(mnemonic.isEmpty()) << caption.toStdString();
            // Inserting a key that is already in the set reports false, so the second of two
            // captions with the same letter is the one named.
            EXPECT_TRUE(keys.insert(mnemonic.toString()).second) << "shared: " << caption.toStdString();
        }
        // Yes and No stand in a box of their own, so they have to differ from each other but not
        // from the window's buttons.
        EXPECT_NE(QKeySequence::mnemonic(Text(window.State().LanguageFile, WindowTexts::Yes)),
                  QKeySequence::mnemonic(Text(window.State().LanguageFile, WindowTexts::No)));
    }
    // Back to English, so that Alt+P below means Preview.
    window.Control<QAction>("englishAction")->trigger();
    // Alt and the letter press the button.
    window.form->activateWindow();
    // Qt delivers shortcuts to the active window, so the key press has to wait until this one is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.form.get()));
    bool clicked = false;
    QObject::connect(window.Button("previewButton"), &QPushButton::clicked, [&] { clicked = true; });
    QTest::keyClick(window.form.get(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked; }, 2000)) << "a mnemonic clicks as the button animates";
}

// Enter on a row previews it; Delete leaves the list, the results and the volume alone.
TEST(MainWindow, EnterPreviewsTheRowAndDeleteDeletesNothing)
{
    const auto fixture = test::Fixture("basic");
    Window window(fixture.ImagePath());
    window.Click("findButton");
    window.FolderTree()->setCurrentItem(window.FolderTree()->topLevelItem(0));
    QTreeView* list = window.FileList();
    ASSERT_GT(window.FileCount(), 0);
    // Both keys act on the current row, so one has to be set.
    window.SetCurrent(0);
    const int rows = window.FileCount();
    const std::size_t lines = window.State().Scan.Results.LineCount();
    // Taken before any key is pressed, for the comparison at the end.
    const std::string imageSha = test::Sha256OfFile(fixture.ImagePath());

    // Return and the keypad's Enter are two different keys in Qt, and both have to open the
    // preview.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        bool shown = false;
        // A new answer for each key, since the preview opens modally inside the key click and
        // would otherwise block it.
        test::ModalAnswer<PreviewWindow> answer([&](PreviewWindow& preview) {
            shown = true;
            preview.accept();
        });
        QTest::keyClick(list, key);
        EXPECT_TRUE(shown) << key;
    }
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(window.FileCount(), rows);
    EXPECT_EQ(window.State().Scan.Results.LineCount(), lines);
    // Compares the image's contents, which also covers a write that would leave the list and the
    // results as they were.
    EXPECT_EQ(test::Sha256OfFile(fixture.ImagePath()), imageSha);
}

TEST(MainWindow, StartsWithTheFirstDriveAndTheNote)
{
    Window window("/nonexistent.img");
    // A drive is chosen from the start, so Find can be pressed without touching the box.
    EXPECT_GE(window.Control<QComboBox>("driveBox")->currentIndex(), 0);
    EXPECT_TRUE(window.Control<QLabel>("hintLabel")->text().startsWith("You may easily unerase deleted files."));
    EXPECT_EQ(window.FolderTree()->topLevelItemCount(), 0);
    EXPECT_EQ(window.FileCount(), 0);
    EXPECT_EQ(window.form->windowTitle(), "Velmora");
}

// Tests and the window find a control by its name, so no two controls share one. The
// boxes the window owns have controls of their own.
TEST(MainWindow, ControlNamesAreUnique)
{
    Window window("/nonexistent.img");
    // Climbs from the object through its parents until it meets a dialog. The object itself is
    // looked at first, so the dialogs are left out along with their contents.
    const auto insideABox = [](const QObject* object) {
        for (; object; object = object->parent())
            if (qobject_cast<const QDialog*>(object)) return true;
        return false;
    };
    std::map<QString, int> names;
    // The search goes through all levels. Names that begin with "qt_" are the ones Qt gives to
    // inner parts of its widgets, and they repeat from one widget to the next.
    for (const QObject* child : window.form->findChildren<QObject*>())
        if (!child->objectName().isEmpty() && !child->objectName().startsWith("qt_") && !insideABox(child))
            ++names[child->objectName()];
    for (const auto& [name, count] : names) EXPECT_EQ(count, 1) << name.toStdString();
    // Shows that the filters left real controls in the map; an empty one would pass the loop
    // above.
    EXPECT_TRUE(names.count("findButton") && names.count("statusCountsPanel") && names.count("fileListMenu"));
}

} // namespace
} // namespace velmora
