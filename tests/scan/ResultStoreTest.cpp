#include "scan/ResultStore.h"

#include "scan/ResultEntry.h"
#include "scan/ResultsFile.h"
#include "text/NameCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace velmora {
namespace {

std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}

// The whole store, section by section, for comparing in one go.
using Dump = std::vector<std::pair<std::u16string, std::vector<ResultLine>>>;

Dump DumpOf(const ResultStore& store)
{
    Dump dump;
    for (const std::u16string& name : store.SectionNames()) dump.emplace_back(name, store.Lines(name));
    return dump;
}

TEST(ResultStore, MatchesSectionsAndKeysWithoutRegardToCase)
{
    struct Case {
        const char* name;
        std::u16string section, key;       // as written
        std::u16string findSection, findKey; // as looked up
        bool sectionFound, keyFound;
    };
    const Case cases[] = {
        {"ASCII", u"C:\\Docs\\", u"Report.TXT", u"c:\\DOCS\\", u"report.txt", true, true},
        {"A umlaut", u"C:\\\u00C4rger\\", u"\u00E4pfel", u"c:\\\u00E4RGER\\", u"\u00C4PFEL", true, true},
        {"Greek", u"\u03C6\u03B1\u03BA\u03B5\u03BB\u03BF\u03C2", u"\u03B1\u03C1\u03C7\u03B5\u03AF\u03BF",
         u"\u03A6\u0391\u039A\u0395\u039B\u039F\u03A3", u"\u0391\u03A1\u03A7\u0395\u038A\u039F", true, true},
        {"Cyrillic", u"\u043F\u0430\u043F\u043A\u0430", u"\u0444\u0430\u0439\u043B",
         u"\u041F\u0410\u041F\u041A\u0410", u"\u0424\u0410\u0419\u041B", true, true},
        {"sharp s in the key is not SS", u"S", u"Stra\u00DFe", u"s", u"STRASSE", true, false},
        {"sharp s in the section is not SS", u"Stra\u00DFe", u"k", u"STRASSE", u"k", false, false},
        {"key of another length", u"S", u"file", u"S", u"file ", true, false},
        {"characters outside the BMP are not folded", u"S", u"\U00010428", u"S", u"\U00010400", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultStore store;
        ASSERT_TRUE(store.Write(c.section, c.key, "value"));
        EXPECT_EQ(store.HasSection(c.findSection), c.sectionFound);
        EXPECT_EQ(store.Read(c.findSection, c.findKey), c.keyFound ? std::optional<std::string>("value") : std::nullopt);
        EXPECT_EQ(store.Lines(c.findSection).size(), c.sectionFound ? 1u : 0u);

        store.Write(c.findSection, c.findKey, "again");
        EXPECT_EQ(store.SectionCount(), c.sectionFound ? 1u : 2u);
        EXPECT_EQ(store.LineCount(), c.keyFound ? 1u : 2u);
    }
}

TEST(ResultStore, ReplacesALineWhereItStandsWithTheNewKeyText)
{
    ResultStore store;
    store.Write(u"S", u"alpha", "1");
    store.Write(u"S", u"beta", "2");
    store.Write(u"S", u"gamma", "3");

    store.Write(u"S", u"BETA", "9"); // same value length
    EXPECT_EQ(store.Lines(u"S"), (std::vector<ResultLine>{{u"alpha", "1"}, {u"BETA", "9"}, {u"gamma", "3"}}));

    store.Write(u"s", u"Beta", "a longer value");
    store.Write(u"S", u"ALPHA", "");
    EXPECT_EQ(store.Lines(u"S"),
              (std::vector<ResultLine>{{u"ALPHA", ""}, {u"Beta", "a longer value"}, {u"gamma", "3"}}));
    EXPECT_EQ(store.Read(u"S", u"beta"), "a longer value");
    EXPECT_EQ(store.LineCount(), 3u);
    EXPECT_EQ(store.SectionNames(), std::vector<std::u16string>{u"S"}) << "the section keeps its first name";
}

TEST(ResultStore, AppendsNewSectionsAndLinesInOrder)
{
    ResultStore store;
    store.Write(u"C:\\B\\", u"z.txt", "1");
    store.Write(u"C:\\A\\", u"y.txt", "2");
    store.Write(u"c:\\b\\", u"a.txt", "3");
    store.Write(u"C:\\C\\", u"x.txt", "4");
    store.Write(u"C:\\A\\", u"b.txt", "5");

    const Dump expected = {
        {u"C:\\B\\", {{u"z.txt", "1"}, {u"a.txt", "3"}}},
        {u"C:\\A\\", {{u"y.txt", "2"}, {u"b.txt", "5"}}},
        {u"C:\\C\\", {{u"x.txt", "4"}}},
    };
    EXPECT_EQ(DumpOf(store), expected);
    EXPECT_EQ(store.SectionCount(), 3u);
    EXPECT_EQ(store.LineCount(), 5u);
}

TEST(ResultStore, KeepsKeysApartFromValues)
{
    ResultStore store;
    store.Write(u"S", u"a=b", "c=d");
    store.Write(u"S", u"a", "plain");
    EXPECT_EQ(store.Read(u"S", u"a=b"), "c=d");
    EXPECT_EQ(store.Read(u"S", u"a"), "plain");
    EXPECT_EQ(store.Lines(u"S"), (std::vector<ResultLine>{{u"a=b", "c=d"}, {u"a", "plain"}}));
}

TEST(ResultStore, KeepsNamesAsTheyAreIncludingUnpairedSurrogates)
{
    ResultStore store;
    const std::u16string section = Units({u'd', 0xD800, u'r'});
    const std::u16string key = Units({0xDC00, u'x', u'\0', u'y'});
    store.Write(section, key, std::string("v\0\xFF", 3));
    EXPECT_EQ(store.SectionNames(), std::vector<std::u16string>{section});
    EXPECT_EQ(store.Lines(Units({u'D', 0xD800, u'R'})), (std::vector<ResultLine>{{key, std::string("v\0\xFF", 3)}}));
    EXPECT_FALSE(store.Read(section, Units({0xDC01, u'x', u'\0', u'y'})));
}

TEST(ResultStore, AnswersForWhatIsNotThere)
{
    ResultStore store;
    EXPECT_FALSE(store.HasSection(u"S"));
    EXPECT_FALSE(store.Read(u"S", u"k"));
    EXPECT_TRUE(store.Lines(u"S").empty());
    EXPECT_TRUE(store.SectionNames().empty());

    store.Write(u"S", u"k", "v");
    EXPECT_FALSE(store.Read(u"S", u"other"));
    EXPECT_FALSE(store.Read(u"T", u"k"));
    EXPECT_TRUE(store.Lines(u"T").empty());

    store.Clear();
    EXPECT_EQ(store.SectionCount(), 0u);
    EXPECT_EQ(store.LineCount(), 0u);
    EXPECT_FALSE(store.HasSection(u"S"));
    EXPECT_FALSE(store.Read(u"S", u"k"));
    store.Write(u"T", u"k", "w");
    EXPECT_EQ(DumpOf(store), (Dump{{u"T", {{u"k", "w"}}}}));
}

TEST(ResultStore, AgreesWithASimpleModelOverManyWrites)
{
    // The tables grow many times over; every answer is checked against plain maps.
    std::map<std::u16string, std::size_t> sectionOf;       // upper-cased name -> index
    std::vector<std::pair<std::u16string, std::vector<ResultLine>>> model;
    ResultStore store;
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const std::u16string forms[] = {u"file_", u"FILE_", u"Fil\u00C9_", u"fil\u00E9_"};

    for (int i = 0; i < 60000; ++i) {
        const std::u16string section = u"C:\\Folder" + std::u16string(1, static_cast<char16_t>(u'a' + next() % 26)) +
                                       std::u16string(1, static_cast<char16_t>(u'0' + next() % 10)) + u"\\";
        const std::string number = std::to_string(next() % 3000);
        const std::u16string key = forms[next() % 4] + std::u16string(number.begin(), number.end());
        const std::string value = MakeEntryValue(i, next() % 100000, "2017-03-14 09:05:12");
        store.Write(i % 2 ? section : Upcase(section), key, value);

        auto [it, made] = sectionOf.emplace(Upcase(section), model.size());
        if (made) model.push_back({i % 2 ? section : Upcase(section), {}});
        auto& lines = model[it->second].second;
        auto line = std::find_if(lines.begin(), lines.end(), [&](const ResultLine& l) { return NamesEqual(l.Key, key); });
        if (line == lines.end()) lines.push_back({key, value});
        else *line = {key, value};
    }

    EXPECT_EQ(DumpOf(store), model);
    std::size_t lineCount = 0;
    for (const auto& [name, lines] : model) {
        lineCount += lines.size();
        for (const ResultLine& line : lines) ASSERT_EQ(store.Read(Upcase(name), Upcase(line.Key)), line.Value);
    }
    EXPECT_EQ(store.LineCount(), lineCount);
}

TEST(ResultStore, LinesOfAnyLengthAroundItsChunksReadBackWhole)
{
    // Lines are cut from shared chunks of 64 KiB: lines that fill one, overrun one, or need
    // a chunk of their own, with keys of odd lengths, must each read back as written and
    // leave their neighbours whole, replaced by a longer or a shorter value too.
    const std::size_t sizes[] = {1, 65535, 3, 65536 - 8, 7, 200000, 0, 40000, 40000, 65536 * 3 + 1, 5};
    ResultStore store;
    std::vector<ResultLine> written;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string number = std::to_string(i);
        const std::u16string key = u"k" + std::u16string(i, u'\u00E9') + std::u16string(number.begin(), number.end());
        const std::string value(sizes[i], static_cast<char>('a' + i));
        ASSERT_TRUE(store.Append(u"C:\\", key, value));
        written.push_back({key, value});
    }
    EXPECT_EQ(store.Lines(u"C:\\"), written);
    for (std::size_t i = 0; i < written.size(); i += 2) {
        written[i].Value = std::string(sizes[(i + 5) % std::size(sizes)], static_cast<char>('A' + i));
        ASSERT_TRUE(store.Write(u"C:\\", written[i].Key, written[i].Value));
    }
    EXPECT_EQ(store.Lines(u"C:\\"), written);
    for (const ResultLine& line : written) EXPECT_EQ(store.Read(u"c:\\", line.Key), line.Value);
    store.Clear();
    EXPECT_EQ(store.LineCount(), 0u);
    ASSERT_TRUE(store.Append(u"D:\\", u"after", "clear"));
    EXPECT_EQ(store.Read(u"D:\\", u"after"), "clear");
}

