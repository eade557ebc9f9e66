/*
 * Shows what a restore did and offers to open its folder. The constructor builds the controls
 * once; each ShowSummary refills them, hides the problem and details parts when they are empty,
 * and then either uses up an answer set for a test or runs the box modally. The button and the
 * test answer both go through OpenFolder, which reads the folder kept from the last summary. The
 * pending answer is static, so it goes to whichever box shows next.
 */
#include "ui/RestoreResultBox.h"

#include "ui/FixedBox.h"
#include "ui/UiFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

QLabel* WrappedLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Lets the user select and copy a path or a problem from the box.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

RestoreResultBox::RestoreResultBox(QWidget* parent, UrlOpener opener)
    : QDialog(parent, BoxWindowFlags), open_(std::move(opener))
{
    setObjectName("restoreResultBox");
    setFont(UiFont(13));
    PaintWhite(*this);

    countsLabel = WrappedLabel(this, "countsLabel");
    folderLabel = WrappedLabel(this, "folderLabel");
    problemLabel = WrappedLabel(this, "problemLabel");
    detailsLabel = WrappedLabel(this, "detailsLabel");
    detailsList = new QListWidget(this);
    detailsList->setObjectName("detailsList");
    detailsList->setWordWrap(true);
    detailsList->setMinimumSize(460, 120);

    openFolderButton = new QPushButton(this);
    openFolderButton->setObjectName("openFolderButton");
    okButton = new QPushButton("OK", this);
    okButton->setObjectName("okButton");
    okButton->setDefault(true);
    connect(openFolderButton, &QPushButton::clicked, this, &RestoreResultBox::OpenFolder);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(openFolderButton);
    buttons->addWidget(okButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    for (QWidget* label : {countsLabel, folderLabel, problemLabel, detailsLabel}) layout->addWidget(label);
    // The list alone has a stretch factor, so it takes the extra height when the box is enlarged.
    layout->addWidget(detailsList, 1);
    layout->addLayout(buttons);
}

void RestoreResultBox::ShowSummary(const RestoreSummary& summary)
{
    setWindowTitle(summary.Caption);
    countsLabel->setText(summary.Counts);
    folderLabel->setText(summary.FolderLine);
    problemLabel->setText(summary.Problem);
    problemLabel->setVisible(!summary.Problem.isEmpty());
    detailsLabel->setText(summary.DetailsHeading);
    // The box is reused, so the rows of the previous restore must go before new ones are added.
    detailsList->clear();
    detailsList->addItems(summary.Details);
    const bool details = !summary.Details.isEmpty();
    detailsLabel->setVisible(details);
    detailsList->setVisible(details);
    openFolderButton->setText(summary.OpenFolderCaption);
    folder_ = summary.Folder;
    openFolderButton->setEnabled(!folder_.isEmpty());
    // Runs once visibility is settled, because hidden widgets take no room in the layout.
    adjustSize();

    QStringList lines{summary.Counts, summary.FolderLine};
    if (!summary.Problem.isEmpty()) lines << summary.Problem;
    if (details) lines << summary.DetailsHeading << summary.Details;
    // Taken only after the controls are filled, so a test finds them as a user would. With no
    // answer pending, nothing is recorded and exec blocks until the box closes.
    if (const auto answer = nextAnswer_.Take(summary.Caption, lines.join('\n'))) {
        if (*answer == Answer::OpenFolder) OpenFolder();
        return;
    }
    // Set at each showing, since a reused box could otherwise keep the focus on the button used
    // last.
    okButton->setFocus(Qt::OtherFocusReason);
    exec();
}

// Leaves the box open. The check for an empty folder also covers a test answer, which does not
// pass through the disabled button.
void RestoreResultBox::OpenFolder()
{
    if (!folder_.isEmpty()) open_(QUrl::fromLocalFile(folder_));
}

void RestoreResultBox::SetNextAnswer(Answer answer) { nextAnswer_.Set(answer); }

std::optional<AnsweredShowing> RestoreResultBox::Answered() { return nextAnswer_.Answered(); }

} // namespace velmora
