/*
 * Gives one column the viewport width that the other visible columns leave. A resized column, a
 * new column count and a resized viewport all lead to Fit, which works the width out afresh.
 */
#include "app/FillingColumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace velmora {

FillingColumn::FillingColumn(QTreeView& view, int column)
    : QObject(&view), view_(view), viewport_(view.viewport()), column_(column)
{
    QHeaderView* header = view_.header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(column_, QHeaderView::Interactive);
    // Another column's change of width (its contents, a drag, hiding or showing it).
    connect(header, &QHeaderView::sectionResized, this, [this](int logicalIndex) {
        if (logicalIndex != column_) Fit();
    });
    connect(header, &QHeaderView::sectionCountChanged, this, &FillingColumn::Fit);
    view_.viewport()->installEventFilter(this);
}

void FillingColumn::SetMinimumWidth(int width)
{
    minimum_ = width;
    Fit();
}

void FillingColumn::Fit()
{
    const QHeaderView* header = view_.header();
    // Before the view has a model the column does not exist yet; sectionCountChanged calls again
    // when it does. `fitting_` stops a resize made here from starting another.
    if (fitting_ || column_ >= header->count()) return;
    int others = 0;
    for (int section = 0; section < header->count(); ++section)
        if (section != column_ && !header->isSectionHidden(section)) others += header->sectionSize(section);
    // In an 800-pixel viewport, others of 500 leave 300; others of 700 with a minimum of 200 give
    // 200, and the list scrolls.
    const int width = std::max(minimum_, view_.viewport()->width() - others);
    if (width == header->sectionSize(column_)) return;
    fitting_ = true;
    view_.header()->resizeSection(column_, width);
    fitting_ = false;
}

bool FillingColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_ && event->type() == QEvent::Resize) Fit();
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
