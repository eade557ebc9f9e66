#include "FixtureManifest.h"
#include "ModalAnswer.h"
#include "Sha256.h"
#include "app/MainWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/InformationBox.h"
#include "ui/ConfirmationBox.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora {
namespace {

const std::string ScreenshotDir = std::string(VELMORA_BUILD_DIR) + "/screenshots";

// The main window after Find on the basic fixture, with restores going to a temp folder.
struct ScannedWindow {
    test::FixtureManifest fixture = test::Fixture("basic");
    std::unique_ptr<MainWindow> form;
    QTemporaryDir out;
    QString designator;

    ScannedWindow()
    {
        form = std::make_unique<MainWindow>(std::vector<std::string>{fixture.ImagePath()});
        form->show();
        form->DriveBox->setCurrentIndex(form->DriveBox->count() - 1);
        designator = form->DriveBox->currentText().left(2);
        form->SetFolderChooser([this](const QString&, const QString&) { return out.path(); });
        form->Button1->click();
    }

    // Selects the folder node of a path such as "" (the drive) or "data".
    void Select(const QStringList& components)
    {
        QTreeWidgetItem* node = form->DList->topLevelItem(0);
        for (const QString& component : components) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->text(0) == component) next = node->child(i);
            ASSERT_NE(next, nullptr) << component.toStdString();
            node = next;
        }
        form->DList->setCurrentItem(node);
    }

    int Row(const QString& name) const
    {
        for (int i = 0; i < form->FList->topLevelItemCount(); ++i)
            if (form->FList->topLevelItem(i)->text(0) == name) return i;
        return -1;
    }

    std::string OutputSha(const QString& name) const
    {
        return test::Sha256OfFile((out.path() + "/" + name).toStdString());
    }

    const test::ManifestFile& Manifest(const std::string& path) const
    {
        return *std::find_if(fixture.files.begin(), fixture.files.end(),
                             [&](const test::ManifestFile& f) { return f.path == path; });
    }
};

TEST(RecoveryWindow, SelectingAFolderListsItsDeletedFiles)
{
    ScannedWindow window;
    window.Select({"data"});
    EXPECT_EQ(QString::fromStdU16String(window.form->State().CurrentFolder), window.designator + "\\data\\");
    ASSERT_EQ(window.form->FList->topLevelItemCount(), 2);
    const QTreeWidgetItem* row = window.form->FList->topLevelItem(window.Row("fragmented.log"));
    EXPECT_EQ(row->text(1), "60000");
    EXPECT_FALSE(row->text(2).isEmpty());
    EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(row->icon(0).isNull());
    EXPECT_EQ(row->textAlignment(1) & Qt::AlignRight, Qt::AlignRight);

    window.Select({});
    EXPECT_EQ(window.form->FList->topLevelItemCount(), 10) << "the root's deleted files";
    window.form->CheckAllItem->trigger();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(window.form->FList->topLevelItem(i)->checkState(0), Qt::Checked);
    window.form->UnCheckAllItem->trigger();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(window.form->FList->topLevelItem(i)->checkState(0), Qt::Unchecked);
    std::filesystem::create_directories(ScreenshotDir);
    window.form->grab().save(QString::fromStdString(ScreenshotDir + "/file-list.png"));
}

