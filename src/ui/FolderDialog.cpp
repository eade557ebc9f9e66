/*
 * Returns a preset answer if there is one and otherwise opens Qt's folder dialog.
 */
#include "ui/FolderDialog.h"

#include <QFileDialog>

namespace velmora {

QString FolderDialog::Choose(QWidget* parent, const QString& title, const QString& startFolder)
{
    // An empty preset folder still counts as an answer, so a cancel can be preset too.
    if (auto answer = nextAnswer_.Take(title, startFolder)) return *answer;
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

void FolderDialog::SetNextAnswer(const QString& folder) { nextAnswer_.Set(folder); }

void FolderDialog::QueueAnswer(const QString& folder) { nextAnswer_.Queue(folder); }

std::optional<AnsweredShowing> FolderDialog::Answered() { return nextAnswer_.Answered(); }

} // namespace velmora
