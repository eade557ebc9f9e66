#include "ui/LinkLabel.h"

#include "ui/UiFont.h"

#include <QMouseEvent>

namespace velmora {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    QFont link = UiFont(13);
    link.setUnderline(true);
    setFont(link);
    // Only the label itself: a rule without a selector would colour its tooltip as well.
    setStyleSheet("velmora--LinkLabel { color: blue; background: transparent; }");
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A press that is dragged off the label before release opens nothing, as with a button.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

} // namespace velmora