// Results files written into a folder of the test's own.
class ResultsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              ("velmora-results-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string File(const std::string& bytes, const std::string& name = "results.ini")
    {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path dir;
};

TEST_F(ResultsFileTest, ReadsSectionsAndLines)
{
    struct Case {
        const char* name;
        std::string text;
        Dump sections;
    };
    const Case cases[] = {
        {"CR LF, LF and CR line ends, none at the end", "[A]\r\nx=1\ny=2\rz=3\r\n\r\n[B]\rw=4",
         {{u"A", {{u"x", "1"}, {u"y", "2"}, {u"z", "3"}}}, {u"B", {{u"w", "4"}}}}},
        {"byte-order mark", "\xEF\xBB\xBF[A]\nx=1\n", {{u"A", {{u"x", "1"}}}}},
        {"byte-order mark only at the start", "[A]\n\xEF\xBB\xBFx=1\n", {{u"A", {{u"\uFEFFx", "1"}}}}},
        {"blanks around names, keys and values", "  [ My Docs ]\t\n\t key one \t=\t a = b \t\n",
         {{u"My Docs", {{u"key one", "a = b"}}}}},
        {"ignored lines", "x=1\n\n[A]\n\njunk\n   \n; note\nk=v\n", {{u"A", {{u"k", "v"}}}}},
        {"empty key and empty value", "[A]\n=v\nk=\n", {{u"A", {{u"", "v"}, {u"k", ""}}}}},
        {"duplicate key replaces the earlier line", "[A]\nx=1\ny=2\nX=3\n", {{u"A", {{u"X", "3"}, {u"y", "2"}}}}},
        {"a section seen twice", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n",
         {{u"A", {{u"x", "1"}, {u"z", "3"}}}, {u"B", {{u"y", "2"}}}}},
        {"name runs from the first [ to the last ]", "[[a]b] tail\nk=v\n", {{u"[a]b", {{u"k", "v"}}}}},
        {"a [ without ] is a key line", "[A]\n[k=v\n", {{u"A", {{u"[k", "v"}}}}},
        {"empty section header", "[]\nk=v\n[S]\n", {{u"", {{u"k", "v"}}}}},
        {"ill-formed UTF-8", "[\xFF" "A]\nk\xC3=v\xFF\n", {{u"\uFFFDA", {{u"k\uFFFD", "v\xFF"}}}}},
        {"UTF-8 names", "[C:\\\xC3\x84rger\\]\n\xE6\x96\x87.txt=1#2#\n", {{u"C:\\\u00C4rger\\", {{u"\u6587.txt", "1#2#"}}}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [store, status] = LoadResultsFile(File(c.text));
        EXPECT_EQ(status, LoadStatus::Loaded);
        EXPECT_EQ(DumpOf(store), c.sections);
    }
}

TEST_F(ResultsFileTest, SaysWhyNothingWasLoaded)
{
    const std::string file = File("[A]\nx=1\n");
    struct Case {
        const char* name;
        std::string path;
        LoadStatus status;
    };
    const Case cases[] = {
        {"missing file", (dir / "absent.ini").string(), LoadStatus::Missing},
        {"empty path", "", LoadStatus::Missing},
        {"a file taken for a folder", file + "/results.ini", LoadStatus::Missing},
        {"a folder", dir.string(), LoadStatus::Unreadable},
        {"an endless device", "/dev/zero", LoadStatus::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [store, status] = LoadResultsFile(c.path);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(store.SectionCount(), 0u);
    }
}

TEST_F(ResultsFileTest, ReadErrorLeavesTheStoreEmpty)
{
    // A regular file whose read fails: this process's memory at address 0.
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
    auto [store, status] = LoadResultsFile("/proc/self/mem");
    EXPECT_EQ(status, LoadStatus::Unreadable);
    EXPECT_EQ(store.SectionCount(), 0u);
}

TEST_F(ResultsFileTest, LongLinesAcrossReadsAndOverlongLines)
{
    const std::string longValue(300 * 1024, 'v');
    const std::string overlong(2 * 1024 * 1024, 'z');
    const std::string text = "[A]\r\nlong=" + longValue + "\r\nx=1\r\n" + "y=" + overlong + "\r\nlost=1\r\n[B]\r\nv=3\r\n";
    auto [store, status] = LoadResultsFile(File(text));
    EXPECT_EQ(status, LoadStatus::Loaded);
    EXPECT_EQ(DumpOf(store), (Dump{{u"A", {{u"long", longValue}, {u"x", "1"}}}, {u"B", {{u"v", "3"}}}}));
}

TEST_F(ResultsFileTest, SurvivesABinaryFile)
{
    std::string bytes = "[S]\n";
    std::uint32_t seed = 7;
    for (int i = 0; i < 4 * 1024 * 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.push_back(static_cast<char>(seed >> 24));
    }
    auto [store, status] = LoadResultsFile(File(bytes));
    EXPECT_EQ(status, LoadStatus::Loaded);
    EXPECT_TRUE(store.HasSection(u"S"));
}

TEST(ResultEntry, ParsesValuesOfTheScanLayout)
{
    struct Case {
        const char* value;
        std::optional<ResultEntry> entry;
    };
    const Case cases[] = {
        {"40960#1200#2017-03-14 09:05:12", ResultEntry{40960, 1200, "2017-03-14 09:05:12"}},
        {"0#0#", ResultEntry{0, 0, ""}},
        {"5#6", ResultEntry{5, 6, ""}},
        {"1#2#a#b", ResultEntry{1, 2, "a#b"}},
        {"9223372036854775807#-1#x", ResultEntry{INT64_MAX, -1, "x"}},
        {"9223372036854775808#1#x", std::nullopt},
        {"", std::nullopt},
        {"40960", std::nullopt},
        {"#1200#date", std::nullopt},
        {"40960##date", std::nullopt},
        {"4096x#1#date", std::nullopt},
        {" 1#2#date", std::nullopt},
        {"+1#2#date", std::nullopt},
        {"0x10#2#date", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseEntryValue(c.value), c.entry);
    }
}

TEST(ResultEntry, MakesValuesThatParseBack)
{
    EXPECT_EQ(MakeEntryValue(40960, 1200, "2017-03-14 09:05:12"), "40960#1200#2017-03-14 09:05:12");
    EXPECT_EQ(MakeEntryValue(INT64_MIN, 0, ""), "-9223372036854775808#0#");
    const ResultEntry entry{123456789012, 42, "x#y"};
    EXPECT_EQ(ParseEntryValue(MakeEntryValue(entry.RecordOffset, entry.Size, entry.DateTime)), entry);
}

} // namespace
} // namespace velmora
