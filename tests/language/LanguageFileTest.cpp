/*
 * Checks how LanguageFile turns bytes into sections and keys, and what it reports when it cannot.
 * Format rules and UTF-8 checks go through Parse on bytes in memory, while Load is run on real
 * files in a temporary folder made for each test. A missing file counts as usable and empty, so
 * lookups fall back to the caller's default. Text that is not UTF-8 and files that cannot be read
 * are errors and not usable.
 */
#include "language/LanguageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

using namespace std::string_view_literals;

// Passed as the fallback in each lookup. None of the sample files contains it, so a key that is
// absent can be told from one whose value is empty.
constexpr std::u16string_view Default = u"<default>";

// For trace messages only, and lossy: each UTF-16 unit beyond ASCII becomes a question mark, so
// "über" prints as "?ber".
std::string ToUtf8ForMessage(std::u16string_view text)
{
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

TEST(LanguageFileTest, ReadsTextAsTheFormatSays)
{
    struct Lookup {
        std::u16string_view section, key, expected;
    };
    // `file` is built from sv literals, which take their length from the literal. A plain C string
    // would stop at the first NUL and drop the rest of the sample.
    struct Case {
        const char* name;
        std::string_view file;
        std::vector<Lookup> lookups;
    };
    // Some literals are split, as in "\x9C" "ber", because a hex escape swallows every hex digit
    // after it and b and e are such digits. In the case about brackets, "[T" and "]" have no '='
    // and define nothing, while "[T=1" is an ordinary line that gives the key "[T" the value 1 in
    // section S. In the line-end case "\n\r" makes an empty line between C and D, which is
    // harmless.
    const Case cases[] = {
        {"a byte-order mark is skipped, so the first header counts",
         "\xEF\xBB\xBF[Velmora]\r\nAbout=\xC3\x9C" "ber"sv, {{u"Velmora", u"About", u"Über"}}},
        {"CR LF, LF and CR all end lines", "[S]\rA=1\nB=2\r\nC=3\n\rD=4"sv,
         {{u"S", u"A", u"1"}, {u"S", u"B", u"2"}, {u"S", u"C", u"3"}, {u"S", u"D", u"4"}}},
        {"blanks in the brackets and around '=', names in other letter case",
         "[  velmora ]\n  aBOUT  =  Info  "sv, {{u"Velmora", u"About", u"Info"}, {u"VELMORA", u"about", u"Info"}}},
        {"letter case beyond ASCII", "[\xC3\x9C" "BER]\n\xC3\x84=1"sv, {{u"über", u"ä", u"1"}}},
        {"lines are trimmed of every character up to U+0020",
         "\t[S]\x01\n\x1F K\t=\tv w\x02 \n"sv, {{u"S", u"K", u"v w"}}},
        {"comment lines, also indented ones", "[S]\n;K=commented\n  ;L=also\nK=real"sv,
         {{u"S", u"K", u"real"}, {u"S", u";K", Default}, {u"S", u"L", Default}}},
        {"lines before the first section define nothing", "K=top\n[S]\nL=1"sv,
         {{u"S", u"K", Default}, {u"", u"K", Default}, {u"S", u"L", u"1"}}},
        {"the first of two keys wins, whatever their case", "[S]\nK=first\nk=second\nK=third"sv,
         {{u"S", u"K", u"first"}}},
        {"a repeated section is never consulted", "[S]\nA=1\n[T]\nX=t\n[s]\nA=2\nB=3\n[T]\nY=u"sv,
         {{u"S", u"A", u"1"}, {u"S", u"B", Default}, {u"T", u"X", u"t"}, {u"T", u"Y", Default}}},
        {"the value runs from the first '=', quotes and all", "[S]\nK=a=b==c\nQ=\"quoted\" ; not a comment"sv,
         {{u"S", u"K", u"a=b==c"}, {u"S", u"Q", u"\"quoted\" ; not a comment"}}},
        {"a line without '=' defines nothing", "[S]\nAbout\nAbout=later"sv, {{u"S", u"About", u"later"}}},
        {"an empty value is a value", "[S]\nK=\nL=   \n"sv, {{u"S", u"K", u""}, {u"S", u"L", u""}}},
        {"a NUL ends the text", "[S]\nA=x\0y\nB=2"sv, {{u"S", u"A", u"x"}, {u"S", u"B", Default}}},
        {"a header needs both brackets", "[S]\n[T\n]\n[T=1"sv, {{u"S", u"[T", u"1"}, {u"T", u"", Default}}},
        {"characters beyond the BMP", "[S]\nK=\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"sv, {{u"S", u"K", u"\U0001F600\U0010FFFF"}}},
        {"a missing section or key gives the default", "[S]\nK=1"sv, {{u"T", u"K", Default}, {u"S", u"L", Default}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageFileLoad load = LanguageFile::Parse(c.file);
        // Ends the whole test at the first sample that does not load, so later samples are not
        // tried.
        ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded) << load.Error;
        for (const Lookup& lookup : c.lookups) {
            SCOPED_TRACE(ToUtf8ForMessage(lookup.section) + "/" + ToUtf8ForMessage(lookup.key));
            EXPECT_EQ(load.File.ReadString(lookup.section, lookup.key, Default), lookup.expected);
        }
    }
}

TEST(LanguageFileTest, ListsSectionsAndKeysAsFirstWritten)
{
    // The names come back in written order, not sorted, and in the spelling first used. B=3
    // repeats b and [one] repeats One, so neither B nor c is listed. The lookup by "ONE" shows
    // that letter case does not matter when asking.
    const LanguageFileLoad load = LanguageFile::Parse("[One]\nb=1\na=2\nB=3\n[Two]\n[one]\nc=4\n"sv);
    EXPECT_EQ(load.File.SectionNames(), (std::vector<std::u16string>{u"One", u"Two"}));
    EXPECT_EQ(load.File.KeyNames(u"ONE"), (std::vector<std::u16string>{u"b", u"a"}));
    EXPECT_TRUE(load.File.KeyNames(u"Two").empty());
    // A default-constructed file is empty and answers with the caller's text, which is how English
    // is shown without any file.
    EXPECT_TRUE(LanguageFile().IsEmpty());
    EXPECT_EQ(LanguageFile().ReadString(u"Velmora", u"Find", u"Find"), u"Find");
}

// One bad sequence anywhere fails the whole load, at the offset where it starts.
TEST(LanguageFileTest, RefusesTextThatIsNotUtf8)
{
    // The offset is that of the sequence's first byte, not of the byte where it breaks. "[S]\nK="
    // takes 6 bytes, so the letter after "caf" is at 9, and a sequence cut off by a newline is
    // still reported at 6. In the NUL case v is at 6, the NUL at 7 and the bad byte at 8: the
    // check goes on past the point where the text ends.
    const struct {
        const char* name;
        std::string_view file;
        std::size_t offset;
    } cases[] = {
        {"a Windows code page letter", "[S]\nK=caf\xE9\n"sv, 9},
        {"a UTF-16 file", "\xFF\xFE[\0S\0]\0"sv, 0},
        {"a stray continuation byte", "[S]\nK=\x80"sv, 6},
        {"an overlong form", "[S]\nK=\xC0\x80"sv, 6},
        {"an overlong three-byte form", "[S]\nK=\xE0\x9F\xBF"sv, 6},
        {"an encoded surrogate", "[S]\nK=\xED\xA0\x80"sv, 6},
        {"a value past U+10FFFF", "[S]\nK=\xF4\x90\x80\x80"sv, 6},
        {"a sequence cut off by the end", "[S]\nK=ok\xE2\x82"sv, 8},
        {"a sequence cut off by a newline", "[S]\nK=\xE2\x82\nL=1"sv, 6},
        {"a bad byte after the NUL that ends the text", "[S]\nK=v\0\xE9"sv, 8},
        {"the offset counts the byte-order mark", "\xEF\xBB\xBF\xE9"sv, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageFileLoad load = LanguageFile::Parse(c.file);
        EXPECT_EQ(load.Status, LanguageLoadStatus::NotUtf8);
        EXPECT_FALSE(load.Usable());
        EXPECT_EQ(load.ErrorOffset, c.offset);
        EXPECT_NE(load.Error.find("offset " + std::to_string(c.offset)), std::string::npos) << load.Error;
        // Valid lines before the bad sequence are not kept either.
        EXPECT_TRUE(load.File.IsEmpty());
    }
}

// Gives each test a folder of its own and removes it afterwards, also when an assertion has
// failed.
class LanguageFileLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test programs running at the same time out of
        // each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("velmora-language-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string Write(const std::string& name, std::string_view bytes)
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path. Binary mode keeps the bytes exactly as given, which the
        // offsets rely on.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::filesystem::path folder;
};

TEST_F(LanguageFileLoadTest, ReadsAFile)
{
    const LanguageFileLoad load = LanguageFile::Load(Write("French.lng", "[Velmora]\nFind=Chercher\n"));
    ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded);
    EXPECT_TRUE(load.Error.empty());
    EXPECT_EQ(load.File.ReadString(u"Velmora", u"Find", u"Find"), u"Chercher");
}

// No file means English, quietly.
TEST_F(LanguageFileLoadTest, MissingFileOrFolderIsEnglishWithoutError)
{
    // The first path lacks only the file, the second its folder too.
    for (const std::filesystem::path& path : {folder / "French.lng", folder / "Languages" / "French.lng"}) {
        SCOPED_TRACE(path.string());
        const LanguageFileLoad load = LanguageFile::Load(path.string());
        EXPECT_EQ(load.Status, LanguageLoadStatus::Missing);
        EXPECT_TRUE(load.Usable());
        EXPECT_TRUE(load.Error.empty());
        EXPECT_TRUE(load.File.IsEmpty());
    }
}

TEST_F(LanguageFileLoadTest, NotUtf8NamesTheFileAndTheOffset)
{
    // "[Velmora]\n" is 10 bytes, "Close=" 6 and "Schlie" 6, which puts the bad byte at offset 22.
    // The literal is split because the e after \xDF would be read as another hex digit.
    const std::string path = Write("German.lng", "[Velmora]\nClose=Schlie\xDF" "en\n");
    const LanguageFileLoad load = LanguageFile::Load(path);
    EXPECT_EQ(load.Status, LanguageLoadStatus::NotUtf8);
    EXPECT_EQ(load.ErrorOffset, 22u);
    EXPECT_NE(load.Error.find(path), std::string::npos) << load.Error;
    EXPECT_NE(load.Error.find("offset 22"), std::string::npos) << load.Error;
    EXPECT_NE(load.Error.find("0xDF"), std::string::npos) << load.Error;
}

TEST_F(LanguageFileLoadTest, WhatCannotBeReadIsAnError)
{
    // Three things that exist but must be refused: a folder, a pipe and a file one byte larger
    // than 4 MiB. Opening a pipe for reading normally blocks until a writer appears, and none ever
    // does here, so a Load that simply opened and read it would hang the test. The large file is
    // plain ASCII, so its contents give no reason to refuse it.
    std::filesystem::create_directories(folder / "Folder.lng");
    const std::string pipe = (folder / "Pipe.lng").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = Write("Huge.lng", std::string(4 * 1024 * 1024 + 1, 'x'));
    for (const std::string& path : {(folder / "Folder.lng").string(), pipe, huge}) {
        SCOPED_TRACE(path);
        const LanguageFileLoad load = LanguageFile::Load(path);
        EXPECT_EQ(load.Status, LanguageLoadStatus::Unreadable);
        // Unlike a missing file, these do not quietly count as English, and the message must name
        // the path.
        EXPECT_FALSE(load.Usable());
        EXPECT_NE(load.Error.find(path), std::string::npos) << load.Error;
    }
}

} // namespace
} // namespace velmora
