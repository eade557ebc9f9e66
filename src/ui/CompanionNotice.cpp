#include "ui/CompanionNotice.h"

#include "platform/qt/Settings.h"
#include "language/LanguageFile.h"
#include "ui/LinkLabel.h"
#include "ui/ProductLinks.h"
#include "ui/UiFont.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

QString Product(const LanguageFile& language, std::u16string_view key, std::u16string_view english)
{
    return QString::fromStdU16String(language.ReadString(u"Products", key, english));
}

} // namespace

CompanionNotice::CompanionNotice(const LanguageFile& language, QWidget* parent, UrlOpener opener)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      open_(std::move(opener))
{
    setObjectName("CompanionNotice");
    // Not localized, like the information box's own caption.
    setWindowTitle("Information");
    setFixedSize(294, 197);
    setFont(UiFont(13));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    InfoLabel1 = new QLabel(this);
    InfoLabel1->setObjectName("InfoLabel1");
    InfoLabel1->setGeometry(16, 24, 260, 51);
    InfoLabel1->setAlignment(Qt::AlignCenter);
    InfoLabel1->setWordWrap(true);

    InfoLabel2 = new LinkLabel(this);
    InfoLabel2->setObjectName("InfoLabel2");
    InfoLabel2->setGeometry(16, 90, 260, 20);
    InfoLabel2->setAlignment(Qt::AlignCenter);

    // "OK" is the same in every language, so it is never looked up.
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(108, 128, 75, 25);
    Button1->setDefault(true);

    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(16, 168, 265, 17);
    CheckBox1->setChecked(false);

    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
    connect(InfoLabel2, &LinkLabel::clicked, this, &CompanionNotice::InfoLabel2Click);

    InfoLabel1->setText(Product(language, u"Durnwick1",
                                u"Found little or nothing? Durnwick recovers whole drives that were "
                                u"deleted, formatted or damaged."));
    InfoLabel2->setText(Product(language, u"Durnwick2", u"Download Durnwick now!"));
    CheckBox1->setText(Product(language, u"NotShowAds", u"Don't show this window again"));
}

void CompanionNotice::done(int result)
{
    // A failed write is not reported: the notice simply comes again after the next scan.
    if (CheckBox1->isChecked()) SuppressCompanionNotice();
    QDialog::done(result);
}

void CompanionNotice::InfoLabel2Click()
{
    if (open_) open_(AddressUrl(DurnwickDownload));
}

bool ShowCompanionNotice(const LanguageFile& language, QWidget* parent, UrlOpener opener)
{
    if (CompanionNoticeSuppressed()) return false;
    CompanionNotice notice(language, parent, std::move(opener));
    notice.exec();
    return true;
}

} // namespace velmora
