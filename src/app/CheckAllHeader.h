#pragma once

#include <QHeaderView>
#include <QPixmap>

#include <array>
#include <vector>

namespace velmora {

// The file list's header, with a tri-state check box in the check column's section:
// checked when every shown row is checked, partly when some are. A click on the box asks
// for every shown row to be checked, or unchecked when all of them were; a click beside
// it sorts as usual. The state is worked out once after the rows or their checks change,
// and only when the header paints: 150,000 rows cost one pass, not one per signal.
class CheckAllHeader final : public QHeaderView {
    Q_OBJECT
public:
    CheckAllHeader(int checkColumn, QWidget* parent);

    void setModel(QAbstractItemModel* model) override;
    int CheckColumn() const { return checkColumn_; }
    Qt::CheckState State() const;
    // Where the box is drawn, in the viewport's coordinates; empty when the column is hidden.
    QRect BoxRect() const;

signals:
    // `checked`: every shown row is to be checked; otherwise every shown row unchecked.
    void CheckAllRequested(bool checked);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void StateChanged();
    const QPixmap& BoxPicture(Qt::CheckState state) const;

    int checkColumn_;
    std::vector<QMetaObject::Connection> modelConnections_;
    bool pressedOnBox_ = false;
    mutable bool stateKnown_ = false;
    mutable Qt::CheckState state_ = Qt::Unchecked;
    mutable std::array<QPixmap, 3> pictures_; // unchecked, partly, checked; drawn when first needed
};

} // namespace velmora
