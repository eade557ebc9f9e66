/*
 * Builds and runs a small modal notice with a message, a link, an OK button and a check box.
 * ShowCompanionNotice asks the settings first and creates the dialog only when the notice is not
 * suppressed. The link goes through the opener passed in and does not itself close the notice.
 * Closing ends in done, where the check box is read.
 */
#include "ui/CompanionNotice.h"

#include "platform/qt/Settings.h"
#include "language/LanguageFile.h"
#include "ui/FixedBox.h"
#include "ui/LanguageText.h"
#include "ui/LinkLabel.h"
#include "language/ProductLinks.h"
#include "language/WindowTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace velmora {

CompanionNotice::CompanionNotice(const LanguageFile& language, QWidget* parent, UrlOpener opener)
    : QDialog(parent, BoxWindowFlags), open_(std::move(opener))
{
    // The caption is not localized, like the information box's own.
    SetUpFixedBox(*this, "CompanionNotice", "Information", {294, 197});

    messageLabel = new QLabel(this);
    messageLabel->setObjectName("messageLabel");
    messageLabel->setGeometry(16, 24, 260, 51);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);

    downloadLink = new LinkLabel(this);
    downloadLink->setObjectName("downloadLink");
    downloadLink->setGeometry(16, 90, 260, 20);
    downloadLink->setAlignment(Qt::AlignCenter);

    // "OK" is the same in every language, so it is never looked up.
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    okButton->setGeometry(108, 128, 75, 25);
    okButton->setDefault(true);

    dontShowAgainBox = new QCheckBox(this);
    dontShowAgainBox->setObjectName("dontShowAgainBox");
    dontShowAgainBox->setGeometry(16, 168, 265, 17);
    dontShowAgainBox->setChecked(false);

    // close() leads to reject() and from there to done(), so OK takes the same path as Escape.
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);
    connect(downloadLink, &LinkLabel::clicked, this, &CompanionNotice::OpenDownload);

    messageLabel->setText(Text(language, WindowTexts::CompanionNote));
    downloadLink->setText(Text(language, WindowTexts::CompanionLink));
    dontShowAgainBox->setText(Text(language, WindowTexts::DontShowAgain));
}

void CompanionNotice::done(int result)
{
    // A failed write is not reported: the notice simply comes again after the next scan.
    if (dontShowAgainBox->isChecked()) SuppressCompanionNotice();
    // The base call ends exec(), so the choice is stored before ShowCompanionNotice returns.
    QDialog::done(result);
}

void CompanionNotice::OpenDownload()
{
    // With an empty opener a click on the link does nothing.
    if (open_) open_(AddressUrl(DurnwickDownload));
}

bool ShowCompanionNotice(const LanguageFile& language, QWidget* parent, UrlOpener opener)
{
    if (CompanionNoticeSuppressed()) return false;
    CompanionNotice notice(language, parent, std::move(opener));
    // The dialog's result is ignored: true reports only that the notice was shown.
    notice.exec();
    return true;
}

} // namespace velmora
