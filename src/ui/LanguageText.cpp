#include "ui/LanguageText.h"

#include "language/LanguageFile.h"

namespace velmora {

QString Text(const LanguageFile& language, std::u16string_view section, std::u16string_view key,
             std::u16string_view english)
{
    return QString::fromStdU16String(language.ReadString(section, key, english));
}

QString Text(const LanguageFile& language, const LanguageText& text)
{
    return Text(language, text.Section, text.Key, text.English);
}

QString WithoutMnemonic(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i; // the marked letter, or the second "&" of "&&"
        plain += caption[i];
    }
    return plain;
}

} // namespace velmora
