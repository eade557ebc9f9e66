#pragma once

// Whether the texts a window shows fit the widgets that show them, measured with each
// widget's own font metrics in the room its style leaves for the text.

#include "app/CheckAllHeader.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTextDocument>

#include <climits>
#include <vector>

namespace velmora::test {

// One text that does not fit: which widget, what it says, the room it needs and has.
struct ClippedText {
    QString Widget; // objectName, else the class name
    QString Text;
    QSize Needed;
    QSize Room;
};

namespace detail {

inline QString WidgetName(const QWidget& widget)
{
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
}

inline void Check(std::vector<ClippedText>& clipped, const QString& widget, const QString& text, QSize needed, QSize room)
{
    if (needed.width() > room.width() || needed.height() > room.height())
        clipped.push_back({widget, text, needed, room});
}

// A label's text in its room: one line each unless it wraps at words, where a word longer
// than the room is cut as well.
inline void CheckLabel(std::vector<ClippedText>& clipped, const QLabel& label)
{
    QString text = label.text();
    if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    const int margin = label.margin();
    QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    // With a frame and no indent set, the label keeps half an "x" clear of the frame.
    if (label.indent() > 0) room.adjust(label.indent(), 0, 0, 0);
    else if (label.indent() < 0 && label.frameWidth() > 0) room.adjust(label.fontMetrics().horizontalAdvance('x') / 2, 0, 0, 0);
    const int flags = label.buddy() ? Qt::TextShowMnemonic : 0;
    const QFontMetrics metrics = label.fontMetrics();
    const QSize needed =
        label.wordWrap()
            ? metrics.boundingRect(QRect(0, 0, room.width(), INT_MAX / 2), flags | Qt::TextWordWrap, text).size()
            : metrics.size(flags, text);
    Check(clipped, WidgetName(label), label.text(), needed, room.size());
}

inline void CheckButton(std::vector<ClippedText>& clipped, const QAbstractButton& button, QStyle::SubElement contents)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    QSize needed = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    if (!button.icon().isNull()) needed.rwidth() += button.iconSize().width() + 4;
    Check(clipped, WidgetName(button), button.text(), needed, room.size());
}

// Each shown column title in the room the style leaves beside the section's padding, its
// sort mark and, for the check column, the check box; the header elides a title 4 pixels
// before that room's end.
inline void CheckHeader(std::vector<ClippedText>& clipped, const QHeaderView& header)
{
    const auto* checkHeader = qobject_cast<const CheckAllHeader*>(&header);
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) == 0) continue;
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.rect = QRect(0, 0, header.sectionSize(section), header.height());
        option.section = section;
        option.text = header.model()->headerData(section, header.orientation()).toString();
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
            option.sortIndicator = header.sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                     : QStyleOptionHeader::SortUp;
        const QRect room = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        QSize needed(header.fontMetrics().horizontalAdvance(option.text) + 4, header.fontMetrics().height());
        if (checkHeader && checkHeader->CheckColumn() == section)
            needed.rwidth() += header.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &header) + 2;
        Check(clipped, WidgetName(header) + " column " + QString::number(section), option.text, needed, room.size());
    }
}

} // namespace detail

// Every visible label, push button, check box and column title below `window` (itself
// included) whose text does not fit.
inline std::vector<ClippedText> ClippedTexts(const QWidget& window)
{
    std::vector<ClippedText> clipped;
    const auto shown = [&](const QWidget* widget) { return widget->isVisible(); };
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (shown(label) && !label->text().isEmpty()) detail::CheckLabel(clipped, *label);
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (shown(button) && !button->text().isEmpty()) detail::CheckButton(clipped, *button, QStyle::SE_PushButtonContents);
    for (const QCheckBox* box : window.findChildren<QCheckBox*>())
        if (shown(box) && !box->text().isEmpty()) detail::CheckButton(clipped, *box, QStyle::SE_CheckBoxContents);
    for (const QHeaderView* header : window.findChildren<QHeaderView*>())
        if (shown(header) && header->model()) detail::CheckHeader(clipped, *header);
    return clipped;
}

} // namespace velmora::test
