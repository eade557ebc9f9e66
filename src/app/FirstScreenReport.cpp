/*
 * Gathers the lines with Qt's child search, which finds controls at any depth; drop-down lists are
 * reported even when hidden.
 */
#include "app/FirstScreenReport.h"

#include "ui/LanguageText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QStringList>
#include <QWidget>

namespace velmora {

QString FirstScreenReport(const QWidget& window)
{
    QStringList lines{"title: " + window.windowTitle()};
    for (const QComboBox* list : window.findChildren<QComboBox*>())
        for (int i = 0; i < list->count(); ++i) lines << "choice: " + list->itemText(i);
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window)) lines << "button: " + WithoutMnemonic(button->text());
    return lines.join('\n');
}

} // namespace velmora
