/*
 * Feeds ShortenPath a fit test that counts UTF-16 units in place of pixels and records each text
 * offered, so both the result and the way to it can be checked.
 */
#include "text/ShortenPath.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

TEST(ShortenPath, CutsFoldersFromTheFrontThenTheDriveThenAll)
{
    struct Case {
        std::u16string path;
        std::size_t width;
        std::u16string shown;
    };
    const std::u16string path = u"C:\\alpha\\beta\\gamma\\name.txt"; // 28 units
    // At width 20 the 15 units of "C:\...\name.txt" would fit, yet "...\name.txt" is expected: the
    // drive goes together with the last folder. At width 2 nothing fits, and the bare name comes
    // back all the same.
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
        // Each attempt must be shorter than the last, so the 11-unit "C:\name.txt" may not be
        // followed by the 12-unit "...\name.txt".
        for (std::size_t i = 1; i < tried.size(); ++i) EXPECT_LT(tried[i].size(), tried[i - 1].size());
    }
}

} // namespace
} // namespace velmora
