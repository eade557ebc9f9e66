/*
 * Checks how stored result values become list rows and how a file name's extension is cut off. The
 * rows come from one section of a ResultStore that the test fills by hand.
 */
#include "recovery/FileListRows.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FileListRows, SplitsEachValueIntoSizeAndDateTexts)
{
    // A value splits at its first two '#': 41984#7#2017-03-14 09:05:12#x keeps "#x" in the date
    // text.
    ResultStore results;
    results.Write(u"C:\\Users\\", u"b.doc", "40960#1200#2017-03-14 09:05:12");
    results.Write(u"C:\\Users\\", u"gone", "");
    results.Write(u"C:\\Users\\", u"a=b.txt", "41984#7#2017-03-14 09:05:12#x");
    results.Write(u"C:\\Users\\", u"no-date", "43008#0012");
    results.Write(u"C:\\Users\\", u"bare", "43008");
    results.Write(u"C:\\Other\\", u"elsewhere", "1#2#3");

    // Asked for in lower case, the section is still found; rows keep the order of writing, and the
    // empty value gives none.
    EXPECT_EQ(FileListRows(results, u"c:\\users\\"),
              (std::vector<FileRow>{{u"b.doc", "1200", "2017-03-14 09:05:12", 40960},
                                    {u"a=b.txt", "7", "2017-03-14 09:05:12#x", 41984},
                                    {u"no-date", "0012", "", 43008},
                                    {u"bare", "", ""}}));
    EXPECT_TRUE(FileListRows(results, u"C:\\Nowhere\\").empty());
}

TEST(FileExtension, IsTheNameFromItsLastDot)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"photo.jpg", u".jpg"}, {u"archive.tar.gz", u".gz"}, {u"README", u""},
        {u".bashrc", u".bashrc"}, {u"name.", u"."}, {u"", u""},
    };
    for (const auto& [name, extension] : cases) EXPECT_EQ(FileExtension(name), extension) << ToUtf8(name);
}

} // namespace
} // namespace velmora
