#include "ui/AboutBox.h"

#include "language/LanguageFile.h"
#include "ui/LinkLabel.h"

#include "DialogDriver.h"

#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>

namespace velmora {
namespace {

using namespace std::string_view_literals;

// Records the addresses a window hands to the desktop instead of opening them.
struct OpenedUrls {
    QList<QUrl> urls;
    UrlOpener Opener()
    {
        return [this](const QUrl& url) { urls.append(url); };
    }
};

TEST(AboutBoxTest, ControlsSitWhereTheyBelong)
{
    AboutBox box(LanguageFile(), 0);
    EXPECT_EQ(box.objectName(), "AboutBox");
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.size(), QSize(334, 221));
    EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "the box must not be resizable";
    EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    const struct {
        const char* name;
        QRect geometry;
        QString text;
    } controls[] = {
        {"LogoImage", {32, 8, 32, 32}, ""},
        {"ActionLabel", {95, 14, 190, 25}, "Velmora v2.2"},
        {"CreditsLabel", {24, 88, 290, 17}, ""},
        {"Button1", {132, 184, 75, 25}, "OK"},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        auto* widget = box.findChild<QWidget*>(control.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), control.geometry);
        EXPECT_EQ(widget->property("text").toString(), control.text);
    }
    // The labels before the links end at 122; a text wider than the layout's grows leftwards.
    const struct {
        QLabel* label;
        QString text;
        QRect geometry;
    } growing[] = {{box.HomePageLabel1, "Homepage:", {54, 124, 68, 17}}, {box.SupportLabel1, "Support:", {72, 150, 50, 17}}};
    for (const auto& c : growing) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.label->text(), c.text);
        const int width = std::max(c.geometry.width(), c.label->fontMetrics().horizontalAdvance(c.text));
        EXPECT_EQ(c.label->geometry(), QRect(c.geometry.right() + 1 - width, c.geometry.y(), width, c.geometry.height()));
    }
    EXPECT_FALSE(box.LogoImage->pixmap().isNull());
    EXPECT_TRUE(box.CopyrightLabel->text().contains("Corvantis"));
    EXPECT_EQ(box.CopyrightLabel->geometry().topLeft(), QPoint(40, 56));
    EXPECT_EQ(box.HomePageLabel2->geometry().topLeft(), QPoint(136, 124));
    EXPECT_EQ(box.SupportLabel2->geometry().topLeft(), QPoint(128, 150));
    EXPECT_EQ(box.HomePageLabel2->text(), "www.corvantis.example");
    EXPECT_EQ(box.SupportLabel2->text(), "support@corvantis.example");
    for (QLabel* link : {static_cast<QLabel*>(box.HomePageLabel2), static_cast<QLabel*>(box.SupportLabel2)}) {
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(box.HomePageLabel2->toolTip(), "Visit to homepage");
    EXPECT_EQ(box.SupportLabel2->toolTip(), "Send letter to support");
}

// The credit line is fixed English and belongs to French and Italian only.
TEST(AboutBoxTest, CreditLineByLanguageIndex)
{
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
        EXPECT_EQ(box.CreditsLabel->text(), c.credit);
        EXPECT_EQ(box.CreditsLabel->alignment(), Qt::AlignCenter);
    }
}

// The localized labels grow to the left: their right edge stays beside the links.
TEST(AboutBoxTest, TextsComeFromTheLanguage)
{
    const LanguageFileLoad language = LanguageFile::Parse(
        "[Velmora]\nAbout=\xC3\x80 propos\n[About]\nHomepage=Page d\xE2\x80\x99" "accueil du site\xC2\xA0:\n"
        "Support=Aide\nVisitToHomepage=Visiter le site\nSendLetter=\xC3\x89" "crire au support\n"sv);
    ASSERT_TRUE(language.Usable());
    AboutBox box(language.File, 1);
    EXPECT_EQ(box.windowTitle(), QString::fromUtf8("À propos"));
    EXPECT_EQ(box.HomePageLabel1->text(), QString::fromUtf8("Page d’accueil du site\u00A0:"));
    EXPECT_EQ(box.SupportLabel1->text(), "Aide");
    EXPECT_EQ(box.HomePageLabel2->toolTip(), "Visiter le site");
    EXPECT_EQ(box.SupportLabel2->toolTip(), QString::fromUtf8("Écrire au support"));

    EXPECT_GT(box.HomePageLabel1->width(), 68);
    EXPECT_EQ(box.HomePageLabel1->geometry().right() + 1, 122);
    EXPECT_GE(box.HomePageLabel1->width(), box.HomePageLabel1->fontMetrics().horizontalAdvance(box.HomePageLabel1->text()));
    EXPECT_EQ(box.SupportLabel1->geometry(), QRect(72, 150, 50, 17)) << "a short text keeps the label's size";
    for (QLabel* label : {box.HomePageLabel1, box.SupportLabel1})
        EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

TEST(AboutBoxTest, LinksOpenTheHomePageAndASupportMail)
{
    OpenedUrls opened;
    AboutBox box(LanguageFile(), 0, nullptr, opened.Opener());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    QTest::mouseClick(box.HomePageLabel2, Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl("https://www.corvantis.example/velmora/"));

    QTest::mouseClick(box.SupportLabel2, Qt::LeftButton);
    ASSERT_EQ(opened.urls.size(), 2);
    const QUrl mail = opened.urls[1];
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), "support@corvantis.example");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "Velmora support");

    // Neither the labels before the links nor the rest of the box open anything.
    QTest::mouseClick(box.HomePageLabel1, Qt::LeftButton);
    QTest::mouseClick(box.CreditsLabel, Qt::LeftButton);
    EXPECT_EQ(opened.urls.size(), 2);
    EXPECT_TRUE(box.isVisible()) << "a link leaves the box open";
}

TEST(AboutBoxTest, ClosesByOkEscapeOrTheCloseBox)
{
    const struct {
        const char* how;
        void (*close)(AboutBox&);
    } ways[] = {
        {"OK", [](AboutBox& box) { ClickButton(box.Button1); }},
        {"Enter", [](AboutBox& box) { QTest::keyClick(box.focusWidget(), Qt::Key_Return); }},
        {"Escape", [](AboutBox& box) { PressEscape(box); }},
        {"close box", [](AboutBox& box) { ClickCloseBox(box); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        OpenedUrls opened;
        AboutBox box(LanguageFile(), 0, nullptr, opened.Opener());
        AnswerWhenShown(box, [&] { way.close(box); });
        box.exec();
        EXPECT_FALSE(box.isVisible());
        EXPECT_TRUE(opened.urls.isEmpty());
    }
}

} // namespace
} // namespace velmora
