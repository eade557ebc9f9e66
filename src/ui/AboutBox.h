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

    QLabel* LogoImage;
    QLabel* ActionLabel;
    QLabel* CopyrightLabel;
    QLabel* CreditsLabel;
    QLabel* HomePageLabel1;
    LinkLabel* HomePageLabel2;
    QLabel* SupportLabel1;
    LinkLabel* SupportLabel2;
    QPushButton* Button1;

public slots:
    void HomePageLabel2Click();
    void SupportLabel2Click();

private:
    void CreateForm(const LanguageFile& language, int languageIndex);

    UrlOpener open_;
};

} // namespace velmora
