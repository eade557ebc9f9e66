/*
 * Tests case-insensitive name matching that works on single UTF-16 units through an upper-case
 * table. The table is checked first at chosen units and then over the whole 16-bit range, because
 * comparison, upper-casing and hashing have to agree with it. Names that compare equal must also
 * hash equal, or a hashed map would miss its keys; the last test checks that in a real map.
 */
#include "text/NameCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace velmora {
namespace {

std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}

TEST(NamesEqual, MatchesThroughTheUpperCaseTableOnly)
{
    struct Case {
        const char* name;
        std::u16string a;
        std::u16string b;
        bool equal;
    };
    // Several unequal pairs differ by 0x20, just as 'A' and 'a' do: '@' is 0x40 and '`' is 0x60.
    // Ignoring that bit would wrongly match them. The Deseret letters are D801 DC28 and D801 DC00;
    // surrogates have no upper case, so the second units differ.
    const Case cases[] = {
        {"ASCII letters", u"Report.TXT", u"report.txt", true},
        {"A umlaut", u"\u00C4rger", u"\u00E4RGER", true},
        {"y diaeresis maps far away", u"\u00FF", u"\u0178", true},
        {"Latin Extended-A pairs", u"\u0101\u012F\u017E", u"\u0100\u012E\u017D", true},
        {"Greek", u"\u03B1\u03B2\u03B3", u"\u0391\u0392\u0393", true},
        {"final sigma is sigma", u"\u03C2", u"\u03C3", true},
        {"micro sign is Greek mu", u"\u00B5", u"\u039C", true},
        {"Cyrillic", u"\u043F\u0440\u0438\u0432\u0435\u0442 \u0451", u"\u041F\u0420\u0418\u0412\u0415\u0422 \u0401", true},
        {"title-case digraph", u"\u01C5", u"\u01C6", true},
        {"dotless i upper-cases to I", u"\u0131", u"i", true},
        {"fullwidth letters", u"\uFF41\uFF5A", u"\uFF21\uFF3A", true},
        {"sharp s is not SS", u"stra\u00DFe", u"STRASSE", false},
        {"sharp s is not capital sharp s", u"\u00DF", u"\u1E9E", false},
        {"dotted capital I is not i", u"\u0130", u"i", false},
        {"brackets are not letters", u"[a]", u"{A}", false},
        {"letters next to non-letters, four at a time", u"`az{@AZ[", u"`AZ{@az[", true},
        {"non-letters 0x20 apart, four at a time", u"x@[y", u"X`{Y", false},
        {"a non-ASCII unit that upper-cases to ASCII", u"\u0131bcdefgh", u"IBCDEFGH", true},
        {"at sign and grave accent", u"@", u"`", false},
        {"multiplication and division signs", u"\u00D7", u"\u00F7", false},
        {"fullwidth brackets", u"\uFF3B", u"\uFF5B", false},
        {"Deseret pair lies outside the BMP", u"\U00010428", u"\U00010400", false},
        {"unpaired surrogates compare as they are", Units({0xD801, u'a'}), Units({0xD801, u'A'}), true},
        {"different unpaired surrogates", Units({0xD801}), Units({0xDC01}), false},
        {"prefix", u"file", u"FILE.txt", false},
        {"empty names", u"", u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NamesEqual(c.a, c.b), c.equal);
        // The swapped order catches a comparison that maps only one side.
        EXPECT_EQ(NamesEqual(c.b, c.a), c.equal);
        // Unequal names may share a hash by chance, so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(NameHash(c.a), NameHash(c.b));
        }
    }
}

