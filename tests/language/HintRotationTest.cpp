/*
 * Drives a HintRotation through Reset and ShowNewHint and checks the index, the texts and the link
 * address that result. Index 0 is the note without a link, and advances run from 1 to 5 and then
 * return to 1. The object keeps the position, while the language is passed in with each call. The
 * last test checks the table of entries itself.
 */
#include "language/HintRotation.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

using namespace std::string_view_literals;

TEST(HintRotationTest, StartsWithTheNoteAndNoLink)
{
    HintRotation hints;
    const HintTexts start = hints.Reset(LanguageFile());
    EXPECT_EQ(hints.HintIndex(), 0);
    // Only the first sentence is compared; it is 37 characters long.
    EXPECT_EQ(start.Hint.substr(0, 37), u"You may easily unerase deleted files.");
    EXPECT_TRUE(start.LinkCaption.empty());
    EXPECT_FALSE(hints.LinkAddress().has_value()) << "a click on the empty link opens nothing";

    const LanguageFileLoad german = LanguageFile::Parse("[Velmora]\nNote=Hinweis\n"sv);
    EXPECT_EQ(hints.Reset(german.File).Hint, u"Hinweis");
}

// Seven advances run 1..5 and start again; Reset goes back to "nothing shown".
TEST(HintRotationTest, RunsThroughTheFiveEntriesInTurn)
{
    // The last two rows are the sixth and seventh advances: the wrap goes from 5 to 1 and never
    // passes through the note at 0.
    const struct {
        int index;
        std::u16string_view linkCaption;
        std::string_view address;
    } expected[] = {
        {1, u"Download Tessaline now!", "https://www.corvantis.example/download/tessaline/"},
        {2, u"Download Pellucid now!", "https://www.corvantis.example/download/pellucid/"},
        {3, u"Download Scourby now!", "https://www.corvantis.example/download/scourby/"},
        {4, u"Download Inkmarrow now!", "https://www.corvantis.example/download/inkmarrow/"},
        {5, u"Download Wardelle now!", "https://www.corvantis.example/download/wardelle/"},
        {1, u"Download Tessaline now!", "https://www.corvantis.example/download/tessaline/"},
        {2, u"Download Pellucid now!", "https://www.corvantis.example/download/pellucid/"},
    };
    HintRotation hints;
    hints.Reset(LanguageFile());
    for (const auto& step : expected) {
        SCOPED_TRACE(step.index);
        const HintTexts texts = hints.ShowNewHint(LanguageFile());
        EXPECT_EQ(hints.HintIndex(), step.index);
        EXPECT_EQ(texts.LinkCaption, step.linkCaption);
        // The address is an optional, so this comparison also fails when there is none.
        EXPECT_EQ(hints.LinkAddress(), step.address);
        EXPECT_FALSE(texts.Hint.empty());
    }
    // The seventh advance left the index at 2, so the 1 expected after the reset shows that the
    // rotation restarted rather than went on to 3.
    hints.Reset(LanguageFile());
    EXPECT_FALSE(hints.LinkAddress().has_value());
    hints.ShowNewHint(LanguageFile());
    EXPECT_EQ(hints.HintIndex(), 1);
}

// Each advance reads the language current at that moment: a change shows at once.
TEST(HintRotationTest, TextsFollowTheCurrentLanguage)
{
    const LanguageFileLoad italian =
        LanguageFile::Parse("[Products]\nPellucid1=Pellucid cancella.\nPellucid2=Scarica Pellucid ora!\n"sv);
    HintRotation hints;
    // This advance uses up entry 1, so the next one lands on Pellucid, the only product the
    // Italian text words.
    hints.ShowNewHint(LanguageFile());
    const HintTexts second = hints.ShowNewHint(italian.File);
    EXPECT_EQ(second.Hint, u"Pellucid cancella.");
    EXPECT_EQ(second.LinkCaption, u"Scarica Pellucid ora!");
    const HintTexts third = hints.ShowNewHint(italian.File);
    EXPECT_EQ(third.LinkCaption, u"Download Scourby now!") << "a key the file lacks stays English";
}

TEST(HintRotationTest, EveryEntryHasItsOwnKeysAndAddress)
{
    // Sets drop duplicates, so a key shared by two entries, or by a hint and a link, leaves fewer
    // than two keys per entry.
    std::set<std::u16string_view> keys;
    std::set<std::string_view> addresses;
    for (const HintEntry& entry : HintRotation::Entries()) {
        keys.insert(entry.Text.Key);
        keys.insert(entry.Link.Key);
        addresses.insert(entry.Address);
        EXPECT_TRUE(entry.Address.starts_with("https://www.corvantis.example/")) << entry.Address;
    }
    EXPECT_EQ(keys.size(), 2 * HintRotation::Entries().size());
    EXPECT_EQ(addresses.size(), HintRotation::Entries().size());
}

} // namespace
} // namespace velmora
