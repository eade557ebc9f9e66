#pragma once

#include "ui/NextAnswer.h"

#include <QString>

class QWidget;

namespace velmora {

// The desktop's folder dialog, asking where restored files go.
class FolderDialog {
public:
    // The folder chosen, starting at `startFolder`; empty when cancelled.
    static QString Choose(QWidget* parent, const QString& title, const QString& startFolder);

    // For tests: the next Choose returns this folder at once (empty: cancelled) without
    // showing the dialog.
    static void SetNextAnswer(const QString& folder);
    // For tests: the Choose after the answers already set returns this one.
    static void QueueAnswer(const QString& folder);
    // The title of that answered Choose, and as its Text the folder it would have opened at.
    static std::optional<AnsweredShowing> Answered();

private:
    static inline NextAnswer<QString> nextAnswer_;
};

} // namespace velmora
