/*
 * Draws a check box in one column of a horizontal header, showing whether the model's rows are
 * all, partly or not checked, and turns a click on it into a request. Model signals reach
 * StateChanged, which only drops the cached state and schedules a repaint; State counts the rows
 * again when next asked. initStyleOptionForIndex makes the matching picture the section's icon,
 * and BoxRect works out where it lands for the mouse handlers. The header checks no row itself: it
 * emits CheckAllRequested and learns of changed rows through the model's signals.
 */
#include "app/CheckAllHeader.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>

namespace velmora {

CheckAllHeader::CheckAllHeader(int checkColumn, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), checkColumn_(checkColumn)
{
    setObjectName("checkAllHeader");
}

void CheckAllHeader::setModel(QAbstractItemModel* model)
{
    // The old model may live on, and its signals would still reach this header. Only the
    // connections made here are dropped; the base class handles its own.
    for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
    modelConnections_.clear();
    QHeaderView::setModel(model);
    if (model) {
        modelConnections_ = {
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                        // Ignores changes that cannot touch a check box: the range must span the
                        // check column, and an empty role list means that any role may have
                        // changed.
                        if (topLeft.column() <= checkColumn_ && checkColumn_ <= bottomRight.column() &&
                            (roles.isEmpty() || roles.contains(Qt::CheckStateRole)))
                            StateChanged();
                    }),
            connect(model, &QAbstractItemModel::rowsInserted, this, &CheckAllHeader::StateChanged),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &CheckAllHeader::StateChanged),
            connect(model, &QAbstractItemModel::modelReset, this, &CheckAllHeader::StateChanged),
            connect(model, &QAbstractItemModel::layoutChanged, this, &CheckAllHeader::StateChanged),
        };
    }
    StateChanged();
}

void CheckAllHeader::StateChanged()
{
    stateKnown_ = false;
    viewport()->update();
}

Qt::CheckState CheckAllHeader::State() const
{
    if (stateKnown_) return state_;
    stateKnown_ = true;
    const QAbstractItemModel* rows = model();
    // Rows checked, unchecked, checked end the loop after the second with PartiallyChecked. No
    // model or no rows gives Unchecked.
    bool anyChecked = false, anyUnchecked = false;
    const int count = rows ? rows->rowCount() : 0;
    // Ends at the first row that differs from an earlier one: then it is partly checked.
    for (int row = 0; row < count && !(anyChecked && anyUnchecked); ++row) {
        const bool checked = rows->index(row, checkColumn_).data(Qt::CheckStateRole).toInt() == Qt::Checked;
        (checked ? anyChecked : anyUnchecked) = true;
    }
    state_ = anyChecked && anyUnchecked ? Qt::PartiallyChecked : anyChecked ? Qt::Checked : Qt::Unchecked;
    return state_;
}

// The box is the section's icon: the style then keeps the title clear of it, elides the
// title with it in mind and counts it in the section's size hint.
void CheckAllHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (logicalIndex == checkColumn_) option->icon = QIcon(BoxPicture(State()));
}

const QPixmap& CheckAllHeader::BoxPicture(Qt::CheckState state) const
{
    QPixmap& picture = pictures_[static_cast<std::size_t>(state)];
    if (!picture.isNull()) return picture;
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const qreal ratio = devicePixelRatioF();
    // The pixel size is the logical size times the ratio, so 16 at ratio 2 makes 32; setting the
    // ratio lets the painting below go on in logical units.
    picture = QPixmap(QSize(extent, extent) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QStyleOptionButton box;
    box.initFrom(this);
    // The picture is cached and reused, so momentary focus and hover must not be drawn into it.
    box.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    box.state |= state == Qt::Checked ? QStyle::State_On : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                                                         : QStyle::State_Off;
    const QSize indicator(style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this),
                          style()->pixelMetric(QStyle::PM_IndicatorHeight, &box, this));
    box.rect = QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, indicator.boundedTo(QSize(extent, extent)),
                                   QRect(0, 0, extent, extent));
    QPainter painter(&picture);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    return picture;
}

QRect CheckAllHeader::BoxRect() const
{
    // An empty rectangle contains no point, so the mouse handlers leave a hidden column to the
    // base class.
    if (isSectionHidden(checkColumn_) || sectionSize(checkColumn_) == 0) return {};
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, checkColumn_);
    option.rect = QRect(sectionViewportPosition(checkColumn_), 0, sectionSize(checkColumn_), height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
    const int extent = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, QSize(extent, extent), label);
}

void CheckAllHeader::mousePressEvent(QMouseEvent* event)
{
    pressedOnBox_ = event->button() == Qt::LeftButton && BoxRect().contains(event->position().toPoint());
    // The base class does not see this press, so it starts no sort or resize.
    if (pressedOnBox_) return event->accept();
    QHeaderView::mousePressEvent(event);
}

void CheckAllHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressedOnBox_) return QHeaderView::mouseReleaseEvent(event);
    pressedOnBox_ = false;
    event->accept();
    // A press dragged off the box before the release requests nothing. Unchecked and partly
    // checked ask for all, checked asks for none.
    if (BoxRect().contains(event->position().toPoint())) emit CheckAllRequested(State() != Qt::Checked);
}

// A quick second click on the box is a second click, not a double click that sorts.
void CheckAllHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double click, release; treating the third as a press lets the last
    // release make a request.
    if (BoxRect().contains(event->position().toPoint())) return mousePressEvent(event);
    QHeaderView::mouseDoubleClickEvent(event);
}

void CheckAllHeader::changeEvent(QEvent* event)
{
    // The pictures were drawn with the old style and colours; BoxPicture redraws each when it is
    // next needed.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        pictures_ = {};
    QHeaderView::changeEvent(event);
}

} // namespace velmora
