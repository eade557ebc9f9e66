#include "language/Language.h"
#include "language/Messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace velmora {
namespace {

// Every LanguageIndex the settings can hold, the five languages and numbers beyond them.
TEST(LanguageTest, TableByLanguageIndex)
{
    const struct {
        int index;
        std::string_view file;
        int preview, restore, about;
        std::u16string_view credit;
    } cases[] = {
        {0, "English.lng", 10, 10, 10, u""},
        {1, "French.lng", 8, 10, 10, u"French translation by Camille Marchetti"},
        {2, "German.lng", 10, 7, 10, u""},
        {3, "Italiano.lng", 10, 10, 8, u"Italian translation by Giulia Ferraro"},
        {4, "Spanish.lng", 8, 10, 10, u""},
        {5, "English.lng", 10, 10, 10, u""},
        {7, "English.lng", 10, 10, 10, u""},
        {-1, "English.lng", 10, 10, 10, u""},
        {INT_MIN, "English.lng", 10, 10, 10, u""},
        {INT_MAX, "English.lng", 10, 10, 10, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const LanguageEntry& language = LanguageFor(c.index);
        EXPECT_EQ(language.FileName, c.file);
        EXPECT_EQ(language.PreviewPoints, c.preview);
        EXPECT_EQ(language.RestorePoints, c.restore);
        EXPECT_EQ(language.AboutPoints, c.about);
        EXPECT_EQ(language.Credit, c.credit);
        EXPECT_EQ(LanguageFilePath("/opt/velmora", c.index), "/opt/velmora/Languages/" + std::string(c.file));
    }
    const std::string_view menu[] = {"English", "French", "German", "Italian", "Spanish"};
    for (int i = 0; i < LanguageCount; ++i) EXPECT_EQ(LanguageFor(i).MenuCaption, menu[i]);
}

// 10 pt is the 13-pixel font of the windows; the smaller ones round to the nearest pixel.
TEST(LanguageTest, PointsToPixelsAt96Dpi)
{
    for (const auto& [points, pixels] : {std::pair{10, 13}, std::pair{8, 11}, std::pair{7, 9}, std::pair{12, 16}}) {
        EXPECT_EQ(PointsToPixels(points), pixels) << points << " pt";
    }
}

class LanguageLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        workFolder = std::filesystem::temp_directory_path() /
                     ("velmora-work-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(workFolder / "Languages");
    }
    void TearDown() override { std::filesystem::remove_all(workFolder); }

    void Write(const std::string& name, std::string_view bytes)
    {
        std::ofstream(workFolder / "Languages" / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string Work() const { return workFolder.string(); }

    std::filesystem::path workFolder;
};

TEST_F(LanguageLoadTest, LoadsTheFileOfTheIndex)
{
    Write("English.lng", "[Velmora]\nFind=Find it\n");
    Write("Italiano.lng", "[Velmora]\nFind=Cerca\n");
    const struct {
        int index;
        std::u16string_view find;
    } cases[] = {{3, u"Cerca"}, {0, u"Find it"}, {7, u"Find it"}, {-1, u"Find it"}, {1, u"Find"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(LoadStartupLanguage(Work(), c.index).ReadString(u"Velmora", u"Find", u"Find"), c.find);
        const LanguageChange change = LoadChosenLanguage(Work(), c.index);
        ASSERT_TRUE(change.File.has_value()) << change.Error;
        EXPECT_TRUE(change.Error.empty());
        EXPECT_EQ(change.File->ReadString(u"Velmora", u"Find", u"Find"), c.find);
    }
}

// At start-up the program must run, in English; on a change the error is for the user and
// the caller keeps the language it has.
TEST_F(LanguageLoadTest, AFileThatIsNotUtf8)
{
    Write("French.lng", "[Velmora]\nPreview=Aper\xE7u\n");
    const LanguageFile atStart = LoadStartupLanguage(Work(), 1);
    EXPECT_TRUE(atStart.IsEmpty());

    const LanguageChange change = LoadChosenLanguage(Work(), 1);
    EXPECT_FALSE(change.File.has_value());
    EXPECT_NE(change.Error.find("French.lng"), std::string::npos) << change.Error;
    EXPECT_NE(change.Error.find("offset 22"), std::string::npos) << change.Error;
}

TEST_F(LanguageLoadTest, NoLanguagesFolderIsEnglish)
{
    std::filesystem::remove_all(workFolder / "Languages");
    EXPECT_TRUE(LoadStartupLanguage(Work(), 2).IsEmpty());
    const LanguageChange change = LoadChosenLanguage(Work(), 2);
    ASSERT_TRUE(change.File.has_value());
    EXPECT_TRUE(change.File->IsEmpty());
}

// Placeholders are filled wherever they stand, as often as they stand; one without its
// argument and a lone % stay as written.
TEST(LanguageTest, FillInReplacesEveryPlaceholderItHasAnArgumentFor)
{
    const struct {
        std::u16string_view text;
        std::u16string expected;
    } cases[] = {
        {u"%1 is mounted on %2 (umount %2)", u"/dev/sdb1 is mounted on /mnt (umount /mnt)"},
        {u"%2 before %1", u"/mnt before /dev/sdb1"},
        {u"%3 has no argument, 100% stays, %", u"%3 has no argument, 100% stays, %"},
        {u"%%1", u"%/dev/sdb1"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillIn(c.text, {u"/dev/sdb1", u"/mnt"}), c.expected) << std::string(c.text.begin(), c.text.end());
}

// An argument goes in as it is: a file named "a%2.txt" does not take the second argument's
// place, as it would if the text were filled one argument after the other.
TEST(LanguageTest, FillInPutsEachArgumentInAsItIs)
{
    EXPECT_EQ(FillIn(u"Cannot create %1: %2", {u"a%2.txt", u"No space left"}), u"Cannot create a%2.txt: No space left");
    EXPECT_EQ(FillIn(u"%1 %2", {u"%1", u"%%2"}), u"%1 %%2");
}

// Say fills numbers in plain digits, the whole range of each type, and UTF-8 names as they are.
TEST(LanguageTest, SayFillsNumbersAndNamesInTheLookupsText)
{
    const LanguageText text{u"Sources", u"Test", u"%1|%2|%3|%4"};
    EXPECT_EQ(Say(EnglishText, text, {std::uint64_t{18446744073709551615u}, std::int64_t{-4096}, 0, "naïve café"}),
              "18446744073709551615|-4096|0|naïve café");
    const TextLookup french = [](const LanguageText&) { return std::u16string(u"%2 sur %1"); };
    EXPECT_EQ(Say(french, text, {3, 40}), "40 sur 3");
}

} // namespace
} // namespace velmora
