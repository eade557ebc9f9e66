/*
 * Checks the About box from the outside, through child widgets found by their object names: their
 * places, texts, colours and links, and the ways to close the box. Each box is built from a
 * language file and a language index, and a default LanguageFile gives the English texts. Tests
 * that click links or close the box pass it an opener from OpenedUrls, which records the addresses
 * for comparison. That recorder is declared before the box, so it outlives it.
 */
#include "ui/AboutBox.h"
#include "ui/AuricStyle.h"

#include "language/LanguageFile.h"
#include "ui/LinkLabel.h"

#include "DialogDriver.h"
#include "LayoutChecks.h"
#include "OpenedUrls.h"

#include <QApplication>
#include <QLabel>
#include <QToolTip>
#include <QPushButton>
#include <QUrlQuery>

namespace velmora {
namespace {

using namespace std::string_view_literals;

using test::ClickButton;
using test::Find;
using test::OpenedUrls;

// Shorthand for the lookups below; the names are the object names the box gives its labels, so
// renaming one there breaks these tests.
QLabel* Label(const AboutBox& box, const char* name) { return Find<QLabel>(box, name); }

// The links' tooltips read as every Auric tooltip does, dark on light, not in the link's blue.
TEST(AboutBoxTest, LinkTooltipsAreReadable)
{
    // The style sheet belongs to the application and there is no fixture here to remove it, so the
    // last line of this test does that for the tests after it.
    ApplyAuricStyle(*qApp);
    AboutBox box(LanguageFile(), 0);
    box.show();
    for (const char* name : {"homePageLink", "supportLink"}) {
        SCOPED_TRACE(name);
        QLabel* link = Label(box, name);
        EXPECT_EQ(link->palette().color(link->foregroundRole()), QColor(Qt::blue)) << "the link itself stays blue";
        // Passing the link as the tip's widget lets the link's own styling reach the tip, which is
        // how its blue could spill into the tooltip.
        QToolTip::showText(link->mapToGlobal(QPoint(2, 2)), link->toolTip(), link);
        QWidget* tip = nullptr;
        // Qt shows a tooltip as a separate top-level window, not as a child of the box, so it is
        // found by the object name Qt gives it. The visibility test skips a tip that is no longer
        // shown.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "qtooltip_label" && widget->isVisible()) tip = widget;
        ASSERT_NE(tip, nullptr);
        // Style sheet colours reach the palette only once the widget is polished.
        tip->ensurePolished();
        EXPECT_EQ(tip->palette().color(tip->foregroundRole()), QColor("#3b2f1c"));
        EXPECT_EQ(tip->palette().color(tip->backgroundRole()), QColor("#fff8e1"));
        QToolTip::hideText();
    }
    qApp->setStyleSheet(QString());
}

TEST(AboutBoxTest, ControlsSitWhereTheyBelong)
{
    AboutBox box(LanguageFile(), 0);
    test::ExpectFixedBox(box, "AboutBox", "About", {334, 221});
    test::ExpectControlsAt(box, {{"logoImage", {32, 8, 32, 32}, ""},
                                 {"titleLabel", {95, 14, 190, 25}, "Velmora v2.2"},
                                 {"creditsLabel", {24, 88, 290, 17}, ""},
                                 {"okButton", {132, 184, 75, 25}, "OK"}});
    // The labels before the links end at 122; a text wider than the layout's grows leftwards.
    const struct {
        QLabel* label;
        QString text;
        QRect geometry;
    } growing[] = {{Label(box, "homePageLabel"), "Homepage:", {54, 124, 68, 17}},
                   {Label(box, "supportLabel"), "Support:", {72, 150, 50, 17}}};
    // Fonts differ between machines, so the expected width is the larger of the layout's width and
    // the text's own. QRect::right() is x + width - 1, hence the + 1: 54 + 68 and 72 + 50 both
    // give 122. A "Homepage:" 80 pixels wide would then have to start at 122 - 80 = 42.
    for (const auto& c : growing) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.label->text(), c.text);
        // The text's whole extent: its rounded advance may fall a pixel short.
        const int width = std::max(c.geometry.width(), c.label->fontMetrics().size(Qt::TextSingleLine, c.text).width());
        EXPECT_EQ(c.label->geometry(), QRect(c.geometry.right() + 1 - width, c.geometry.y(), width, c.geometry.height()));
    }
    EXPECT_FALSE(Label(box, "logoImage")->pixmap().isNull());
    QLabel* copyright = Label(box, "copyrightLabel");
    QLabel* homePage = Label(box, "homePageLink");
    QLabel* support = Label(box, "supportLink");
    EXPECT_TRUE(copyright->text().contains("Corvantis"));
    // Only the top left corners are fixed for these three, as their widths are not part of what is
    // checked.
    EXPECT_EQ(copyright->geometry().topLeft(), QPoint(40, 56));
    EXPECT_EQ(homePage->geometry().topLeft(), QPoint(136, 124));
    EXPECT_EQ(support->geometry().topLeft(), QPoint(128, 150));
    EXPECT_EQ(homePage->text(), "www.corvantis.example");
    EXPECT_EQ(support->text(), "support@corvantis.example");
    for (QLabel* link : {homePage, support}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(homePage->toolTip(), "Visit to homepage");
    EXPECT_EQ(support->toolTip(), "Send letter to support");
}

// The credit line is fixed English and belongs to French and Italian only.
TEST(AboutBoxTest, CreditLineByLanguageIndex)
{
    // Indexes 7 and -1 name no language with a credit; they must give an empty line rather than
    // fail.
    const struct {
        int index;
        QString credit;
    } cases[] = {
        {0, ""},
        {1, "French translation by Camille Marchetti"},
        {2, ""},
        {3, "Italian translation by Giulia Ferraro"},
        {4, ""},
        {7, ""},
        {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        AboutBox box(LanguageFile(), c.index);
        EXPECT_EQ(Label(box, "creditsLabel")->text(), c.credit);
        EXPECT_EQ(Label(box, "creditsLabel")->alignment(), Qt::AlignCenter);
    }
}

// The localized labels grow to the left: their right edge stays beside the links.
TEST(AboutBoxTest, TextsComeFromTheLanguage)
{
    // The file is UTF-8 written as hex escapes. The literal is split after \x99 and \x89 because
    // the "a" and "c" that follow are hex digits and would be taken into the escape. The window
    // title comes from the [Velmora] section, the other texts from [About].
    const LanguageFileLoad language = LanguageFile::Parse(
        "[Velmora]\nAbout=\xC3\x80 propos\n[About]\nHomepage=Page d\xE2\x80\x99" "accueil du site\xC2\xA0:\n"
        "Support=Aide\nVisitToHomepage=Visiter le site\nSendLetter=\xC3\x89" "crire au support\n"sv);
    ASSERT_TRUE(language.Usable());
    AboutBox box(language.File, 1);
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("À propos"));
    QLabel* homePage = Label(box, "homePageLabel");
    QLabel* support = Label(box, "supportLabel");
    EXPECT_EQ(homePage->text(), QString::fromUtf8("Page d’accueil du site\u00A0:"));
    EXPECT_EQ(support->text(), "Aide");
    EXPECT_EQ(Label(box, "homePageLink")->toolTip(), "Visiter le site");
    EXPECT_EQ(Label(box, "supportLink")->toolTip(), QString::fromUtf8("Écrire au support"));

    // The first check proves that the French text really outgrew the layout's 68 pixels; without
    // it the fixed right edge at 122 would show nothing about growing.
    EXPECT_GT(homePage->width(), 68);
    EXPECT_EQ(homePage->geometry().right() + 1, 122);
    EXPECT_GE(homePage->width(), homePage->fontMetrics().horizontalAdvance(homePage->text()));
    EXPECT_EQ(support->geometry(), QRect(72, 150, 50, 17)) << "a short text keeps the label's size";
    for (QLabel* label : {homePage, support})
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST(AboutBoxTest, LinksOpenTheHomePageAndASupportMail)
{
    OpenedUrls opened;
    AboutBox box(LanguageFile(), 0, nullptr, opened.Opener());
    box.show();
    // Mouse clicks are sent to a window that is on the screen, so the test waits for the box to be
    // exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    QTest::mouseClick(Label(box, "homePageLink"), Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl("https://www.corvantis.example/velmora/"));

    QTest::mouseClick(Label(box, "supportLink"), Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 2);
    const QUrl mail = opened.urls[1];
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "support@corvantis.example");
    // The subject is compared fully decoded, so it doesn't matter how its space is encoded in the
    // address.
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Velmora support");

    // Neither the labels before the links nor the rest of the box open anything.
    QTest::mouseClick(Label(box, "homePageLabel"), Qt::LeftButton);
    QTest::mouseClick(Label(box, "creditsLabel"), Qt::LeftButton);
    // The count is still the 2 from the clicks on the links, so the last two clicks added nothing.
    EXPECT_EQ(opened.urls.size(), 2);
    EXPECT_TRUE(box.isVisible()) << "a link leaves the box open";
}

TEST(AboutBoxTest, ClosesByOkEscapeOrTheCloseBox)
{
    // Each way is a lambda without captures, which converts to a plain function pointer. Enter
    // goes to whichever widget has the focus, so that case also depends on the box giving the
    // focus to a control that closes it.
    const struct {
        const char* how;
        void (*close)(AboutBox&);
    } ways[] = {
        {"OK", [](AboutBox& box) { ClickButton(Find<QPushButton>(box, "okButton")); }},
        {"Enter", [](AboutBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); }},
        {"Escape", [](AboutBox& box) { test::PressEscape(box); }},
        {"close box", [](AboutBox& box) { test::ClickCloseBox(box); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        OpenedUrls opened;
        AboutBox box(LanguageFile(), 0, nullptr, opened.Opener());
        // exec() doesn't return until the box closes, so the answer has to be in place before the
        // call. Answered() then shows that the box was closed by the way under test.
        test::ModalAnswer<AboutBox> answer(way.close);
        box.exec();
        EXPECT_TRUE(answer.Answered());
        EXPECT_FALSE(box.isVisible());
        EXPECT_TRUE(opened.urls.isEmpty());
    }
}

} // namespace
} // namespace velmora
