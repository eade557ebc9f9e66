// No text of any language overflows the control that shows it, at the control sizes and
// fonts of the windows' layout, in the program's own look. Measured with the font the
// program really gets on this machine.

#include "ui/AuricStyle.h"
#include "language/HintRotation.h"
#include "language/Language.h"
#include "language/LanguageFile.h"
#include "language/MessageTexts.h"
#include "ui/LanguageFonts.h"
#include "ui/LinkLabel.h"
#include "ui/AboutBox.h"
#include "ui/CompanionNotice.h"
#include "ui/LanguageText.h"
#include "ui/UiFont.h"

#include "DialogDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Find;

// Below the valid indexes, so it can't be mistaken for a language.
constexpr int NoFile = -1; // the built-in English texts, with no language file at all

// The sizes of the windows' layout, in pixels.
constexpr QSize ButtonSize(75, 25);
constexpr int SizeColumnWidth = 80, CreatedColumnWidth = 120;
// The "File" column at the window's smallest size: the list is 744 - 220 - 94 wide, less
// the other two columns and 24.
constexpr int NarrowestFileColumn = 744 - 220 - 94 - (SizeColumnWidth + CreatedColumnWidth + 24);
constexpr int NarrowestFileList = 744 - 220 - 94;
constexpr QSize HintLabelSize(540, 35), HintLinkSize(217, 35);
constexpr QSize MessageLabelSize(260, 68);  // the information and confirmation boxes
constexpr int StatusCountsWidth = 400;
constexpr int AboutBoxWidth = 334, BoxMargin = 8;

// Turns a caption into the UTF-8 std::string that the failure traces need.
std::string Printable(const QString& text)
{
    return text.toStdString();
}

// Runs each test once per language index and once with NoFile. The static helpers measure a text
// against a given room, so a test only has to read its captions and name the control they belong
// to.
class CaptionFitTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ApplyAuricStyle(*qApp);
        // Leaves the language file as it was constructed, so that Read falls back to the English
        // text passed to it.
        if (GetParam() == NoFile) return;
        const std::string path =
            std::string(VELMORA_BIN_DIR) + "/Languages/" + std::string(LanguageFor(GetParam()).FileName);
        LanguageFileLoad load = LanguageFile::Load(path);
        // A fatal failure here skips the test body, which would otherwise measure English texts
        // under another language's name.
        ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded) << load.Error;
        language = std::move(load.File);
    }
    void TearDown() override { qApp->setStyleSheet(QString()); }

    // The built-in texts use the fonts and the About box of index 0, because NoFile is -1 and no
    // index of a language.
    int Index() const { return GetParam() == NoFile ? 0 : GetParam(); }

    QString Read(std::u16string_view section, std::u16string_view key, std::u16string_view english) const
    {
        return Text(language, LanguageText{section, key, english});
    }

    // The room the style leaves for a fixed-size button's text, focused or not.
    static QRect TextRoom(const QString& text, const QFont& font)
    {
        // The parent is declared before the button, so the button is destroyed first and the
        // parent doesn't try to delete an object on the stack.
        QWidget parent;
        QPushButton button(text, &parent);
        button.setFont(font);
        button.setGeometry(QRect(QPoint(8, 8), ButtonSize));
        // The button is never shown, so it has to be polished by hand before the style sheet
        // counts in the measurement.
        button.ensurePolished();
        // Starts from the whole button and is cut down to what both states allow. If one state
        // left 69 pixels across and the other 67, at most 67 would count.
        QRect room = QRect(QPoint(0, 0), ButtonSize);
        for (bool focused : {false, true}) {
            QStyleOptionButton option;
            option.initFrom(&button);
            option.text = text;
            if (focused) option.state |= QStyle::State_HasFocus;
            room &= button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        }
        return room;
    }

    static void ExpectFitsButton(const char* control, const QString& text, const QFont& font)
    {
        SCOPED_TRACE(std::string(control) + " \"" + Printable(text) + "\" at " + std::to_string(font.pixelSize()) + " px");
        // Both the width and the height must fit, as a font can be too tall for 25 pixels even
        // where the caption is short.
        const QRect room = TextRoom(text, font);
        const QFontMetrics metrics(font);
        // The "&" of a mnemonic is drawn as the underline of its letter, not as itself.
        EXPECT_LE(metrics.size(Qt::TextShowMnemonic, text).width(), room.width());
        EXPECT_LE(metrics.height(), room.height());
    }

    static void ExpectWrapsInside(const char* control, const QString& text, const QFont& font, QSize size)
    {
        SCOPED_TRACE(std::string(control) + " \"" + Printable(text) + "\"");
        // The height of 10000 gives the text all the lines it wants, so the result is the height
        // really needed. The width is checked as well, since word wrap can't break a single word
        // that is wider than the label.
        const QRect needed =
            QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), QSize(size.width(), 10000)), Qt::TextWordWrap, text);
        EXPECT_LE(needed.width(), size.width());
        EXPECT_LE(needed.height(), size.height());
    }

    static void ExpectOneLineInside(const char* control, const QString& text, const QFont& font, QSize size)
    {
        SCOPED_TRACE(std::string(control) + " \"" + Printable(text) + "\"");
        const QFontMetrics metrics(font);
        // Compares the advance of the whole text, with no wrapping and no mnemonic, so an "&"
        // counts as a drawn character here.
        EXPECT_LE(metrics.horizontalAdvance(text), size.width());
        EXPECT_LE(metrics.height(), size.height());
    }

    LanguageFile language;
};

