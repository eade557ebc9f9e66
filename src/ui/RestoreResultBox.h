#pragma once

#include "ui/NextAnswer.h"
#include "ui/UrlOpener.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace velmora {

// What the result box of a restore shows, in the chosen language.
struct RestoreSummary {
    QString Caption;
    QString Counts;          // the counts per outcome, one line each
    QString FolderLine;      // where the files went, in words
    QString Folder;          // that folder, for Open folder
    QString Problem;         // why the restore ended early, verdicts it could not judge; else empty
    QString DetailsHeading;  // above the details list
    QStringList Details;     // one line per file that was not restored exactly
    QString OpenFolderCaption;
};

// The result box of a restore: the counts per outcome, the destination folder with an
// "Open folder" button, and the files that were not restored exactly with the reason.
// It is created once with the main window and shows each restore's summary.
class RestoreResultBox final : public QDialog {
    Q_OBJECT

public:
    explicit RestoreResultBox(QWidget* parent = nullptr, UrlOpener opener = DesktopUrlOpener());

    void SetUrlOpener(UrlOpener opener) { open_ = std::move(opener); }
    // Fills the box with `summary` and shows it modally until it is closed.
    void ShowSummary(const RestoreSummary& summary);

    enum class Answer { Ok, OpenFolder };
    // For tests: the next ShowSummary fills the box and returns at once as if this button
    // had been clicked (Open folder, then OK), without showing it. The box keeps what it
    // was filled with for the test to read.
    static void SetNextAnswer(Answer answer);
    // The caption and, as Text, the counts, folder line, problem and details, one a line.
    static std::optional<AnsweredShowing> Answered();

public slots:
    void OpenFolder();

private:
    static inline NextAnswer<Answer> nextAnswer_;

    // Controls, named as their objectName.
    QLabel* countsLabel;
    QLabel* folderLabel;
    QLabel* problemLabel;
    QLabel* detailsLabel;
    QListWidget* detailsList;
    QPushButton* openFolderButton;
    QPushButton* okButton;

    QString folder_;
    UrlOpener open_;
};

} // namespace velmora
