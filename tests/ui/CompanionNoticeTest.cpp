#include "ui/CompanionNotice.h"

#include "platform/qt/Settings.h"
#include "language/LanguageFile.h"
#include "ui/LinkLabel.h"

#include "DialogDriver.h"
#include "TemporarySettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace velmora {
namespace {

using namespace std::string_view_literals;

struct OpenedUrls {
    QList<QUrl> urls;
    UrlOpener Opener()
    {
        return [this](const QUrl& url) { urls.append(url); };
    }
};

TEST(CompanionNoticeTest, ControlsSitWhereTheyBelong)
{
    CompanionNotice notice{LanguageFile()};
    EXPECT_EQ(notice.objectName(), "CompanionNotice");
    EXPECT_EQ(notice.windowTitle(), "Information");
    EXPECT_EQ(notice.size(), QSize(294, 197));
    EXPECT_EQ(notice.minimumSize(), notice.maximumSize()) << "the notice must not be resizable";
    EXPECT_FALSE(notice.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"InfoLabel1", {16, 24, 260, 51}},
        {"InfoLabel2", {16, 90, 260, 20}},
        {"Button1", {108, 128, 75, 25}},
        {"CheckBox1", {16, 168, 265, 17}},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        auto* widget = notice.findChild<QWidget*>(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), control.geometry);
    }
    EXPECT_TRUE(notice.InfoLabel1->text().contains("Durnwick"));
    EXPECT_TRUE(notice.InfoLabel1->wordWrap());
    EXPECT_EQ(notice.InfoLabel1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(notice.InfoLabel2->text(), "Download Durnwick now!");
    EXPECT_EQ(notice.InfoLabel2->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(notice.InfoLabel2->font().underline());
    EXPECT_EQ(notice.Button1->text(), "OK");
    EXPECT_EQ(notice.CheckBox1->text(), "Don't show this window again");
    EXPECT_FALSE(notice.CheckBox1->isChecked());
}

TEST(CompanionNoticeTest, TextsComeFromTheLanguage)
{
    const LanguageFileLoad language = LanguageFile::Parse(
        "[Products]\nDurnwick1=Durnwick rettet ganze Laufwerke.\nDurnwick2=Durnwick jetzt herunterladen!\n"
        "NotShowAds=Nicht mehr anzeigen\n[Velmora]\nAbout=\xC3\x9C" "ber\n"sv);
    CompanionNotice notice{language.File};
    EXPECT_EQ(notice.InfoLabel1->text(), "Durnwick rettet ganze Laufwerke.");
    EXPECT_EQ(notice.InfoLabel2->text(), "Durnwick jetzt herunterladen!");
    EXPECT_EQ(notice.CheckBox1->text(), "Nicht mehr anzeigen");
    EXPECT_EQ(notice.windowTitle(), "Information") << "the caption is never localized";
    EXPECT_EQ(notice.Button1->text(), "OK");
}

// The English file and the program without any file say the same.
TEST(CompanionNoticeTest, EnglishFileMatchesTheBuiltInTexts)
{
    const LanguageFileLoad english = LanguageFile::Load(std::string(VELMORA_BIN_DIR) + "/Languages/English.lng");
    ASSERT_EQ(english.Status, LanguageLoadStatus::Loaded) << english.Error;
    CompanionNotice builtIn{LanguageFile()};
    CompanionNotice fromFile{english.File};
    EXPECT_EQ(fromFile.InfoLabel1->text(), builtIn.InfoLabel1->text());
    EXPECT_EQ(fromFile.InfoLabel2->text(), builtIn.InfoLabel2->text());
    EXPECT_EQ(fromFile.CheckBox1->text(), builtIn.CheckBox1->text());
}

// Every way of closing, with the box checked and unchecked: only a checked box writes,
// and it writes "False" whichever way the notice goes.
TEST(CompanionNoticeTest, CheckedBoxStoresFalseHoweverTheNoticeCloses)
{
    const struct {
        const char* how;
        void (*close)(CompanionNotice&);
    } ways[] = {
        {"OK", [](CompanionNotice& notice) { ClickButton(notice.Button1); }},
        {"Escape", [](CompanionNotice& notice) { PressEscape(notice); }},
        {"close box", [](CompanionNotice& notice) { ClickCloseBox(notice); }},
    };
    for (const auto& way : ways) {
        for (bool checked : {true, false}) {
            SCOPED_TRACE(std::string(way.how) + (checked ? ", checked" : ", unchecked"));
            TemporarySettings temporary;
            CompanionNotice notice{LanguageFile()};
            AnswerWhenShown(notice, [&] {
                if (checked) QTest::mouseClick(notice.CheckBox1, Qt::LeftButton, {}, QPoint(6, 8));
                EXPECT_EQ(notice.CheckBox1->isChecked(), checked);
                way.close(notice);
            });
            notice.exec();
            EXPECT_FALSE(notice.isVisible());
            EXPECT_EQ(ReadRegString("Durnwick"), checked ? "False" : "");
            EXPECT_EQ(CompanionNoticeSuppressed(), checked);
        }
    }
}

// Unchecked never takes an earlier "False" back, nor overwrites another value.
TEST(CompanionNoticeTest, UncheckedLeavesTheSettingAlone)
{
    for (const QByteArray& stored : {QByteArray("Durnwick=False"), QByteArray("Durnwick=maybe")}) {
        SCOPED_TRACE(stored.toStdString());
        TemporarySettings temporary;
        temporary.WriteFile("[General]\n" + stored + "\n");
        const QString before = ReadRegString("Durnwick");
        CompanionNotice notice{LanguageFile()};
        AnswerWhenShown(notice, [&] { PressEscape(notice); });
        notice.exec();
        EXPECT_EQ(ReadRegString("Durnwick"), before);
    }
}

TEST(CompanionNoticeTest, LinkOpensTheDownloadAndStaysOpen)
{
    TemporarySettings temporary;
    OpenedUrls opened;
    CompanionNotice notice(LanguageFile(), nullptr, opened.Opener());
    AnswerWhenShown(notice, [&] {
        QTest::mouseClick(notice.InfoLabel2, Qt::LeftButton);
        EXPECT_TRUE(notice.isVisible());
        QTest::mouseClick(notice.InfoLabel1, Qt::LeftButton);
        ClickButton(notice.Button1);
    });
    notice.exec();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl("https://www.corvantis.example/download/durnwick/"));
}

// The end of an empty scan: the notice shows unless the setting reads exactly "False".
TEST(CompanionNoticeTest, ShowCompanionNoticeFollowsTheSetting)
{
    const struct {
        QByteArray stored; // empty: no value
        bool shown;
    } cases[] = {
        {"", true},
        {"Durnwick=False", false},
        {"Durnwick=\"  False \"", false},
        {"Durnwick=false", true},
        {"Durnwick=FALSE", true},
        {"Durnwick=0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        TemporarySettings temporary;
        if (!c.stored.isEmpty()) temporary.WriteFile("[General]\n" + c.stored + "\n");
        bool appeared = false;
        // The notice is made inside the call, so answer whichever dialog becomes active.
        QTimer::singleShot(0, [&] {
            auto* notice = qobject_cast<CompanionNotice*>(QApplication::activeModalWidget());
            if (!notice) return;
            appeared = true;
            PressEscape(*notice);
        });
        EXPECT_EQ(ShowCompanionNotice(LanguageFile(), nullptr), c.shown);
        QApplication::processEvents();
        EXPECT_EQ(appeared, c.shown);
    }
}

} // namespace
} // namespace velmora
