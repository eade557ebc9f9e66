// The five language files that ship beside the executables.

#include "language/Language.h"
#include "language/LanguageFile.h"
#include "language/MessageTexts.h"
#include "language/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace velmora {
namespace {

// The table's keys by section, each once: Message5 stands for two texts.
std::map<std::u16string, std::set<std::u16string>> TableKeys()
{
    std::map<std::u16string, std::set<std::u16string>> keys;
    for (const LanguageText* text : EveryText()) keys[std::u16string(text->Section)].emplace(text->Key);
    return keys;
}

// The placeholders a text fills, in order of their numbers, once each: "%1 of %2" gives {1, 2}.
std::set<int> Placeholders(std::u16string_view text)
{
    std::set<int> numbers;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9') numbers.insert(text[i + 1] - u'0');
    return numbers;
}

std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string ShippedFile(int languageIndex)
{
    return std::string(VELMORA_BIN_DIR) + "/Languages/" + std::string(LanguageFor(languageIndex).FileName);
}

class LanguageFilesTest : public ::testing::TestWithParam<int> {};

// Every text of the table, nothing else, each once, none empty: a missing key would show
// English in the middle of another language, an extra one is a typo the program never reads.
TEST_P(LanguageFilesTest, HoldsEveryTextOnceAndNothingElse)
{
    const std::string path = ShippedFile(GetParam());
    const LanguageFileLoad load = LanguageFile::Load(path);
    ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded) << path << ": " << load.Error;

    const auto table = TableKeys();
    std::vector<std::u16string> expectedSections;
    for (const auto& [section, keys] : table) expectedSections.push_back(section);
    std::vector<std::u16string> sections = load.File.SectionNames();
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, expectedSections);

    std::size_t keyCount = 0;
    for (const auto& [section, keys] : table) {
        std::vector<std::u16string> found = load.File.KeyNames(section);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, std::vector<std::u16string>(keys.begin(), keys.end())) << Narrow(section);
        for (const std::u16string& key : keys)
            EXPECT_FALSE(load.File.ReadString(section, key, u"").empty()) << Narrow(key);
        keyCount += keys.size();
    }

    // A key written twice is dropped silently by the reader, so count the lines themselves.
    std::istringstream lines(ReadBytes(path));
    std::size_t keyLines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ';' && line[0] != '[' && line.find('=') != std::string::npos) ++keyLines;
    }
    EXPECT_EQ(keyLines, keyCount);
}

// A translation fills the placeholders its English fills, no more and no fewer: one it
// leaves out drops a number or a name from the message, one the English lacks shows as "%3".
TEST_P(LanguageFilesTest, FillsThePlaceholdersItsEnglishFills)
{
    const LanguageFileLoad load = LanguageFile::Load(ShippedFile(GetParam()));
    ASSERT_TRUE(load.Usable()) << load.Error;
    for (const LanguageText* text : EveryText())
        EXPECT_EQ(Placeholders(load.File.ReadText(*text)), Placeholders(text->English))
            << Narrow(text->Section) << "/" << Narrow(text->Key);
}

// Each product's texts name it, and its link follows "Download <name> now!" in the language.
TEST_P(LanguageFilesTest, ProductTextsNameTheirProduct)
{
    const LanguageFileLoad load = LanguageFile::Load(ShippedFile(GetParam()));
    ASSERT_TRUE(load.Usable()) << load.Error;
    const std::u16string_view products[] = {u"Tessaline", u"Pellucid", u"Scourby", u"Inkmarrow", u"Wardelle", u"Durnwick"};
    std::u16string pattern; // what every link caption has around the name
    for (std::u16string_view product : products) {
        SCOPED_TRACE(Narrow(product));
        const std::u16string description = load.File.ReadString(u"Products", std::u16string(product) + u"1", u"");
        const std::u16string link = load.File.ReadString(u"Products", std::u16string(product) + u"2", u"");
        EXPECT_NE(description.find(product), std::u16string::npos);
        const std::size_t at = link.find(product);
        ASSERT_NE(at, std::u16string::npos);
        const std::u16string around = link.substr(0, at) + u"*" + link.substr(at + product.size());
        if (pattern.empty()) pattern = around;
        EXPECT_EQ(around, pattern);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFilesTest, ::testing::Range(0, LanguageCount),
                         [](const auto& info) { return std::string(LanguageFor(info.param).MenuCaption); });

// The English file says what the program says without any file. Message5 has two wordings
// built in: the file gives both places the longer one.
TEST(EnglishFileTest, MatchesTheBuiltInTexts)
{
    const LanguageFileLoad load = LanguageFile::Load(ShippedFile(0));
    ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded) << load.Error;
    for (const LanguageText* text : EveryText()) {
        if (text == &Messages::CancelScan) continue;
        EXPECT_EQ(load.File.ReadString(text->Section, text->Key, u""), text->English) << Narrow(text->Key);
    }
}

} // namespace
} // namespace velmora
