/*
 * Paints a small folder icon in code: a tab first, then a shaded body over its lower edge. The
 * flag only picks the colours; the shape is the same for both.
 */
#include "ui/FolderImages.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

struct FolderColours {
    QColor fill;
    QColor light; // the top of the body, for a little depth
    QColor outline;
};

FolderColours ColoursFor(bool exists)
{
    if (exists) return {QColor(0xF2, 0xC0, 0x3A), QColor(0xFB, 0xDE, 0x7E), QColor(0x9A, 0x6B, 0x0C)};
    return {QColor(0x5C, 0xB8, 0x4E), QColor(0x97, 0xD8, 0x84), QColor(0x2E, 0x6E, 0x25)};
}

} // namespace

QPixmap FolderImage(bool exists)
{
    const FolderColours colours = ColoursFor(exists);
    QPixmap image(16, 16);
    // A new pixmap's content is undefined, so it is cleared before painting; the area around the
    // folder stays transparent.
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel coordinates put the 1 px outline on whole pixels.
    painter.setPen(QPen(colours.outline, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    QPainterPath tab;
    tab.moveTo(1.5, 4.5);
    tab.lineTo(1.5, 3.0);
    tab.quadTo(1.5, 2.5, 2.0, 2.5);
    tab.lineTo(5.5, 2.5);
    tab.lineTo(7.0, 4.0);
    tab.lineTo(7.0, 4.5);
    tab.closeSubpath();
    painter.setBrush(colours.fill.darker(110));
    painter.drawPath(tab);

    const QRectF body(1.5, 4.5, 13.0, 9.0);
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    shade.setColorAt(0.0, colours.light);
    // The body is 9 px high, so the light top fades out after about 4 px and the rest is plain
    // fill.
    shade.setColorAt(0.45, colours.fill);
    shade.setColorAt(1.0, colours.fill);
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 1.2, 1.2);
    return image;
}

} // namespace velmora
