#pragma once

#include <QObject>

class QTreeView;
class QWidget;

namespace velmora {

// Keeps one column of a list as wide as the other columns leave of the view, but never
// narrower than a minimum: below that the list scrolls sideways instead of squeezing the
// column's text to nothing, as a stretched column would. The user may still drag it.
class FillingColumn final : public QObject {
    Q_OBJECT
public:
    FillingColumn(QTreeView& view, int column);

    // In pixels, from the fonts and texts of the moment; fits the column again.
    void SetMinimumWidth(int width);
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeView& view_;
    // Compared with, never called: while the view is destroyed, events still reach the
    // filter from a view that is no longer a tree view.
    const QWidget* viewport_;
    int column_;
    int minimum_ = 0;
    bool fitting_ = false;
};

} // namespace velmora
