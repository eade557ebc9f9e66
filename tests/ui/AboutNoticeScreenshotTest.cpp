// Pictures of the About box and the companion-product notice in every language, and of the
// buttons whose captions change with the language, for a person to look at.

#include "ui/AuricStyle.h"
#include "language/Language.h"
#include "language/LanguageFile.h"
#include "ui/LanguageFonts.h"
#include "ui/AboutBox.h"
#include "ui/CompanionNotice.h"
#include "ui/FixedBox.h"
#include "ui/LanguageText.h"
#include "ui/UiFont.h"

#include "Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::SaveScreenshot;

// Loads the language file that lies beside the built program. A failed load is reported but
// doesn't stop the caller, since a fatal assertion can't be used in a function that returns a
// value.
LanguageFile ShippedLanguage(int index)
{
    LanguageFileLoad load = LanguageFile::Load(std::string(VELMORA_BIN_DIR) + "/Languages/" +
                                               std::string(LanguageFor(index).FileName));
    EXPECT_EQ(load.Status, LanguageLoadStatus::Loaded) << load.Error;
    // A member of a local variable is not moved by itself on return, so without std::move the file
    // would be copied.
    return std::move(load.File);
}

class AboutNoticeScreenshotTest : public ::testing::Test {
protected:
    // The look is set for the whole application and would carry over into later tests if TearDown
    // didn't clear it.
    void SetUp() override { ApplyAuricStyle(*qApp); }
    void TearDown() override { qApp->setStyleSheet(QString()); }
};

TEST_F(AboutNoticeScreenshotTest, AboutBoxAndNoticeInEveryLanguage)
{
    for (int index = 0; index < LanguageCount; ++index) {
        const LanguageFile language = ShippedLanguage(index);
        // The caption's length is passed along because data() alone doesn't promise a closing NUL.
        // The caption becomes part of the picture's name, so two languages with one caption would
        // share a name.
        const QString name = QString::fromUtf8(LanguageFor(index).MenuCaption.data(),
                                               static_cast<qsizetype>(LanguageFor(index).MenuCaption.size()));
        AboutBox about(language, index);
        SaveScreenshot(about, "AboutBox-" + name);
        CompanionNotice notice(language);
        SaveScreenshot(notice, "CompanionNotice-" + name);
    }
}

// One row per language: Find, Preview, Restore, About, Language, Close, Yes, No, each
// 75 x 25 at the font the window gives it.
TEST_F(AboutNoticeScreenshotTest, LanguageButtons)
{
    QWidget sheet;
    // A cell is a 75 x 25 button plus a gap of 8, so 83 across and 33 down, with another 8 at the
    // left and top. Eight buttons need 8 + 8 * 83 = 672 pixels; the last one ends at 664.
    sheet.setFixedSize(8 + 8 * 83, 8 + LanguageCount * 33);
    PaintWhite(sheet);
    for (int index = 0; index < LanguageCount; ++index) {
        const LanguageFile language = ShippedLanguage(index);
        const LanguageButtonFonts fonts = ButtonFonts(index);
        const auto text = [&](std::u16string_view key, std::u16string_view english) {
            // The English text passed here is the fallback for a key the language file doesn't
            // have.
            return Text(language, LanguageText{u"Velmora", key, english});
        };
        const std::pair<QString, QFont> buttons[] = {
            {text(u"Find", u"Find"), UiFont(13)},        {text(u"Preview", u"Preview"), fonts.Preview},
            {text(u"Restore", u"Restore"), fonts.Restore}, {text(u"About", u"About"), fonts.About},
            {text(u"Language", u"Language"), UiFont(13)}, {text(u"Close", u"Close"), UiFont(13)},
            {text(u"Yes", u"Yes"), UiFont(13)},           {text(u"No", u"No"), UiFont(13)},
        };
        int x = 8;
        for (const auto& [caption, font] : buttons) {
            // The sheet owns its buttons and deletes them when it goes out of scope.
            auto* button = new QPushButton(caption, &sheet);
            button->setFont(font);
            button->setGeometry(x, 8 + index * 33, 75, 25);
            x += 83;
        }
    }
    SaveScreenshot(sheet, "LanguageButtons");
}

} // namespace
} // namespace velmora
