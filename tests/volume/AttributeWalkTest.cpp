/*
 * Checks how the attribute chain of a file record is walked, which attributes are picked out of it
 * and how a file name is read from it. Records are put together in memory by a builder, with
 * hand-made headers added where a broken chain is wanted. The walk hands each attribute to a
 * callback and reports how it ended, so the tests compare both the types visited and the outcome.
 * The later tests use the positions found in a record to read the name and the stream header back
 * from that same record.
 */
#include "volume/AttributeWalk.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Bytes;
using test::RecordBuilder;

// An attribute header of `type` and `length` followed by zeros up to `size` bytes.
std::vector<std::byte> Header(std::uint32_t type, std::uint32_t length, std::size_t size = 0x18)
{
    // The buffer's size does not follow `length`, so a header can claim more or fewer bytes than
    // are really there. That mismatch is what the damage cases need.
    std::vector<std::byte> attribute(size);
    test::PutLE(attribute, 0x00, type, 4);
    test::PutLE(attribute, 0x04, length, 4);
    return attribute;
}

TEST(WalkAttributes, VisitsTheChainAndEndsByOneRule)
{
    using enum WalkOutcome;
    const auto value = Bytes({1, 2, 3, 4});
    struct Case {
        const char* name;
        RecordBuilder record;
        std::vector<std::uint32_t> visited;
        WalkOutcome outcome;
    };
    // A trailing Header(0x80, 0) is a trap: a walk that reached it would report damage, so Ok
    // proves that the walk ended before it. Type 0x130 has the low byte 0x30, an ordinary type,
    // and would lead into the trap if cut to one byte. Likewise 0x10018 cut to 16 bits is 0x18, a
    // believable length, while 0x10 is less than the 0x18 bytes of a resident header.
    const Case cases[] = {
        {"ordinary chain to the end marker",
         RecordBuilder().StandardInformation(1).FileName(5, 5, u"a.txt").Resident(0x80, value), {0x10, 0x30, 0x80}, Ok},
        {"no attributes", RecordBuilder(), {}, Ok},
        {"ends after the first type past the index attributes",
         RecordBuilder().Resident(0x80, value).Resident(0xB0, value).Raw(Header(0x80, 0)), {0x80, 0xB0}, Ok},
        {"a type above 0xFF is not read as its low byte",
         RecordBuilder().Resident(0x80, value).Resident(0x130, value).Raw(Header(0x80, 0)), {0x80, 0x130}, Ok},
        {"zero length", RecordBuilder().Resident(0x10, value).Raw(Header(0x80, 0)), {0x10}, Damaged},
        {"shorter than a resident header", RecordBuilder().Resident(0x10, value).Raw(Header(0x80, 0x10)), {0x10},
         Damaged},
        {"reaches past the record", RecordBuilder().Raw(Header(0x80, 0x10000)), {}, Damaged},
        {"a length above 64 KiB is not cut to 16 bits", RecordBuilder().Raw(Header(0x80, 0x10018)), {}, Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = c.record.BuildWithoutUpdateSequence();
        std::vector<std::uint32_t> visited;
        // Returning true asks for the next attribute. The bound is checked inside the callback
        // because a visitor may read the whole attribute it is given: its end must lie in the
        // record before the visit, not only after the walk.
        const WalkOutcome outcome = WalkAttributes(record, [&](const AttributeHeader& attribute) {
            visited.push_back(attribute.Type);
            EXPECT_LE(attribute.Position + attribute.Length, record.size());
            return true;
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(visited, c.visited);
    }
}

TEST(WalkAttributes, FirstAttributeOutsideTheRecordIsDamage)
{
    auto record = RecordBuilder().Resident(0x80, Bytes({1})).BuildWithoutUpdateSequence();
    // The two-byte field at 0x14 says where the first attribute starts. Two bytes before the end
    // there is no room even for the four-byte type.
    test::PutLE(record, 0x14, record.size() - 2, 2);
    EXPECT_EQ(WalkAttributes(record, [](const AttributeHeader&) { return true; }), WalkOutcome::Damaged);
    // A record cut before its header's first-attribute field.
    EXPECT_EQ(WalkAttributes(std::span(record).first(0x10), [](const AttributeHeader&) { return true; }),
              WalkOutcome::Damaged);
}

TEST(WalkAttributes, AVisitorStopsTheWalk)
{
    const auto record = RecordBuilder().StandardInformation(1).Resident(0x80, Bytes({1})).BuildWithoutUpdateSequence();
    int visits = 0;
    // The first visit makes `visits` 1, and 1 < 1 is false, so the callback refuses at once and
    // the 0x80 attribute behind it is not reached.
    EXPECT_EQ(WalkAttributes(record, [&](const AttributeHeader&) { return ++visits < 1; }), WalkOutcome::Stopped);
    EXPECT_EQ(visits, 1);
}

TEST(FindRecordAttributes, PrefersTheFullNameAndTheUnnamedStream)
{
    const auto value = Bytes({1, 2, 3});
    struct Case {
        const char* name;
        RecordBuilder record;
        const char16_t* fileName; // nullptr: none
        const char16_t* dataName; // nullptr: none; u"" the unnamed stream
        bool isFolder;
    };
    // The order inside a record matters here: the alias stands before the full name, so taking the
    // first name would fail, and the unnamed stream stands before the named one, so taking the
    // last stream would fail. With a single candidate, that one is taken.
    const Case cases[] = {
        {"full name after the DOS alias",
         RecordBuilder().FileName(5, 5, u"LONGNA~1.TXT", 2).FileName(5, 5, u"long name.txt", 1), u"long name.txt",
         nullptr, false},
        {"only a DOS alias", RecordBuilder().FileName(5, 5, u"SHORT.TXT", 2), u"SHORT.TXT", nullptr, false},
        {"unnamed stream before a named one",
         RecordBuilder().Resident(0x80, value).Resident(0x80, value, u"extra"), nullptr, u"", false},
        {"only a named stream", RecordBuilder().Resident(0x80, value, u"extra"), nullptr, u"extra", false},
        {"an index root makes a folder", RecordBuilder().FileName(5, 5, u"docs").Resident(0x90, value), u"docs",
         nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = c.record.BuildWithoutUpdateSequence();
        RecordAttributes found;
        EXPECT_EQ(FindRecordAttributes(record, found, [] { return true; }), WalkOutcome::Ok);
        EXPECT_EQ(found.IsFolder, c.isFolder);
        FileNameFields name;
        if (c.fileName) {
            ASSERT_NE(found.FileName, NoAttribute);
            ASSERT_TRUE(ReadFileName(record, found.FileName, name));
            EXPECT_EQ(name.Name, c.fileName);
            EXPECT_EQ(name.ParentRecord, 5u);
        } else {
            EXPECT_EQ(found.FileName, NoAttribute);
        }
        if (c.dataName) {
            ASSERT_NE(found.Data, NoAttribute);
            const LittleEndianReader reader(record);
            // The header holds the length of the stream's name in characters: 0 for the unnamed
            // stream and 5 for "extra". This tells the two streams apart without reading the name
            // itself.
            EXPECT_EQ(*reader.U8(found.Data + AttributeField::NameLength), std::u16string_view(c.dataName).size());
        } else {
            EXPECT_EQ(found.Data, NoAttribute);
        }
    }
}

TEST(ReadFileName, ANameReachingPastTheRecordIsRefused)
{
    auto record = RecordBuilder(1024).FileName(5, 5, u"name.txt").BuildWithoutUpdateSequence();
    RecordAttributes found;
    FindRecordAttributes(record, found, [] { return true; });
    ASSERT_NE(found.FileName, NoAttribute);
    FileNameFields name;
    EXPECT_TRUE(ReadFileName(record, found.FileName, name));
    // A length of 0xFF claims 255 UTF-16 units, or 510 bytes. The record is also cut 0x100 bytes
    // after the attribute's start, since 510 bytes could still fit in the full 1024. The
    // successful read just before shows that the length is what gets refused.
    record[found.FileName + ResidentValueStart + FileNameField::NameLength] = std::byte{0xFF};
    EXPECT_FALSE(ReadFileName(std::span(record).first(found.FileName + 0x100), found.FileName, name));
}

} // namespace
} // namespace velmora
