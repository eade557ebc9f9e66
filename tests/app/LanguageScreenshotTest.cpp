// The window's main states in each of the five languages: a picture of each for a person
// to look at (build/screenshots), and no text of any of them cut or elided.

#include "OpenedUrls.h"
#include "ScannedWindow.h"
#include "Screenshot.h"
#include "TextFit.h"
#include "language/Language.h"
#include "platform/qt/Settings.h"
#include "ui/AboutBox.h"
#include "ui/FolderDialog.h"
#include "ui/InformationBox.h"
#include "ui/PreviewWindow.h"
#include "ui/QtTranslations.h"
#include "ui/RestoreResultBox.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// The window's size on its first start.
constexpr QSize StartingSize(784, 561);

// Every text of `window` fits; a failure names the language, the widget and the text.
void ExpectNoClippedText(const QWidget& window, const QString& language)
{
    for (const test::ClippedText& clipped : test::ClippedTexts(window))
        ADD_FAILURE() << language.toStdString() << ": " << clipped.Widget.toStdString() << " \""
                      << clipped.Text.toStdString() << "\" needs " << clipped.Needed.width() << "x"
                      << clipped.Needed.height() << " and has " << clipped.Room.width() << "x" << clipped.Room.height();
}

// Pictures and checks of one box while it is shown, then the box is closed.
template <typename Box>
struct ShownBox {
    bool shown = false;
    test::ModalAnswer<Box> answer;

    ShownBox(const QString& picture, const QString& language)
        : answer([this, picture, language](Box& box) {
              shown = true;
              test::SaveScreenshot(box, picture + '-' + language);
              ExpectNoClippedText(box, language);
              box.accept();
          })
    {
    }
};

class LanguageScreenshots : public ::testing::TestWithParam<int> {
protected:
    // The next window starts in English again, as every other test expects.
    void TearDown() override
    {
        WriteLanguage(0);
        UseQtTranslations(0);
    }

    QString Language() const { return QString::fromLatin1(LanguageFor(GetParam()).MenuCaption); }
};

TEST_P(LanguageScreenshots, MainStatesShowEveryTextWhole)
{
    const QString language = Language();
    test::ScannedWindow window;
    window.form->LanguageChosen(GetParam());
    window.form->resize(StartingSize);
    // The new captions are laid out by the event loop, as they are before a user clicks again:
    // a layout may post the next one's request, so the loop runs until they are all done.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    window.Click("findButton");
    window.Select({});
    ASSERT_GT(window.FileCount(), 0);
    test::SaveScreenshot(*window.form, "MainWindow-" + language);
    ExpectNoClippedText(*window.form, language);

    // A search shows the folder column too.
    window.Control<QLineEdit>("searchField")->setText("*.txt");
    ExpectNoClippedText(*window.form, language);
    window.Control<QLineEdit>("searchField")->clear();

    window.SetCurrent(window.Row("small-note.txt"));
    {
        ShownBox<PreviewWindow> preview("Preview", language);
        window.Click("previewButton");
        EXPECT_TRUE(preview.shown);
    }
    {
        test::OpenedUrls opened;
        window.form->SetUrlOpener(opened.Opener());
        ShownBox<AboutBox> about("AboutBox", language);
        window.Click("aboutButton");
        EXPECT_TRUE(about.shown);
    }
    {
        for (const char* name : {"small-note.txt", "large-report.txt", "sparse.bin"})
            if (window.Column(FileListModel::NameColumn).contains(name)) window.SetChecked(window.Row(name), true);
        FolderDialog::SetNextAnswer(window.out.path());
        ShownBox<RestoreResultBox> result("RestoreResultBox", language);
        window.Click("restoreButton");
        EXPECT_TRUE(result.shown);
    }

    test::MainWindowDriver missing("/nonexistent/volume.img");
    missing.form->LanguageChosen(GetParam());
    ShownBox<InformationBox> error("ErrorBox", language);
    InformationBox::ShowNext();
    missing.Click("findButton");
    EXPECT_TRUE(error.shown);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageScreenshots, ::testing::Range(0, LanguageCount),
                         [](const auto& info) { return std::string(LanguageFor(info.param).MenuCaption); });

} // namespace
} // namespace velmora