TEST(RecoveryWindow, RestoresTheCheckedFilesByteForByte)
{
    ScannedWindow window;
    window.Select({});
    const QStringList names = {"large-report.txt", "naïve café.txt", "ab.txt"};
    for (const QString& name : names) window.form->FList->topLevelItem(window.Row(name))->setCheckState(0, Qt::Checked);
    window.form->FList->setCurrentItem(window.form->FList->topLevelItem(0));

    std::vector<int> gauge;
    QObject::connect(window.form->ProgressBar, &QProgressBar::valueChanged, [&](int value) { gauge.push_back(value); });
    QString finalText;
    test::AnswerNextModal([&](QWidget* box) {
        finalText = qobject_cast<InformationBox*>(box)->InfoLabel->text();
        qobject_cast<InformationBox*>(box)->Button1->click();
    });
    window.form->Button3->click();

    EXPECT_EQ(finalText, "3 files restored!");
    EXPECT_EQ(gauge, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(window.OutputSha("large-report.txt"), window.Manifest("/large-report.txt").sha256);
    EXPECT_EQ(window.OutputSha("naïve café.txt"), window.Manifest("/naïve café.txt").sha256);
    EXPECT_EQ(window.OutputSha("ab.txt"), window.Manifest("/a=b.txt").sha256);
    EXPECT_EQ(QDir(window.out.path()).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(window.form->Button3->text(), "Restore");
    EXPECT_TRUE(window.form->Button1->isEnabled());
    EXPECT_FALSE(window.form->State().Scan.ScanActive);
}

TEST(RecoveryWindow, NothingCheckedRestoresTheSelectedRowAndStopEndsARestore)
{
    ScannedWindow window;
    window.Select({"data"});
    const int row = window.Row("fragmented.log");
    window.form->FList->setCurrentItem(window.form->FList->topLevelItem(row));
    test::AnswerNextModal([](QWidget* box) { qobject_cast<InformationBox*>(box)->Button1->click(); });
    window.form->Button3->click();
    EXPECT_EQ(window.form->FList->topLevelItem(row)->checkState(0), Qt::Checked) << "the selected row is left checked";
    EXPECT_EQ(window.OutputSha("fragmented.log"), window.Manifest("/data/fragmented.log").sha256);

    // A Stop confirmed at the restore's first step: nothing more is written.
    std::filesystem::remove((window.out.path() + "/fragmented.log").toStdString());
    window.form->SetPumpInterval(0);
    QString finalText;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(window.form->Button3->text(), "Stop");
        test::AnswerNextModal([&](QWidget* box) {
            auto* confirmation = qobject_cast<ConfirmationBox*>(box);
            EXPECT_EQ(confirmation->InfoLabel->text(), "Are you sure you wish to cancel the operation?");
            test::AnswerNextModal([&](QWidget* last) {
                finalText = qobject_cast<InformationBox*>(last)->InfoLabel->text();
                qobject_cast<InformationBox*>(last)->Button1->click();
            }, box);
            confirmation->Button1->click();
        });
        window.form->Button3->click();
    });
    window.form->Button3->click();
    EXPECT_EQ(finalText, "0 files restored!");
    EXPECT_EQ(window.form->Button3->text(), "Restore");
    EXPECT_FALSE(window.form->State().Scan.ScanActive);
}

TEST(RecoveryWindow, PreviewShowsTheFilesBeginning)
{
    ScannedWindow window;
    window.Select({});
    struct Case {
        QString name;
        bool resident;
    };
    for (const Case& c : {Case{"ab.txt", true}, Case{"large-report.txt", false}}) {
        SCOPED_TRACE(c.name.toStdString());
        window.form->FList->setCurrentItem(window.form->FList->topLevelItem(window.Row(c.name)));
        QString label, text, caption;
        test::AnswerNextModal([&](QWidget* box) {
            auto* preview = qobject_cast<PreviewWindow*>(box);
            ASSERT_NE(preview, nullptr);
            caption = preview->windowTitle();
            label = preview->InfoLabel->text();
            text = preview->InfoList->toPlainText();
            preview->grab().save(QString::fromStdString(ScreenshotDir + "/preview-" + (c.resident ? "resident" : "clusters") + ".png"));
            preview->Button1->click();
        });
        window.form->Button2->click();
        EXPECT_EQ(caption, "Preview");
        EXPECT_TRUE(label.endsWith(c.name));
        EXPECT_TRUE(text.startsWith('\n')) << "the text starts on the second line";
        if (!c.resident) {
            EXPECT_EQ(text.size(), 1 + 2 * 4096) << "two clusters";
        }
    }
}

TEST(RecoveryWindow, PreviewWarnsWhenTheFileCannotBeShown)
{
    ScannedWindow window;
    window.Select({});
    const std::u16string folder = window.form->State().CurrentFolder;
    window.form->State().Scan.Results.Write(folder, u"ghost.txt", "99999999#5#");
    window.form->State().Scan.Results.Write(folder, u"nothing.txt", "0#5#");
    window.form->DList->setCurrentItem(nullptr);
    window.Select({});
    for (const QString name : {"ghost.txt", "nothing.txt"}) {
        window.form->FList->setCurrentItem(window.form->FList->topLevelItem(window.Row(name)));
        QString text;
        test::AnswerNextModal([&](QWidget* box) {
            text = qobject_cast<InformationBox*>(box)->InfoLabel->text();
            qobject_cast<InformationBox*>(box)->Button1->click();
        });
        window.form->Button2->click();
        EXPECT_EQ(text, "Viewing impossible!") << name.toStdString();
    }
}

} // namespace
} // namespace velmora