TEST_P(CaptionFitTest, MainWindowButtons)
{
    const QFont window = UiFont(13);
    const LanguageButtonFonts fonts = ButtonFonts(Index());
    // Stop is measured on the Find and the Restore button, in the font of each; the two fonts can
    // differ, so fitting on one says nothing about the other.
    const QString stop = Read(u"Velmora", u"Stop", u"Stop");
    ExpectFitsButton("findButton", Read(u"Velmora", u"Find", u"Find"), window);
    ExpectFitsButton("findButton", stop, window);
    ExpectFitsButton("previewButton", Read(u"Velmora", u"Preview", u"Preview"), fonts.Preview);
    ExpectFitsButton("restoreButton", Read(u"Velmora", u"Restore", u"Restore"), fonts.Restore);
    ExpectFitsButton("restoreButton", stop, fonts.Restore);
    ExpectFitsButton("aboutButton", Read(u"Velmora", u"About", u"About"), fonts.About);
    ExpectFitsButton("closeButton", Read(u"Velmora", u"Close", u"Close"), window);
    ExpectFitsButton("languageButton", Read(u"Velmora", u"Language", u"Language"), window);
}

TEST_P(CaptionFitTest, ConfirmationBoxButtons)
{
    ExpectFitsButton("Yes", Read(u"Velmora", u"Yes", u"Yes"), UiFont(13));
    ExpectFitsButton("No", Read(u"Velmora", u"No", u"No"), UiFont(13));
}

TEST_P(CaptionFitTest, FileListColumnTitlesAndPopup)
{
    QTreeWidget list;
    list.setFont(UiFont(13));
    list.setHeaderLabels({Read(u"Velmora", u"File", u"File"), Read(u"Velmora", u"Size", u"Size"),
                          Read(u"Velmora", u"Created", u"Created"), Read(u"Velmora", u"Modified", u"Modified")});
    // Neither the list nor its header is ever shown, so both are polished by hand to get the
    // style's fonts and padding.
    list.ensurePolished();
    list.header()->ensurePolished();
    // In the order of the header labels above; the last two columns share one width.
    const int widths[] = {NarrowestFileColumn, SizeColumnWidth, CreatedColumnWidth, CreatedColumnWidth};
    QHeaderView* header = list.header();
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column) {
        const QString title = list.headerItem()->text(column);
        SCOPED_TRACE(Printable(title));
        // The room the style leaves for the title in a section of that width.
        QStyleOptionHeader option;
        option.initFrom(header);
        // Only the width is the layout's; the height is what the header itself asks for, and
        // titles are checked for width alone.
        option.rect = QRect(0, 0, widths[column], header->sizeHint().height());
        option.section = column;
        option.text = title;
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title), room.width());
        // Guards the check before it: if the style handed back the full section, a title could
        // pass while running into the padding.
        EXPECT_LT(room.width(), widths[column]) << "the room must leave out the section's padding";
    }

    QMenu popup;
    popup.setFont(UiFont(13));
    popup.addAction(Read(u"Velmora", u"CheckOn", u"Check on"));
    popup.addAction(Read(u"Velmora", u"CheckOff", u"Check off"));
    // The size hint takes in the menu's own margins and not just the captions.
    EXPECT_LE(popup.sizeHint().width(), NarrowestFileList) << "the popup opens over the file list";
}

