#include "recovery/ContentChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

using namespace std::string_literals;

std::vector<std::byte> Bytes(const std::string& text)
{
    std::vector<std::byte> bytes(1024);
    for (std::size_t i = 0; i < text.size() && i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
}

const std::string Png = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00"s;
const std::string Text = "Dear reader,\nthese are plain notes with nothing special in them.\n";

// Many more checks than may wait, of three kinds in turn: each comes back once, under the
// index it was queued with, judged as a check on this thread judges it, whichever
// thread took it. A second round on the same checks starts afresh.
TEST(ContentChecks, EveryCheckComesBackOnceUnderItsIndex)
{
    ASSERT_TRUE(ThreadContentChecker().Ready());
    struct Kind {
        std::string name;
        std::vector<std::byte> bytes;
        ContentMatch expected;
    };
    const Kind kinds[] = {
        {"chart.png", Bytes(Png), ContentMatch::Matches},
        {"notes.png", Bytes(Text), ContentMatch::DoesNotMatch},
        {"notes.txt", Bytes(Text), ContentMatch::Unknown},
    };
    const ContentCheck textAsPng = ThreadContentChecker().Check("notes.png", kinds[1].bytes);
    ASSERT_EQ(textAsPng.Match, ContentMatch::DoesNotMatch);

    ContentChecks checks;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        constexpr std::size_t Count = 1500;
        for (std::size_t i = 0; i < Count; ++i) checks.Add(i * 7, kinds[i % 3].name, kinds[i % 3].bytes);
        std::map<std::size_t, ContentCheck> done;
        for (auto& [index, check] : checks.Finish()) EXPECT_TRUE(done.emplace(index, std::move(check)).second) << index;
        ASSERT_EQ(done.size(), Count);
        for (std::size_t i = 0; i < Count; ++i) {
            const auto found = done.find(i * 7);
            ASSERT_NE(found, done.end()) << i;
            EXPECT_EQ(found->second.Match, kinds[i % 3].expected) << i;
            if (kinds[i % 3].expected == ContentMatch::DoesNotMatch) {
                EXPECT_EQ(found->second.DetectedType, textAsPng.DetectedType) << i;
            }
        }
    }
}

// Finishing with nothing queued gives nothing and starts no thread that could hang.
TEST(ContentChecks, FinishingWithNothingQueuedGivesNothing)
{
    ContentChecks checks;
    EXPECT_TRUE(checks.Finish().empty());
    EXPECT_TRUE(checks.Finish().empty());
}

} // namespace
} // namespace velmora
