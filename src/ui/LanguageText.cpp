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

} // namespace velmora
