#pragma once

#include "ui/UrlOpener.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmora {

class LanguageFile;
class LinkLabel;

// The companion-product notice: after a scan that found next to nothing it suggests
// Durnwick, which recovers whole volumes. Its check box turns the notice off for good.
// Made for one showing.
class CompanionNotice final : public QDialog {
    Q_OBJECT

public:
    explicit CompanionNotice(const LanguageFile& language, QWidget* parent = nullptr, UrlOpener opener = DesktopUrlOpener());

    // However the notice closes (OK, Escape, the close box), a checked box stores
    // "Durnwick" = "False"; an unchecked one stores nothing.
    void done(int result) override;

public slots:
    void OpenDownload();

private:
    // Controls, named as their objectName.
    QLabel* messageLabel;
    LinkLabel* downloadLink;
    QPushButton* okButton;
    QCheckBox* dontShowAgainBox;

    UrlOpener open_;
};

// The end of a scan whose folder tree holds fewer than two nodes: shows the notice modally
// unless the settings say "False". True when it was shown.
bool ShowCompanionNotice(const LanguageFile& language, QWidget* parent, UrlOpener opener = DesktopUrlOpener());

} // namespace velmora
