/*
 * Returns a preset answer if there is one and otherwise opens Qt's file dialog. The start folder
 * is not part of what Answered reports.
 */
#include "ui/ImageDialog.h"

#include <QFileDialog>

namespace velmora {

QString ImageDialog::Choose(QWidget* parent, const QString& title, const QString& startFolder, const QString& filters)
{
    if (auto answer = nextAnswer_.Take(title, filters)) return *answer;
    return QFileDialog::getOpenFileName(parent, title, startFolder, filters);
}

void ImageDialog::SetNextAnswer(const QString& path) { nextAnswer_.Set(path); }

std::optional<AnsweredShowing> ImageDialog::Answered() { return nextAnswer_.Answered(); }

} // namespace velmora
