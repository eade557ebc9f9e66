/*
 * Switches Qt's own texts to another language by reloading one translator object.
 */
#include "ui/QtTranslations.h"

#include "language/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velmora {

bool UseQtTranslations(int languageIndex)
{
    // One translator for the program's life, owned by the application.
    static QTranslator* const translator = new QTranslator(QCoreApplication::instance());
    // Removed before anything else, so that English and a failed load both leave Qt's texts
    // untranslated; on the first call there is nothing to remove.
    QCoreApplication::removeTranslator(translator);
    const std::string_view name = LanguageFor(languageIndex).LocaleName;
    if (name == "en") return true;
    const QLocale locale(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    if (!translator->load(locale, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace velmora
