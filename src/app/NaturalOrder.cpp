/*
 * Builds a new collator per call from the default QLocale; one made earlier keeps its language.
 */
#include "app/NaturalOrder.h"

#include <QLocale>

namespace velmora {

QCollator NaturalOrder()
{
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace velmora
