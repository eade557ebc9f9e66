#include "FixtureManifest.h"
#include "ModalAnswer.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "app/MainWindow.h"
#include "platform/FileVolumeDevice.h"
#include "platform/qt/Settings.h"
#include "ui/CompanionNotice.h"
#include "ui/InformationBox.h"
#include "ui/ConfirmationBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace velmora {
namespace {

namespace fs = std::filesystem;

const std::string ScreenshotDir = std::string(VELMORA_BUILD_DIR) + "/screenshots";

void Screenshot(QWidget* widget, const std::string& name)
{
    fs::create_directories(ScreenshotDir);
    widget->grab().save(QString::fromStdString(ScreenshotDir + "/" + name + ".png"));
}

// A main window with one command-line volume, selected.
struct Window {
    std::unique_ptr<MainWindow> form;

    explicit Window(const std::string& volume)
    {
        form = std::make_unique<MainWindow>(std::vector<std::string>{volume});
        form->show();
        for (int i = 0; i < form->DriveBox->count(); ++i)
            if (form->DriveBox->itemText(i).contains(QString::fromStdString(volume))) form->DriveBox->setCurrentIndex(i);
    }
    QString Designator() const { return form->DriveBox->currentText().left(2); }
};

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
    const QString path = prefix + item->text(0) + "\\";
    nodes[path] = TreeViewFolderTree::ImageIndex(item);
    for (int i = 0; i < item->childCount(); ++i) CollectTree(item->child(i), path, nodes);
}

void ExpectIdle(MainWindow& form)
{
    EXPECT_FALSE(form.State().Scan.ScanActive);
    EXPECT_EQ(form.Button1->text(), "Find");
    for (QWidget* control : std::initializer_list<QWidget*>{form.DriveBox, form.DList, form.FList, form.Button1,
                                                           form.Button2, form.Button3, form.Button4, form.Button5,
                                                           form.Button6})
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(form.ProgressBar->isVisible());
}

TEST(MainWindow, FindBuildsTheTreeOfTheDeletedFilesFolders)
{
    const auto fixture = test::Fixture("basic");
    Window window(fixture.ImagePath());
    window.form->Button1->click();

    test::ScanRun reference;
    reference.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()), window.Designator().toStdString());
    EXPECT_EQ(window.form->StatusPanel0->text().toStdString(),
              "Found " + std::to_string(reference.result.Counts.DeletedCount) + " deleted files and 1 folders.");

    ASSERT_EQ(window.form->DList->topLevelItemCount(), 1);
    const QTreeWidgetItem* drive = window.form->DList->topLevelItem(0);
    EXPECT_EQ(drive->text(0), window.Designator());
    EXPECT_TRUE(drive->isExpanded());
    std::map<QString, int> nodes;
    for (int i = 0; i < drive->childCount(); ++i) CollectTree(drive->child(i), window.Designator() + "\\", nodes);

    // Every section of the results is a node; yellow where the driver left the folder, green where it is gone.
    std::set<std::string> liveFolders;
    for (const auto& folder : fixture.folders)
        if (folder.Has("live")) liveFolders.insert(folder.path);
    std::size_t sections = 0;
    for (const auto& section : window.form->State().Scan.Results.SectionNames()) {
        const QString path = QString::fromStdU16String(section);
        if (path == window.Designator() + "\\") continue;
        ++sections;
        ASSERT_TRUE(nodes.count(path)) << path.toStdString();
    }
    EXPECT_GT(sections, 5u);
    for (const auto& [path, image] : nodes) {
        std::string slashPath = path.mid(2).toStdString();
        std::replace(slashPath.begin(), slashPath.end(), '\\', '/');
        slashPath.pop_back();
        EXPECT_EQ(image, liveFolders.count(slashPath) ? ExistingFolderImage : MissingFolderImage) << slashPath;
    }
    EXPECT_EQ(nodes.at(window.Designator() + "\\Folder 1\\"), MissingFolderImage);
    ExpectIdle(*window.form);
    Screenshot(window.form.get(), "main-window-after-scan");
}

TEST(MainWindow, StopAnsweredYesEndsTheScanAndNoLetsItFinish)
{
    SuppressCompanionNotice(); // the stopped scan leaves an empty tree; the notice has its own test
    const auto fixture = test::Fixture("basic");
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        Window window(fixture.ImagePath());
        window.form->SetPumpInterval(0);
        bool closeRefused = false;
        // At the first pump of the scan: try to close (refused), then press Stop and answer.
        QTimer::singleShot(0, [&] {
            window.form->close();
            closeRefused = window.form->isVisible();
            EXPECT_EQ(window.form->Button1->text(), "Stop");
            EXPECT_FALSE(window.form->Button5->isEnabled());
            test::AnswerNextModal([&, yes](QWidget* box) {
                Screenshot(box, "confirmation-box");
                auto* confirmation = qobject_cast<ConfirmationBox*>(box);
                ASSERT_NE(confirmation, nullptr);
                EXPECT_EQ(confirmation->InfoLabel->text(),
                          window.form->Text(u"Messages", u"Message5", u"Cancel operation?"));
                (yes ? confirmation->Button1 : confirmation->Button2)->click();
            });
            window.form->Button1->click();
        });
        window.form->Button1->click();
        EXPECT_TRUE(closeRefused);
        ExpectIdle(*window.form);
        const std::size_t listed = window.form->State().Scan.Results.EntryCount();
        if (yes)
            EXPECT_EQ(listed, 0u) << "stopped at the first step";
        else
            EXPECT_GT(listed, 20u);
        EXPECT_TRUE(window.form->StatusPanel0->text().startsWith("Found "));
        window.form->close();
        EXPECT_FALSE(window.form->isVisible()) << "closing works once the scan is over";
    }
}

