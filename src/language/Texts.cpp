/*
 * Turns a text and its values into a UTF-8 string: Say asks the lookup for the wording, FillIn
 * puts the values in as UTF-16, and the result is converted last. UTF-8 and number values become
 * UTF-16 when their TextArgument is made.
 */
#include "language/Texts.h"

#include "text/Utf.h"

#include <vector>

namespace velmora {

std::u16string EnglishText(const LanguageText& text)
{
    return std::u16string(text.English);
}

std::u16string FillIn(std::u16string_view text, std::span<const std::u16string> arguments)
{
    std::u16string filled;
    // One pass over `text`, never over what was put in. Only one digit is read, so %10 is argument
    // 1 followed by a 0; %0 and a % at the end stay.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - u'1');
            if (index < arguments.size()) {
                filled += arguments[index];
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

std::u16string FillIn(std::u16string_view text, std::initializer_list<std::u16string_view> arguments)
{
    const std::vector<std::u16string> values(arguments.begin(), arguments.end());
    return FillIn(text, values);
}

TextArgument::TextArgument(std::string_view utf8) : text_(FromUtf8(utf8)) {}

// A large unsigned number arrives as a negative one: 18446744073709551615 comes in as -1, and the
// cast back to unsigned prints it in full.
TextArgument::TextArgument(std::int64_t number, bool isSigned)
    : text_(FromUtf8(isSigned ? std::to_string(number) : std::to_string(static_cast<std::uint64_t>(number))))
{
}

std::string Say(const TextLookup& lookup, const LanguageText& text, std::initializer_list<TextArgument> arguments)
{
    std::vector<std::u16string> values;
    values.reserve(arguments.size());
    for (const TextArgument& argument : arguments) values.push_back(argument.Text());
    return ToUtf8(FillIn(lookup(text), values));
}

} // namespace velmora
