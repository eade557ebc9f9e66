/*
 * Looks up texts in a LanguageFile and converts them from UTF-16 strings to QString, filling in
 * arguments where given.
 */
#include "ui/LanguageText.h"

#include "language/LanguageFile.h"

#include <vector>

namespace velmora {

QString Text(const LanguageFile& language, const LanguageText& text)
{
    return QString::fromStdU16String(language.ReadText(text));
}

QString Text(const LanguageFile& language, const LanguageText& text, std::initializer_list<QString> arguments)
{
    std::vector<std::u16string> values;
    values.reserve(arguments.size());
    for (const QString& argument : arguments) values.push_back(argument.toStdU16String());
    return QString::fromStdU16String(FillIn(language.ReadText(text), values));
}

TextLookup LookupIn(const LanguageFile& language)
{
    // The function keeps a reference, so the LanguageFile must outlive it.
    return [&language](const LanguageText& text) { return language.ReadText(text); };
}

QString WithoutMnemonic(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&Open" becomes "Open" and "A && B" becomes "A & B"; a lone "&" at the very end is kept.
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i; // the marked letter, or the second "&" of "&&"
        plain += caption[i];
    }
    return plain;
}

} // namespace velmora
