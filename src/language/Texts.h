#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora {

// A text of the language file: where it stands and what it says in English, the default
// when the file lacks it. Every text the program shows is one of these, listed in
// EveryText (TextTable.h).
struct LanguageText {
    std::u16string_view Section;
    std::u16string_view Key;
    std::u16string_view English;
};

// A text in the chosen language: the window's reads the language file, EnglishText gives
// the built-in English the command-line tool prints.
using TextLookup = std::function<std::u16string(const LanguageText&)>;
std::u16string EnglishText(const LanguageText& text);

// `text` with %1, %2, ... replaced by `arguments` in order, every time each stands; a
// number without its argument stays as it is. An argument is put in as it is: a "%1" in a
// file name is not filled in again. The one way placeholders are filled, in the window too.
std::u16string FillIn(std::u16string_view text, std::span<const std::u16string> arguments);
std::u16string FillIn(std::u16string_view text, std::initializer_list<std::u16string_view> arguments);

// One value for a placeholder: UTF-8 or UTF-16 text, or a number in plain decimal digits.
class TextArgument {
public:
    TextArgument(std::string_view utf8);
    TextArgument(const std::string& utf8) : TextArgument(std::string_view(utf8)) {}
    TextArgument(const char* utf8) : TextArgument(std::string_view(utf8)) {}
    TextArgument(std::u16string_view text) : text_(text) {}
    TextArgument(const std::u16string& text) : text_(text) {}
    template <std::integral Number>
        requires(!std::same_as<Number, bool> && !std::same_as<Number, char>)
    TextArgument(Number number) : TextArgument(static_cast<std::int64_t>(number), std::is_signed_v<Number>)
    {
    }

    const std::u16string& Text() const { return text_; }

private:
    TextArgument(std::int64_t number, bool isSigned);
    std::u16string text_;
};

// `text` in the lookup's language with its placeholders filled in, as UTF-8.
std::string Say(const TextLookup& lookup, const LanguageText& text, std::initializer_list<TextArgument> arguments = {});

} // namespace velmora
