#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The texts of the current language: sections of key=value lines read from a language
// file. Every text on screen is looked up here when it is shown, with the English text
// as the default. An empty LanguageFile gives the defaults: English.
class LanguageFile {
public:
    std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultText) const
    {
        (void)section;
        (void)key;
        return std::u16string(defaultText);
    }
};

} // namespace velmora
