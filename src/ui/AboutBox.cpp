#include "ui/AboutBox.h"

#include "language/Language.h"
#include "language/LanguageFile.h"
#include "ui/LinkLabel.h"
#include "ui/ProductLinks.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace velmora {

namespace {

// The labels before the links keep their right edge here however long their text.
constexpr int LabelRightEdge = 122;

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

LinkLabel* MakeLink(QWidget* parent, const char* name, QPoint at, int width, std::u16string_view text)
{
    auto* link = new LinkLabel(parent);
    link->setObjectName(name);
    link->setText(QString::fromStdU16String(std::u16string(text)));
    // The address is a fixed text: the label is as wide as it needs, never narrower.
    link->setGeometry(at.x(), at.y(), std::max(width, link->fontMetrics().horizontalAdvance(link->text())), 17);
    link->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return link;
}

// A longer localized text grows the label to the left.
void SetRightAlignedText(QLabel* label, const QString& text, int smallestWidth)
{
    label->setText(text);
    const int width = std::max(smallestWidth, label->fontMetrics().horizontalAdvance(text));
    label->setGeometry(LabelRightEdge - width, label->y(), width, label->height());
}

QString Text(const LanguageFile& language, std::u16string_view section, std::u16string_view key,
             std::u16string_view english)
{
    return QString::fromStdU16String(language.ReadString(section, key, english));
}

} // namespace

AboutBox::AboutBox(const LanguageFile& language, int languageIndex, QWidget* parent, UrlOpener opener)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      open_(std::move(opener))
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    setFixedSize(334, 221);
    setFont(UiFont(13));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    LogoImage = MakeLabel(this, "LogoImage", {32, 8, 32, 32});
    const QIcon icon = QApplication::windowIcon().isNull() ? QIcon(":/velmora/velmora.svg") : QApplication::windowIcon();
    LogoImage->setPixmap(icon.pixmap(32, 32));

    ActionLabel = MakeLabel(this, "ActionLabel", {95, 14, 190, 25});
    ActionLabel->setText("Velmora v2.2");
    ActionLabel->setFont(UiFont(19, true));
    ActionLabel->setStyleSheet("color: rgb(102, 102, 102); background: transparent;");

    CopyrightLabel = MakeLabel(this, "CopyrightLabel", {40, 56, 250, 17});
    CopyrightLabel->setText(QString::fromUtf8("© 2026 Corvantis. All rights reserved."));

    CreditsLabel = MakeLabel(this, "CreditsLabel", {24, 88, 290, 17});
    CreditsLabel->setAlignment(Qt::AlignCenter);

    HomePageLabel1 = MakeLabel(this, "HomePageLabel1", {54, 124, 68, 17});
    HomePageLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    HomePageLabel2 = MakeLink(this, "HomePageLabel2", {136, 124}, 155, HomePageText);

    SupportLabel1 = MakeLabel(this, "SupportLabel1", {72, 150, 50, 17});
    SupportLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SupportLabel2 = MakeLink(this, "SupportLabel2", {128, 150}, 147, SupportMailbox);

    // "OK" is the same in every language, so it is never looked up.
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(132, 184, 75, 25);
    Button1->setDefault(true);
    // Escape and the close box reject the dialog; OK ends it the same way.
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(HomePageLabel2, &LinkLabel::clicked, this, &AboutBox::HomePageLabel2Click);
    connect(SupportLabel2, &LinkLabel::clicked, this, &AboutBox::SupportLabel2Click);

    CreateForm(language, languageIndex);
}

void AboutBox::CreateForm(const LanguageFile& language, int languageIndex)
{
    setWindowTitle(Text(language, u"Velmora", u"About", u"About"));
    CreditsLabel->setText(QString::fromStdU16String(std::u16string(LanguageFor(languageIndex).Credit)));
    SetRightAlignedText(HomePageLabel1, Text(language, u"About", u"Homepage", u"Homepage:"), 68);
    SetRightAlignedText(SupportLabel1, Text(language, u"About", u"Support", u"Support:"), 50);
    HomePageLabel2->setToolTip(Text(language, u"About", u"VisitToHomepage", u"Visit to homepage"));
    SupportLabel2->setToolTip(Text(language, u"About", u"SendLetter", u"Send letter to support"));
}

void AboutBox::HomePageLabel2Click()
{
    if (open_) open_(AddressUrl(HomePageAddress));
}

void AboutBox::SupportLabel2Click()
{
    if (open_) open_(AddressUrl(SupportMailAddress));
}

} // namespace velmora
