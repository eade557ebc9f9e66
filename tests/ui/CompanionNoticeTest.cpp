/*
 * Checks the notice dialog: where its controls sit, where its texts come from, what its checkbox
 * stores and when ShowCompanionNotice brings it up. Widgets are looked up by object name, so
 * renaming one in the dialog breaks these tests. exec() blocks until the dialog closes, so a
 * ModalAnswer is set up before it and does the clicking while the dialog is on screen. Tests that
 * depend on the stored value create a TemporarySettings before the notice.
 */
#include "ui/CompanionNotice.h"

#include "platform/qt/Settings.h"
#include "language/LanguageFile.h"
#include "ui/LinkLabel.h"

#include "DialogDriver.h"
#include "LayoutChecks.h"
#include "OpenedUrls.h"
#include "TemporarySettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace velmora {
namespace {

using namespace std::string_view_literals;

using test::ClickButton;
using test::Find;
using test::OpenedUrls;

QLabel* Message(const CompanionNotice& notice) { return Find<QLabel>(notice, "messageLabel"); }
QLabel* Link(const CompanionNotice& notice) { return Find<QLabel>(notice, "downloadLink"); }
QCheckBox* DontShowAgain(const CompanionNotice& notice) { return Find<QCheckBox>(notice, "dontShowAgainBox"); }
QPushButton* Ok(const CompanionNotice& notice) { return Find<QPushButton>(notice, "okButton"); }

TEST(CompanionNoticeTest, ControlsSitWhereTheyBelong)
{
    // Braces are needed: with parentheses this line would declare a function instead of creating a
    // dialog.
    CompanionNotice notice{LanguageFile()};
    test::ExpectFixedBox(notice, "CompanionNotice", "Information", {294, 197});
    // Rectangles are x, y, width and height. The rows do not overlap: the message ends at 24 + 51
    // = 75, the link runs from 90 to 110, the button from 128 to 153 and the box from 168 to 185.
    test::ExpectControlsAt(notice, {{"messageLabel", {16, 24, 260, 51}},
                                    {"downloadLink", {16, 90, 260, 20}},
                                    {"okButton", {108, 128, 75, 25}},
                                    {"dontShowAgainBox", {16, 168, 265, 17}}});
    EXPECT_TRUE(Message(notice)->text().contains("Durnwick"));
    EXPECT_TRUE(Message(notice)->wordWrap());
    EXPECT_EQ(Message(notice)->alignment(), Qt::AlignCenter);
    EXPECT_EQ(Link(notice)->text(), "Download Durnwick now!");
    EXPECT_EQ(Link(notice)->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(Link(notice)->font().underline());
    EXPECT_EQ(Ok(notice)->text(), "OK");
    EXPECT_EQ(DontShowAgain(notice)->text(), "Don't show this window again");
    EXPECT_FALSE(DontShowAgain(notice)->isChecked());
}

TEST(CompanionNoticeTest, TextsComeFromTheLanguage)
{
    // The literal is split before "ber" because a hex escape takes in all hex digits that follow,
    // so \x9C would swallow the b and the e.
    const LanguageFileLoad language = LanguageFile::Parse(
        "[Products]\nDurnwick1=Durnwick rettet ganze Laufwerke.\nDurnwick2=Durnwick jetzt herunterladen!\n"
        "NotShowAds=Nicht mehr anzeigen\n[Velmora]\nAbout=\xC3\x9C" "ber\n"sv);
    CompanionNotice notice{language.File};
    EXPECT_EQ(Message(notice)->text(), "Durnwick rettet ganze Laufwerke.");
    EXPECT_EQ(Link(notice)->text(), "Durnwick jetzt herunterladen!");
    EXPECT_EQ(DontShowAgain(notice)->text(), "Nicht mehr anzeigen");
    EXPECT_EQ(notice.windowTitle(), "Information") << "the caption is never localized";
    EXPECT_EQ(Ok(notice)->text(), "OK");
}

// The English file and the program without any file say the same.
TEST(CompanionNoticeTest, EnglishFileMatchesTheBuiltInTexts)
{
    const LanguageFileLoad english = LanguageFile::Load(std::string(VELMORA_BIN_DIR) + "/Languages/English.lng");
    // Stops here on a failed load, since the comparisons below only mean something for a file that
    // was read.
    ASSERT_EQ(english.Status, LanguageLoadStatus::Loaded) << english.Error;
    CompanionNotice builtIn{LanguageFile()};
    CompanionNotice fromFile{english.File};
    EXPECT_EQ(Message(fromFile)->text(), Message(builtIn)->text());
    EXPECT_EQ(Link(fromFile)->text(), Link(builtIn)->text());
    EXPECT_EQ(DontShowAgain(fromFile)->text(), DontShowAgain(builtIn)->text());
}

// Every way of closing, with the box checked and unchecked: only a checked box writes,
// and it writes "False" whichever way the notice goes.
TEST(CompanionNoticeTest, CheckedBoxStoresFalseHoweverTheNoticeCloses)
{
    const struct {
        const char* how;
        void (*close)(CompanionNotice&);
    } ways[] = {
        {"OK", [](CompanionNotice& notice) { ClickButton(Ok(notice)); }},
        {"Escape", [](CompanionNotice& notice) { test::PressEscape(notice); }},
        {"close box", [](CompanionNotice& notice) { test::ClickCloseBox(notice); }},
    };
    for (const auto& way : ways) {
        for (bool checked : {true, false}) {
            SCOPED_TRACE(std::string(way.how) + (checked ? ", checked" : ", unchecked"));
            // New settings for each pass: the checked pass runs first, and its "False" would
            // otherwise still be there for the unchecked pass, which expects an empty string.
            TemporarySettings temporary;
            CompanionNotice notice{LanguageFile()};
            test::ModalAnswer<CompanionNotice> answer([&](CompanionNotice& shown) {
                // Clicks near the left end, on the indicator. Without a position mouseClick uses
                // the centre, about x 132 of 265, which can lie beyond the end of the label text.
                if (checked) QTest::mouseClick(DontShowAgain(shown), Qt::LeftButton, {}, QPoint(6, 8));
                // Checked before closing, so a missed click fails here and not as a puzzling
                // stored value.
                EXPECT_EQ(DontShowAgain(shown)->isChecked(), checked);
                way.close(shown);
            });
            notice.exec();
            EXPECT_TRUE(answer.Answered());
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
        // Read back and not spelled out, so the comparison does not depend on how the stored text
        // is parsed.
        const QString before = ReadRegString("Durnwick");
        CompanionNotice notice{LanguageFile()};
        test::ModalAnswer<CompanionNotice> answer([](CompanionNotice& shown) { test::PressEscape(shown); });
        notice.exec();
        EXPECT_EQ(ReadRegString("Durnwick"), before);
    }
}

TEST(CompanionNoticeTest, LinkOpensTheDownloadAndStaysOpen)
{
    TemporarySettings temporary;
    OpenedUrls opened;
    CompanionNotice notice(LanguageFile(), nullptr, opened.Opener());
    test::ModalAnswer<CompanionNotice> answer([](CompanionNotice& shown) {
        QTest::mouseClick(Link(shown), Qt::LeftButton);
        EXPECT_TRUE(shown.isVisible());
        // A click on the plain message must open nothing, so the count below stays at 1.
        QTest::mouseClick(Message(shown), Qt::LeftButton);
        ClickButton(Ok(shown));
    });
    notice.exec();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl("https://www.corvantis.example/download/durnwick/"));
}

// The end of an empty scan: the notice shows unless the setting reads exactly "False".
TEST(CompanionNoticeTest, ShowCompanionNoticeFollowsTheSetting)
{
    // The blanks inside the quotes do not matter, but the case of the letters does: "  False "
    // suppresses the notice, while "false" and "FALSE" still show it. "0" is not taken as a no
    // either.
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
        test::ModalAnswer<CompanionNotice> answer([](CompanionNotice& shown) { test::PressEscape(shown); });
        EXPECT_EQ(ShowCompanionNotice(LanguageFile(), nullptr), c.shown);
        // The return value and what happened on screen must agree: when suppressed, the waiting
        // answer is never used.
        EXPECT_EQ(answer.Answered(), c.shown);
    }
}

} // namespace
} // namespace velmora