TEST_P(CaptionFitTest, HintLineAndStatusBar)
{
    HintRotation hints;
    // The hint that Reset gives is measured on its own, before the loop moves on with ShowNewHint.
    ExpectWrapsInside("hintLabel", QString::fromStdU16String(hints.Reset(language).Hint), UiFont(12), HintLabelSize);
    QFont link = UiFont(13);
    // The link is measured underlined, in 217 pixels of width against 540 for the hint.
    link.setUnderline(true);
    // Asks for as many new hints as there are entries, and measures each hint with its link
    // caption, since the two labels have different sizes and fonts.
    for (std::size_t i = 0; i < HintRotation::Entries().size(); ++i) {
        const HintTexts texts = hints.ShowNewHint(language);
        ExpectWrapsInside("hintLabel", QString::fromStdU16String(texts.Hint), UiFont(12), HintLabelSize);
        ExpectWrapsInside("hintLink", QString::fromStdU16String(texts.LinkCaption), link, HintLinkSize);
    }

    // A big volume's counts, a million deleted files in a hundred thousand lost folders,
    // inside the panel's sunken frame. Digits are all of one width.
    const QString counts = Read(u"Velmora", u"Result1", u"Found") + " 9999999 " +
                           Read(u"Velmora", u"Result2", u"deleted files and") + " 999999 " +
                           Read(u"Velmora", u"Result3", u"folders.");
    // The sunken frame takes 4 of the 400 pixels, which leaves 396 for the text. The counts must
    // stay on one line.
    ExpectOneLineInside("statusCountsPanel", counts, UiFont(13), {StatusCountsWidth - 4, 19});
}

TEST_P(CaptionFitTest, InformationAndConfirmationTexts)
{
    // The same 260 x 68 label shows all of these, so the longest translation of the longest
    // message decides. A message added to the boxes has to be added here to be measured.
    for (const LanguageText& message : {Messages::DriveNotFound, Messages::BootSectorUnreadable, Messages::MFTUnreadable,
                                        Messages::ViewingImpossible, Messages::CancelScan, Messages::CancelRestore})
        ExpectWrapsInside("messageLabel", Text(language, message), UiFont(13), MessageLabelSize);
    ExpectWrapsInside("messageLabel", "9999999 " + Read(u"Velmora", u"Result4", u"files restored!"), UiFont(13),
                      MessageLabelSize);
}

TEST_P(CaptionFitTest, AboutBox)
{
    AboutBox box(language, Index());
    box.ensurePolished();
    // The labels before the links grow to the left, but stay inside the box.
    for (QLabel* label : {Find<QLabel>(box, "homePageLabel"), Find<QLabel>(box, "supportLabel")}) {
        SCOPED_TRACE(Printable(label->text()));
        // The right edge of these labels is fixed, so a translation that is too long shows up as
        // an x below the margin of 8.
        EXPECT_GE(label->x(), BoxMargin);
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LE(label->fontMetrics().height(), label->height());
    }
    for (const char* name : {"titleLabel", "copyrightLabel", "creditsLabel", "homePageLink", "supportLink"}) {
        const QLabel* label = Find<QLabel>(box, name);
        SCOPED_TRACE(Printable(label->objectName() + " \"" + label->text() + "\""));
        // An empty credit line passes with a width of 0; only the indexes with a credit put that
        // label to the test.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
        EXPECT_LE(label->fontMetrics().height(), label->height());
        // The right edge may reach 334 - 8 = 326 at most. This catches a label that grew with its
        // text and so passes the width check, but runs out of the box.
        EXPECT_LE(label->geometry().right(), AboutBoxWidth - BoxMargin);
    }
}

TEST_P(CaptionFitTest, CompanionNotice)
{
    CompanionNotice notice(language);
    notice.ensurePolished();
    const QLabel* message = Find<QLabel>(notice, "messageLabel");
    const QLabel* link = Find<QLabel>(notice, "downloadLink");
    const QCheckBox* dontShowAgain = Find<QCheckBox>(notice, "dontShowAgainBox");
    // Text, font and size are taken from the notice's own controls, so a change to its layout is
    // followed here without new numbers.
    ExpectWrapsInside("messageLabel", message->text(), message->font(), message->size());
    ExpectOneLineInside("downloadLink", link->text(), link->font(), link->size());
    SCOPED_TRACE(Printable(dontShowAgain->text()));
    // The size hint includes the check mark's box and its gap, which the width of the text alone
    // would miss.
    EXPECT_LE(dontShowAgain->sizeHint().width(), dontShowAgain->width());
    EXPECT_LE(dontShowAgain->fontMetrics().height(), dontShowAgain->height());
}

// The indexes are written out, so a new language is not measured until its index is added to this
// list.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, CaptionFitTest, ::testing::Values(NoFile, 0, 1, 2, 3, 4),
                         [](const auto& info) {
                             // The menu caption becomes part of the test's name, so it must be
                             // unique and made of letters, digits or underscores. NoFile is
                             // handled first, as -1 must not be looked up as a language.
                             return info.param == NoFile ? std::string("BuiltIn")
                                                         : std::string(LanguageFor(info.param).MenuCaption);
                         });

} // namespace
} // namespace velmora
