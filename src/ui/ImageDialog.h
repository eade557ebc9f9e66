#pragma once

#include "ui/NextAnswer.h"

#include <QString>

class QWidget;

namespace velmora {

// The desktop's file dialog, asking for a disk image to add to the drive list.
class ImageDialog {
public:
    // The image chosen, starting at `startFolder`; empty when cancelled. `filters` as
    // QFileDialog takes them ("Disk images (*.img *.E01);;All files (*)").
    static QString Choose(QWidget* parent, const QString& title, const QString& startFolder, const QString& filters);

    // For tests: the next Choose returns this path at once (empty: cancelled) without
    // showing the dialog.
    static void SetNextAnswer(const QString& path);
    // The title of that answered Choose, and as its Text the filters it offered.
    static std::optional<AnsweredShowing> Answered();

private:
    static inline NextAnswer<QString> nextAnswer_;
};

} // namespace velmora