TEST(UpcaseUnit, FollowsTheTableAtRunAndPageEdges)
{
    struct Case {
        char16_t unit;
        char16_t upper;
    };
    // Many entries sit on either side of an edge: 0xFF5A maps to 0xFF3A, while 0xFF5B right after
    // it stays as it is. The first and last units, 0x0000 and 0xFFFF, are covered too.
    const Case cases[] = {
        {u'a', u'A'},         {u'z', u'Z'},         {u'{', u'{'},         {u'A', u'A'},
        {0x00DF, 0x00DF},     {0x00E0, 0x00C0},     {0x00F7, 0x00F7},     {0x00FE, 0x00DE},
        {0x0100, 0x0100},     {0x0101, 0x0100},     {0x012F, 0x012E},     {0x0130, 0x0130},
        {0x0131, u'I'},       {0x017F, u'S'},       {0x0345, 0x0399},     {0x1E9E, 0x1E9E},
        {0x10D0, 0x1C90},     {0xFF40, 0xFF40},     {0xFF41, 0xFF21},     {0xFF5A, 0xFF3A},
        {0xFF5B, 0xFF5B},     {0xFFFF, 0xFFFF},     {0x0000, 0x0000},
    };
    for (const Case& c : cases) EXPECT_EQ(UpcaseUnit(c.unit), c.upper) << std::hex << unsigned{c.unit};

    // All 2048 surrogates are tried, so both halves of any pair stay unchanged.
    for (char32_t unit = 0xD800; unit <= 0xDFFF; ++unit)
        ASSERT_EQ(UpcaseUnit(static_cast<char16_t>(unit)), unit) << "surrogates map to themselves";
}

TEST(UpcaseUnit, UpperCaseFormsAreTheirOwnUpperCase)
{
    // Otherwise matching would not be transitive: a = b and b = c but a != c.
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        // The counter is wider than a unit because a char16_t would wrap from 0xFFFF to 0 and the
        // loop would never end.
        const char16_t upper = UpcaseUnit(static_cast<char16_t>(unit));
        ASSERT_EQ(UpcaseUnit(upper), upper) << std::hex << unsigned(unit);
    }
}

TEST(Upcase, MapsEveryUnitAndKeepsTheLength)
{
    // Sharp s stays one unit instead of becoming SS, which keeps the length; final sigma becomes
    // the ordinary capital sigma.
    EXPECT_EQ(Upcase(u"stra\u00DFe \u00E4b \u03C2"), u"STRA\u00DFE \u00C4B \u03A3");
    EXPECT_EQ(Upcase(Units({0xDBFF, u'x'})), Units({0xDBFF, u'X'}));
    EXPECT_EQ(Upcase(u""), u"");
}

TEST(NameHash, SpreadsSimilarNamesOverLowBits)
{
    // Hash tables take the low bits, so names differing in one digit must not pile up.
    constexpr int Count = 1 << 16;
    std::unordered_set<std::uint64_t> hashes;
    // 65536 names over 16384 buckets average 4 each. The bucket count is a power of two, so the
    // remainder below is just the low 14 bits of the hash.
    std::vector<int> buckets(Count / 4);
    for (int i = 0; i < Count; ++i) {
        const std::string narrow = "file_" + std::to_string(i) + ".txt";
        const std::u16string name(narrow.begin(), narrow.end());
        const std::uint64_t hash = NameHash(name);
        hashes.insert(hash);
        ++buckets[hash % buckets.size()];
    }
    // No two of the names may share even a full hash.
    EXPECT_EQ(hashes.size(), std::size_t{Count});
    // The limit of 20 leaves room for ordinary random unevenness but fails when names cluster.
    EXPECT_LE(*std::max_element(buckets.begin(), buckets.end()), 20) << "4 per bucket on average";
}

TEST(NameHasher, KeysAHashedMapWithoutRegardToCase)
{
    std::unordered_map<std::u16string, int, NameHasher, NameEquals> map;
    map[u"\u00C4pfel"] = 1;
    // Same key as the line before, so the value 1 is overwritten by 2 and four assignments leave
    // three entries. Strasse and Straße stay separate.
    map[u"\u00E4PFEL"] = 2;
    map[u"Strasse"] = 3;
    map[u"Stra\u00DFe"] = 4;
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at(u"\u00C4PFEL"), 2);
    // Looking up by string_view compiles only while both NameHasher and NameEquals are
    // transparent; it avoids building a string for the key.
    EXPECT_EQ(map.find(std::u16string_view(u"STRA\u00DFE"))->second, 4);
}

} // namespace
} // namespace velmora