// A scan that leaves fewer than two tree nodes suggests the companion product, until its
// check box turns the notice off for good.
TEST(MainWindow, TheNoticeAfterAnEmptyScanUntilItIsTurnedOff)
{
    WriteRegString("Durnwick", "");
    test::SyntheticVolume rootOnly;
    rootOnly.File(30, 5, u"notes.txt", 10);
    const std::string volume = TempFile("rootonly.img", rootOnly.Build());
    for (const bool check : {false, true, false}) {
        Window window(volume);
        bool shown = false;
        const QString hintBefore = window.form->HintLabel2->text();
        QTimer* answer = test::AnswerNextModal([&](QWidget* box) {
            auto* notice = qobject_cast<CompanionNotice*>(box);
            ASSERT_NE(notice, nullptr);
            shown = true;
            std::filesystem::create_directories(ScreenshotDir);
            notice->grab().save(QString::fromStdString(ScreenshotDir + "/companion-notice.png"));
            notice->CheckBox1->setChecked(check);
            notice->reject(); // Escape
        });
        window.form->Button1->click();
        if (!shown) {
            delete answer;
            EXPECT_FALSE(check) << "the notice stays away once turned off";
            EXPECT_EQ(ReadRegString("Durnwick"), "False");
            continue;
        }
        EXPECT_EQ(ReadRegString("Durnwick"), check ? "False" : "");
        EXPECT_NE(window.form->HintLabel2->text(), hintBefore) << "the scan advanced the hint";
    }
}

TEST(MainWindow, ChoosingALanguageChangesCaptionsFontsAndTheHint)
{
    WriteLanguage(0);
    Window window("/nonexistent.img");
    const QFont restoreBefore = window.form->Button3->font();
    const QString hintBefore = window.form->HintLabel1->text();
    window.form->LangItem[2]->trigger(); // German
    EXPECT_EQ(ReadLanguage(), 2);
    EXPECT_NE(window.form->Button1->text(), "Find");
    EXPECT_NE(window.form->Button3->font().pixelSize(), restoreBefore.pixelSize()) << "Restore is smaller in German";
    EXPECT_NE(window.form->HintLabel1->text(), hintBefore) << "the hint advanced";
    window.form->LangItem[0]->trigger();
    EXPECT_EQ(window.form->Button1->text(), "Find");
    EXPECT_EQ(window.form->Button3->font().pixelSize(), restoreBefore.pixelSize());

    // A stored number that names no language starts in English and stays stored.
    WriteLanguage(7);
    Window seven("/nonexistent.img");
    EXPECT_EQ(seven.form->Button1->text(), "Find");
    EXPECT_EQ(seven.form->State().LanguageIndex, 7);
    EXPECT_EQ(ReadLanguage(), 7);
    WriteLanguage(0);
}

TEST(MainWindow, FailedChecksShowTheirWarning)
{
    test::SyntheticVolume noExtents;
    auto record0 = test::RecordBuilder().Flags(1).FileName(5, 5, u"$MFT").Build(); // no data attribute
    noExtents.RawRecord(0, record0);
    struct Case {
        const char* name;
        std::string volume;
        QString warning;
    };
    const Case cases[] = {
        {"missing volume", "/nonexistent/volume.img", "Drive not found!"},
        {"no boot sector", TempFile("zeros.img", std::vector<std::byte>(64 * 1024)), "Access to boot sector denied!"},
        {"record 0 without extents", TempFile("noextents.img", noExtents.Build()), "Access to MFT denied!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window(c.volume);
        QString caption, text;
        test::AnswerNextModal([&](QWidget* box) {
            auto* information = qobject_cast<InformationBox*>(box);
            ASSERT_NE(information, nullptr);
            caption = information->windowTitle();
            text = information->InfoLabel->text();
            Screenshot(box, std::string("warning-") + c.name);
            information->Button1->click();
        });
        window.form->Button1->click();
        EXPECT_EQ(caption, "Warning");
        EXPECT_EQ(text, c.warning);
        ExpectIdle(*window.form);
        EXPECT_EQ(window.form->DList->topLevelItemCount(), 0);
    }
}

TEST(MainWindow, ResizingWidensTheFileColumnAndKeepsTheLinkAtTheEdge)
{
    Window window("/nonexistent.img");
    const int fileColumn = window.form->FList->columnWidth(0);
    window.form->resize(window.form->width() + 100, window.form->height());
    EXPECT_EQ(window.form->FList->columnWidth(0), fileColumn + 100);
    EXPECT_EQ(window.form->HintLabel2->x() + window.form->HintLabel2->width(), window.form->Panel2->width() - 10);
}

TEST(MainWindow, StartsWithTheFirstDriveAndTheNote)
{
    Window window("/nonexistent.img");
    EXPECT_GE(window.form->DriveBox->currentIndex(), 0);
    EXPECT_TRUE(window.form->HintLabel1->text().startsWith("You may easily unerase deleted files."));
    EXPECT_EQ(window.form->DList->topLevelItemCount(), 0);
    EXPECT_EQ(window.form->FList->topLevelItemCount(), 0);
    EXPECT_EQ(window.form->windowTitle(), "Velmora");
}

} // namespace
} // namespace velmora
