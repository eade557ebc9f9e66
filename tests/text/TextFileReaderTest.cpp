/*
 * Checks how text is split into lines and how whole files and first lines are read. SplitLines
 * works on strings in memory, while the file tests write real files into a temporary folder that
 * the fixture holds for each test. A whole-file read tells failure (nullopt) from an empty file,
 * but a first-line read gives an empty string for both.
 */
#include "text/TextFileReader.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(SplitLines, SplitsAtEachLineEndAndKeepsTheRest)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string_view> lines;
    };
    // A line end closes its line and opens no further one: "a\n\nb\n" gives three lines, not four.
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without an end", "8:1", {"8:1"}},
        {"one line with its end", "8:1\n", {"8:1"}},
        {"an empty line between", "a\n\nb\n", {"a", "", "b"}},
        {"only a line end", "\n", {""}},
        {"a carriage return stays", "a\r\nb", {"a\r", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.name;
}

class TextFiles : public ::testing::Test {
protected:
    // With an empty folder path, dir / name would be a relative path and the files would land in
    // the working directory. A fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    test::TemporaryFolder folder;
    const fs::path& dir = folder.path;
};

TEST_F(TextFiles, AWholeFileComesBackByteForByteOrNotAtAll)
{
    // Longer than one piece of the reader, with bytes no text holds.
    std::string bytes(200'000, 'x');
    // Since 997 is odd, the values differ at each step: 0 at offset 0, then 997 % 256 = 229, and
    // so on.
    for (std::size_t i = 0; i < bytes.size(); i += 997) bytes[i] = static_cast<char>(i % 256);
    const std::string file = Write("data", bytes);
    const std::string empty = Write("empty", "");
    const std::string fifo = (dir / "fifo").string();
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did this
    // would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(ReadWholeTextFile(file), bytes);
    EXPECT_EQ(ReadWholeTextFile(empty), std::string());
    for (const std::string& unreadable : {(dir / "missing").string(), dir.string(), fifo})
        EXPECT_EQ(ReadWholeTextFile(unreadable), std::nullopt) << unreadable;
}

TEST_F(TextFiles, AFileThatReportsNoSizeIsReadToItsEnd)
{
    // Files under /proc report a size of 0 although they have content, so the size can't tell the
    // reader when to stop.
    const auto mountinfo = ReadWholeTextFile("/proc/self/mountinfo");
    ASSERT_TRUE(mountinfo.has_value());
    EXPECT_FALSE(mountinfo->empty());
    EXPECT_EQ(mountinfo->back(), '\n');
}

TEST_F(TextFiles, TheFirstLineLeavesOutItsEnd)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string line;
    };
    const Case cases[] = {
        {"a sysfs attribute", "2000000\n", "2000000"},
        {"no line end", "8:1", "8:1"},
        {"more lines", "first\nsecond\n", "first"},
        {"an empty first line", "\nsecond\n", ""},
        {"empty", "", ""},
        {"a line longer than a piece of the reader", std::string(100'000, 'y') + "\nz", std::string(100'000, 'y')},
    };
    // Each case reuses the same name; opening the stream truncates the file, so no bytes of a
    // longer case remain.
    for (const Case& c : cases) EXPECT_EQ(ReadFirstLine(Write("file", c.bytes)), c.line) << c.name;
    EXPECT_EQ(ReadFirstLine((dir / "missing").string()), "");
    EXPECT_EQ(ReadFirstLine(dir.string()), "");
}

} // namespace
} // namespace velmora
