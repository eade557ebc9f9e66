/*
 * Checks the text shown for a found file and the shortening of long paths. PreviewText takes a
 * folder key, a name and a size text, looks the entry up in Results and shows bytes held in the
 * MFT record or read from the device, giving nullopt where there is nothing to show. ShortenPath
 * offers shorter and shorter forms to a callback until one fits or the bare name is left.
 */
#include "RestoreFixture.h"
#include "recovery/PreviewText.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::RestoreScene;

TEST(PreviewText, ResidentBytesKeepTheirCodesControlBytesIncluded)
{
    RestoreScene scene;
    // The length 7 is given because the literal holds a zero byte, where a plain conversion would
    // stop.
    scene.ListResident(40, u"note.txt", std::string("a\r\nb\0\x1e\xff", 7));
    EXPECT_EQ(PreviewText(scene.state, RestoreScene::Root, u"note.txt", "7"),
              std::u16string(u"a\r\nb\0\x1e\u00ff", 7));
}

TEST(PreviewText, NonResidentShowsTwoClustersWithControlBytesAsBlanks)
{
    RestoreScene scene;
    // Lines of "ab" CR LF, then bytes 30, 31 and 200; the third cluster is 'Z' only.
    scene.device->byteAt = [](std::uint64_t offset) {
        // The two clusters shown are 10 and 11, read on from the first run; a byte from cluster 12
        // or from the run at 30 would appear as 'Z'.
        if (offset >= 12 * RestoreScene::ClusterBytes) return 'Z';
        static const char line[] = {'a', 'b', '\r', '\n', 30, 31, static_cast<char>(200)};
        return line[offset % sizeof line];
    };
    scene.ListRuns(40, u"log.txt", 100, {{10, 1}, {30, 1}});

    const auto text = PreviewText(scene.state, RestoreScene::Root, u"log.txt", "100");
    ASSERT_TRUE(text.has_value());
    ASSERT_EQ(text->size(), 2 * RestoreScene::ClusterBytes) << "two clusters, whatever the file's size";
    std::u16string expected;
    for (std::uint64_t offset = 10 * RestoreScene::ClusterBytes; expected.size() < text->size(); ++offset) {
        // Codes 13, 10 and 30 turn into blanks while 31 stays. The pattern follows the volume
        // offset: 40960 % 7 is 3, so the text starts with the line feed's blank.
        static const char16_t line[] = {u'a', u'b', u' ', u' ', u' ', u'\x1f', u'\u00c8'};
        expected += line[offset % 7];
    }
    EXPECT_EQ(*text, expected);
}

TEST(PreviewText, ShowsNothingWhenItCannotShowTheFile)
{
    struct Case {
        const char* what;
        std::string value;
        std::string sizeText = "5";
    };
    const Case cases[] = {
        {"size 0", MakeEntryValue(40 * 1024, 5, ""), "0"},
        {"a size that reads as no number", MakeEntryValue(40 * 1024, 5, ""), ""},
        {"no line", ""},
        {"no #", "40960"},
        {"an offset that is no number", "x#5#"},
        {"offset 0", "0#5#"},
        {"a record outside the MFT", MakeEntryValue(64 * 1024, 5, "")},
        {"non-resident data without runs", MakeEntryValue(41 * 1024, 5, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreScene scene;
        scene.ListResident(40, u"good.txt", "hello");
        scene.ListRuns(41, u"norun.bin", 5000, {});
        // Clearing Results drops the lines but keeps the MFT records, so record 40, at offset 40 *
        // 1024, can be listed again below.
        scene.state.Results.Clear();
        if (!c.value.empty()) scene.state.Results.Write(RestoreScene::Root, u"f", c.value);
        EXPECT_EQ(PreviewText(scene.state, RestoreScene::Root, u"f", c.sizeText), std::nullopt);
        // The same line with a usable entry shows text.
        scene.state.Results.Write(RestoreScene::Root, u"f", MakeEntryValue(40 * 1024, 5, ""));
        EXPECT_EQ(PreviewText(scene.state, RestoreScene::Root, u"f", "5"), u"hello");
    }
}

TEST(ShortenPath, CutsFoldersFromTheFrontThenTheDriveThenAll)
{
    struct Case {
        std::u16string path;
        std::size_t width;
        std::u16string shown;
    };
    const std::u16string path = u"C:\\alpha\\beta\\gamma\\name.txt"; // 28 units
    // The last folder leaves together with the drive: in 20 units "C:\...\name.txt" would fit with
    // its 15, yet "...\name.txt" is expected. The bare name is the final form and is shown even
    // when, as in 2 units, it does not fit.
    const Case cases[] = {
        {path, 100, path},
        {path, 27, u"C:\\...\\beta\\gamma\\name.txt"},
        {path, 25, u"C:\\...\\gamma\\name.txt"},
        {path, 20, u"...\\name.txt"},
        {path, 11, u"name.txt"},
        {path, 2, u"name.txt"},
        {u"C:\\folder\\name.txt", 16, u"...\\name.txt"},
        {u"C:\\name.txt", 5, u"name.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.path) + " in " + std::to_string(c.width));
        std::vector<std::u16string> tried;
        const auto shown = ShortenPath(c.path, [&](std::u16string_view text) {
            tried.emplace_back(text);
            return text.size() <= c.width;
        });
        EXPECT_EQ(shown, c.shown);
        // Each form tried must be shorter than the one before, so the search keeps moving toward
        // the bare name.
        for (std::size_t i = 1; i < tried.size(); ++i) EXPECT_LT(tried[i].size(), tried[i - 1].size());
    }
}

} // namespace
} // namespace velmora
