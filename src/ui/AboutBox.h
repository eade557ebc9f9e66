#pragma once

#include "ui/UrlOpener.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class LanguageFile;
class LinkLabel;

// The About box: name and version, the maker's notice, the translator credit of the
// language, and links to the home page and to the support mailbox. It is made for one
// showing; its texts follow the language current when it is made.
class AboutBox final : public QDialog {
    Q_OBJECT

public:
    AboutBox(const LanguageFile& language, int languageIndex, QWidget* parent = nullptr,
             UrlOpener opener = DesktopUrlOpener());

public slots:
    void OpenHomePage();
    void WriteToSupport();

private:
    void ApplyLanguage(const LanguageFile& language, int languageIndex);

    // Controls, named as their objectName.
    QLabel* logoImage;
    QLabel* titleLabel;
    QLabel* copyrightLabel;
    QLabel* creditsLabel;
    QLabel* homePageLabel;
    LinkLabel* homePageLink;
    QLabel* supportLabel;
    LinkLabel* supportLink;
    QPushButton* okButton;

    UrlOpener open_;
};

} // namespace velmora
