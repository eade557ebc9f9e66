/*
 * Checks the conversions between UTF-16 and UTF-8. Well-formed text must convert exactly both
 * ways, which a table of boundary characters and a long round trip cover. Ill-formed input never
 * makes a conversion fail in these cases: U+FFFD takes the place of the bad part, and the tables
 * fix how many of them appear.
 */
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}

TEST(Utf, ConvertsWellFormedTextBothWays)
{
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    // The text with a NUL is given its length of 3, as a plain literal would end at the NUL. The
    // emoji's literal is split before "b" because \x80b would be read as one hex escape.
    const Case cases[] = {
        {"empty", u"", ""},
        {"ASCII longer than one word", u"C:\\Users\\u123\\Documents\\file_000123.txt",
         "C:\\Users\\u123\\Documents\\file_000123.txt"},
        {"two bytes", u"caf\u00E9 \u00C4", "caf\xC3\xA9 \xC3\x84"},
        {"last two-byte unit", u"\u07FF", "\xDF\xBF"},
        {"first three-byte unit", u"\u0800", "\xE0\xA0\x80"},
        {"three bytes", u"\u20AC \u6587\u4EF6", "\xE2\x82\xAC \xE6\x96\x87\xE4\xBB\xB6"},
        {"last BMP unit", u"\uFFFF", "\xEF\xBF\xBF"},
        {"first four-byte character", u"\U00010000", "\xF0\x90\x80\x80"},
        {"emoji between ASCII", u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
        {"last character", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"embedded NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    }
}

TEST(Utf, EveryCharacterSurvivesARoundTrip)
{
    std::u16string all;
    // The counter is wider than 16 bits, since a char16_t could never exceed 0xFFFF and the loop
    // would not end. Surrogates are left out because alone they don't survive the conversion.
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<char16_t>(c));
    // The step is one less than the 0x400 characters that share a high surrogate, so from the
    // second step the high one rises by one while the low one falls by one: U+103FF is D800 DFFF,
    // U+107FE is D801 DFFE. That meets each high and each low surrogate, and 1025 steps end
    // exactly on U+10FFFF.
    for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF) {
        all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(ToUtf8, TurnsUnpairedSurrogatesIntoReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    // In the last case the first D83D has no partner and is replaced, but the second must still
    // pair with DE00 and give U+1F600.
    const Case cases[] = {
        {"lone high", Units({u'a', 0xD83D, u'b'}), "a" + fffd + "b"},
        {"lone low", Units({0xDE00}), fffd},
        {"high at the end", Units({u'x', 0xD83D}), "x" + fffd},
        {"low before high", Units({0xDE00, 0xD83D}), fffd + fffd},
        {"two highs then a low", Units({0xD83D, 0xD83D, 0xDE00}), fffd + "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    }
}

TEST(FromUtf8, ReplacesEachMaximalIllFormedPartOnce)
{
    constexpr char16_t R = 0xFFFD;
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // A part is the longest start of a valid sequence: E2 82 could still become a character, so
    // both bytes give one replacement. E0 can't be followed by 80, so E0 80 AF falls into three
    // parts.
    const Case cases[] = {
        {"stray continuation byte", "a\x80" "b", Units({u'a', R, u'b'})},
        {"bytes that never occur", "\xFF\xFE\xC0\xC1\xF5", Units({R, R, R, R, R})},
        {"overlong two-byte slash", "\xC0\xAF", Units({R, R})},
        {"overlong three-byte form", "\xE0\x80\xAF", Units({R, R, R})},
        {"overlong four-byte form", "\xF0\x8F\xBF\xBF", Units({R, R, R, R})},
        {"encoded surrogate", "\xED\xA0\x80", Units({R, R, R})},
        {"past U+10FFFF", "\xF4\x90\x80\x80", Units({R, R, R, R})},
        {"truncated at the end", "ok\xE2\x82", Units({u'o', u'k', R})},
        {"truncated four-byte before ASCII", "\xF0\x9F\x98x", Units({R, u'x'})},
        {"truncated before a new lead", "\xE2\x82\xC3\xA9", Units({R, 0x00E9})},
        {"lead alone at the end", "a\xC3", Units({u'a', R})},
        {"bad byte inside an ASCII run", "abcdefgh\x80ijklmnopq", u"abcdefgh\uFFFDijklmnopq"},
        {"well-formed U+FFFD stays", "\xEF\xBF\xBD", Units({R})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromUtf8(c.utf8), c.utf16);
    }
}

} // namespace
} // namespace velmora
