/*
 * Asks the user to pick one row from a table and returns its index. Choose is the way in: it
 * returns a preset answer if there is one, and otherwise builds the box, runs it modally and reads
 * the list's current item. The constructor fills the controls from the FileSystemChoice and sizes
 * the box to its texts.
 */
#include "ui/FileSystemChoiceBox.h"

#include "ui/FixedBox.h"
#include "ui/UiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The column titles are left out. The question "Which?" with rows A, 1 and B, 2 gives three lines,
// the last two with a tab between their cells.
QString ShownText(const FileSystemChoice& choice)
{
    QStringList lines{choice.Question};
    for (const QStringList& row : choice.Rows) lines << row.join('\t');
    return lines.join('\n');
}

} // namespace

FileSystemChoiceBox::FileSystemChoiceBox(QWidget* parent, const FileSystemChoice& choice) : QDialog(parent, BoxWindowFlags)
{
    setObjectName("FileSystemChoiceBox");
    setWindowTitle(choice.Caption);
    PaintWhite(*this);
    setFont(UiFont(13));

    questionLabel = new QLabel(choice.Question, this);
    questionLabel->setObjectName("questionLabel");
    questionLabel->setWordWrap(true);
    fileSystemList = new QTreeWidget(this);
    fileSystemList->setObjectName("fileSystemList");
    fileSystemList->setRootIsDecorated(false);
    fileSystemList->setUniformRowHeights(true);
    fileSystemList->setHeaderLabels(choice.Columns);
    for (const QStringList& row : choice.Rows) fileSystemList->addTopLevelItem(new QTreeWidgetItem(row));
    fileSystemList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // An index outside the rows, such as -1, selects nothing here.
    if (choice.Chosen >= 0 && choice.Chosen < fileSystemList->topLevelItemCount())
        fileSystemList->setCurrentItem(fileSystemList->topLevelItem(choice.Chosen));
    chooseButton = new QPushButton(choice.ChooseText, this);
    chooseButton->setObjectName("chooseButton");
    chooseButton->setDefault(true);
    cancelButton = new QPushButton(choice.CancelText, this);
    cancelButton->setObjectName("cancelButton");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(chooseButton);
    buttons->addWidget(cancelButton);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(16, 16, 16, 12);
    box->setSpacing(10);
    box->addWidget(questionLabel);
    box->addWidget(fileSystemList, 1);
    box->addLayout(buttons);
    // Every column shown whole, in every language: the widest of its title and cells,
    // with the room a cell leaves around its text.
    const QFontMetrics metrics(fileSystemList->font());
    int width = 0;
    for (int column = 0; column < choice.Columns.size(); ++column) {
        int widest = metrics.horizontalAdvance(choice.Columns[column]);
        // A row may have fewer cells than there are columns; the missing ones do not count.
        for (const QStringList& row : choice.Rows)
            if (column < row.size()) widest = std::max(widest, metrics.horizontalAdvance(row[column]));
        width += widest + 24;
    }
    // Two columns whose widest texts take 250 and 200 px give 274 + 224 = 498, so the box is 554
    // px wide; narrower tables get 420. The 56 includes the layout's two side margins of 16 px.
    resize(std::max(420, width + 56), 260);

    connect(chooseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(fileSystemList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

std::optional<int> FileSystemChoiceBox::Choose(QWidget* parent, const FileSystemChoice& choice)
{
    // The value inside the answer may itself be nothing, which stands for a cancelled box.
    if (auto answer = nextAnswer_.Take(choice.Caption, ShownText(choice))) return *answer;
    FileSystemChoiceBox box(parent, choice);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    QTreeWidgetItem* chosen = box.fileSystemList->currentItem();
    // Accepting without a current row, as with an empty list, counts as cancelled.
    if (!chosen) return std::nullopt;
    // Items were added in the order of choice.Rows and are not sorted, so this index is also the
    // index into Rows.
    return box.fileSystemList->indexOfTopLevelItem(chosen);
}

void FileSystemChoiceBox::SetNextAnswer(std::optional<int> row) { nextAnswer_.Set(row); }

std::optional<AnsweredShowing> FileSystemChoiceBox::Answered() { return nextAnswer_.Answered(); }

} // namespace velmora
