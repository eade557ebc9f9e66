#pragma once

#include "ui/NextAnswer.h"

#include <QDialog>
#include <QStringList>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace velmora {

// What the choice among the file systems a deep scan found shows: a question over one row
// per file system, in columns, with the likeliest one chosen at first.
struct FileSystemChoice {
    QString Caption;
    QString Question;
    QStringList Columns;
    std::vector<QStringList> Rows;
    int Chosen = 0;
    QString ChooseText; // the button that lists the chosen row
    QString CancelText;
};

// The box that asks which of several file systems to list.
class FileSystemChoiceBox final : public QDialog {
    Q_OBJECT

public:
    // Shows the choice modally; the row chosen, nothing when cancelled.
    static std::optional<int> Choose(QWidget* parent, const FileSystemChoice& choice);

    // For tests: the next Choose returns this answer at once without showing the box.
    static void SetNextAnswer(std::optional<int> row);
    // The caption of that answered Choose and, as its Text, the question and its rows
    // (cells parted by tabs, one row a line).
    static std::optional<AnsweredShowing> Answered();

private:
    explicit FileSystemChoiceBox(QWidget* parent, const FileSystemChoice& choice);

    static inline NextAnswer<std::optional<int>> nextAnswer_;

    // Controls, named as their objectName.
    QLabel* questionLabel;
    QTreeWidget* fileSystemList;
    QPushButton* chooseButton;
    QPushButton* cancelButton;
};

} // namespace velmora
