#include "ui/AboutBox.h"

#include "language/Language.h"
#include "language/LanguageFile.h"
#include "ui/FixedBox.h"
#include "ui/LanguageText.h"
#include "ui/LinkLabel.h"
#include "language/ProductLinks.h"
#include "language/WindowTexts.h"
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
    // The text's whole extent: its advance is rounded and may fall short by a pixel.
    const int width = std::max(smallestWidth, label->fontMetrics().size(Qt::TextSingleLine, text).width());
    label->setGeometry(LabelRightEdge - width, label->y(), width, label->height());
}

} // namespace

AboutBox::AboutBox(const LanguageFile& language, int languageIndex, QWidget* parent, UrlOpener opener)
    : QDialog(parent, BoxWindowFlags), open_(std::move(opener))
{
    SetUpFixedBox(*this, "AboutBox", "About", {334, 221});

    logoImage = MakeLabel(this, "logoImage", {32, 8, 32, 32});
    const QIcon icon = QApplication::windowIcon().isNull() ? QIcon(":/velmora/velmora.svg") : QApplication::windowIcon();
    logoImage->setPixmap(icon.pixmap(32, 32));

    titleLabel = MakeLabel(this, "titleLabel", {95, 14, 190, 25});
    titleLabel->setText("Velmora v2.2");
    titleLabel->setFont(UiFont(19, true));
    titleLabel->setStyleSheet("color: rgb(102, 102, 102); background: transparent;");

    copyrightLabel = MakeLabel(this, "copyrightLabel", {40, 56, 250, 17});
    copyrightLabel->setText(QString::fromUtf8("© 2026 Corvantis. All rights reserved."));

    creditsLabel = MakeLabel(this, "creditsLabel", {24, 88, 290, 17});
    creditsLabel->setAlignment(Qt::AlignCenter);

    homePageLabel = MakeLabel(this, "homePageLabel", {54, 124, 68, 17});
    homePageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    homePageLink = MakeLink(this, "homePageLink", {136, 124}, 155, HomePageText);

    supportLabel = MakeLabel(this, "supportLabel", {72, 150, 50, 17});
    supportLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    supportLink = MakeLink(this, "supportLink", {128, 150}, 147, SupportMailbox);

    // "OK" is the same in every language, so it is never looked up.
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    okButton->setGeometry(132, 184, 75, 25);
    okButton->setDefault(true);
    // Escape and the close box reject the dialog; OK ends it the same way.
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);
    connect(homePageLink, &LinkLabel::clicked, this, &AboutBox::OpenHomePage);
    connect(supportLink, &LinkLabel::clicked, this, &AboutBox::WriteToSupport);

    ApplyLanguage(language, languageIndex);
}

void AboutBox::ApplyLanguage(const LanguageFile& language, int languageIndex)
{
    setWindowTitle(WithoutMnemonic(Text(language, WindowTexts::About)));
    creditsLabel->setText(QString::fromStdU16String(std::u16string(LanguageFor(languageIndex).Credit)));
    SetRightAlignedText(homePageLabel, Text(language, WindowTexts::HomePage), 68);
    SetRightAlignedText(supportLabel, Text(language, WindowTexts::Support), 50);
    homePageLink->setToolTip(Text(language, WindowTexts::VisitHomePage));
    supportLink->setToolTip(Text(language, WindowTexts::WriteToSupport));
}

void AboutBox::OpenHomePage()
{
    if (open_) open_(AddressUrl(HomePageAddress));
}

void AboutBox::WriteToSupport()
{
    if (open_) open_(AddressUrl(SupportMailAddress));
}

} // namespace velmora
