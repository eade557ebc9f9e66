/*
 * Builds the message box and refits it to each text it is given. BuildMessageFrame sets the usual
 * geometry and returns the label; ShowMessageText measures the text in that label's font, settles
 * the width before the height, and passes the growth on to the box and the button row. Sizes start
 * from the usual constants and not from the current box, so a short text after a long one shrinks
 * the box again.
 */
#include "ui/MessageFrame.h"

#include "ui/FixedBox.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace velmora {

namespace {

constexpr QRect UsualMessage(16, 32, 260, 68);
constexpr QSize UsualBox(294, 171);
constexpr int ButtonTop = 120, ButtonGap = 13;
// Wider than this, a long path wraps inside its word instead.
constexpr int WidestMessage = 600;

} // namespace

QLabel* BuildMessageFrame(QDialog& box, const char* objectName, const QString& title)
{
    SetUpFixedBox(box, objectName, title, UsualBox);
    auto* label = new QLabel(&box);
    label->setObjectName("messageLabel");
    label->setGeometry(UsualMessage);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void ShowMessageText(QDialog& box, QLabel& label, const QString& text, std::initializer_list<QPushButton*> buttons)
{
    const QFontMetrics metrics(label.font());
    const auto needed = [&](const QString& shown, int width) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::AlignCenter | Qt::TextWordWrap, shown).size();
    };
    QString shown = text;
    int width = UsualMessage.width();
    QSize size = needed(shown, width);
    if (size.width() > WidestMessage) {
        // A path wider than any box may break after each of its separators.
        shown.replace(u'/', QStringLiteral("/\u200B"));
        size = needed(shown, width);
    }
    if (size.width() > width) {
        width = std::min(size.width(), WidestMessage);
        // A wider label needs fewer lines, so the height is measured again at the new width.
        size = needed(shown, width);
    }
    label.setText(shown);
    const int height = std::max(UsualMessage.height(), size.height());
    label.setGeometry(UsualMessage.x(), UsualMessage.y(), width, height);
    const int grownWidth = width - UsualMessage.width(), grownHeight = height - UsualMessage.height();
    box.setFixedSize(UsualBox + QSize(grownWidth, grownHeight));

    // Starts at minus one gap because the loop adds a gap per button: two 75 px buttons give -13 +
    // 88 + 88 = 163, the row without a trailing gap.
    int row = -ButtonGap;
    for (const QPushButton* button : buttons) row += button->width() + ButtonGap;
    int x = (box.width() - row - 3) / 2;
    for (QPushButton* button : buttons) {
        button->move(x, ButtonTop + grownHeight);
        x += button->width() + ButtonGap;
    }
}

} // namespace velmora
