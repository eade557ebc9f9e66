/*
 * Checks how DecodeMFTRecord turns one raw file record into an outcome and a DecodedRecord. The
 * records are made in memory, one by hand and the others through RecordBuilder, then passed as a
 * buffer with an offset and a size. The decoder writes its fixups into the caller's buffer, so the
 * loops over cases hand it fresh bytes each time. The tests cover the fixups, the choice among
 * several data attributes, the resetting of a used result and the limits of record and buffer.
 */
#include "volume/RecordDecoder.h"
#include "volume/RecordLayout.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Bytes;
using test::PutLE;
using test::RecordBuilder;

std::vector<std::byte> Text(std::string_view text)
{
    std::vector<std::byte> bytes;
    for (char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

// Each byte is i * 7 + 3 cut to 8 bits: 3, 10, 17 and so on, with index 37 giving 262, kept as 6.
// As 7 is odd, the values repeat after 256 bytes and no sooner, so content shifted by a few bytes
// fails the comparison.
std::vector<std::byte> Pattern(std::size_t size)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(i * 7 + 3);
    return bytes;
}

TEST(DecodeMFTRecord, AppliesTheFixupsInPlaceAndOnlyOnce)
{
    // Two 512-byte strides laid out by hand, zero elsewhere. The update sequence array at 0x30 has
    // 3 words: the number 0x0009 and one replacement per stride end. It stops at 0x36, before the
    // end marker at 0x38, which stands where the first attribute would be and so makes the outcome
    // NoData.
    auto record = Bytes({});
    record.resize(1024);
    PutLE(record, 0x04, 0x30, 2);
    PutLE(record, 0x06, 3, 2);
    PutLE(record, 0x14, 0x38, 2);
    PutLE(record, 0x38, 0xFFFFFFFF, 4);
    PutLE(record, 0x30, 0x0009, 2);
    PutLE(record, 0x32, 0xBBAA, 2);
    PutLE(record, 0x34, 0xDDCC, 2);
    PutLE(record, 510, 0x0009, 2);
    PutLE(record, 1022, 0x0009, 2);

    DecodedRecord file;
    EXPECT_EQ(DecodeMFTRecord(record, 0, 1024, file), DecodeOutcome::NoData);
    // PutLE stores the low byte first, so the replacement 0xBBAA puts 0xAA at 510 and 0xBB at 511.
    EXPECT_EQ(record[510], std::byte{0xAA});
    EXPECT_EQ(record[511], std::byte{0xBB});
    EXPECT_EQ(record[1022], std::byte{0xCC});
    EXPECT_EQ(record[1023], std::byte{0xDD});

    // On the second pass the stride ends no longer hold 0x0009. The bytes must still come out
    // equal, so that a buffer can be decoded again.
    const auto once = record;
    DecodeMFTRecord(record, 0, 1024, file);
    EXPECT_EQ(record, once);
}

TEST(DecodeMFTRecord, UpdateSequenceCountOfOneReplacesNothing)
{
    auto record = RecordBuilder().Resident(0x80, Pattern(40)).BuildWithoutUpdateSequence();
    // A count of 1 covers the sequence number alone and leaves no replacement words. The 0x1234 at
    // the stride end must therefore survive, and the record still decodes.
    PutLE(record, 0x06, 1, 2);
    PutLE(record, 510, 0x1234, 2);
    const auto before = record;
    DecodedRecord file;
    EXPECT_EQ(DecodeMFTRecord(record, 0, 1024, file), DecodeOutcome::ResidentData);
    EXPECT_EQ(record, before);
}

TEST(DecodeMFTRecord, ResidentDataAcrossAStrideEndReadsRightAfterTheFixups)
{
    // A 700-byte value in a 1024-byte record starts at 324 at the latest, so it covers bytes 510
    // and 511 wherever it lies. Without the fixups those two would differ from the content.
    const auto content = Pattern(700);
    auto record = RecordBuilder().Resident(0x10, Pattern(0x48)).Resident(0x80, content).Build();
    DecodedRecord file;
    ASSERT_EQ(DecodeMFTRecord(record, 0, 1024, file), DecodeOutcome::ResidentData);
    EXPECT_TRUE(file.Resident);
    EXPECT_EQ(file.FSize, 700);
    EXPECT_EQ(file.ResidentLength, 700);
    EXPECT_EQ(file.ResidentBuf, content);
    EXPECT_TRUE(file.ClusterList.Empty());
}

TEST(DecodeMFTRecord, PicksTheUnnamedDataAttribute)
{
    // Header 0x21 means one length byte and two offset bytes: 0x10 is 16 clusters, 0x03E8 is LCN
    // 1000, and 0x00 ends the list.
    const auto unnamedRuns = Bytes({0x21, 0x10, 0xE8, 0x03, 0x00});
    const auto streamValue = Text("[ZoneTransfer]\r\nZoneId=3\r\n");
    struct Case {
        const char* name;
        RecordBuilder record;
        DecodeOutcome outcome;
        std::int64_t size;
    };
    // The sizes differ within each case, 60000 against 26 or 10 against 26, so FSize alone tells
    // which attribute was picked.
    const Case cases[] = {
        {"named stream behind the unnamed data",
         RecordBuilder().NonResident(0x80, 60000, unnamedRuns).Resident(0x80, streamValue, u"Zone.Identifier"),
         DecodeOutcome::NonResidentData, 60000},
        {"named stream before the unnamed data",
         RecordBuilder().Resident(0x80, streamValue, u"Zone.Identifier").NonResident(0x80, 60000, unnamedRuns),
         DecodeOutcome::NonResidentData, 60000},
        {"only named streams: the last one",
         RecordBuilder().Resident(0x80, Pattern(10), u"one").Resident(0x80, streamValue, u"two"),
         DecodeOutcome::ResidentData, static_cast<std::int64_t>(streamValue.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = c.record.Build();
        DecodedRecord file;
        EXPECT_EQ(DecodeMFTRecord(bytes, 0, 1024, file), c.outcome);
        EXPECT_EQ(file.FSize, c.size);
    }
}

TEST(DecodeMFTRecord, EmptyOutcomes)
{
    struct Case {
        const char* name;
        std::vector<std::byte> record;
        DecodeOutcome outcome;
        bool resident;
        std::int64_t size;
    };
    // A real size of 5,000,000,000 is above 2^32 and would come out wrong if it passed through 32
    // bits.
    const Case cases[] = {
        {"no data attribute",
         RecordBuilder().StandardInformation(1).FileName(5, 5, u"a.txt").Build(), DecodeOutcome::NoData, false, 0},
        {"resident data of 0 bytes", RecordBuilder().Resident(0x80, {}).Build(), DecodeOutcome::ResidentData, true, 0},
        {"run list that ends at once",
         RecordBuilder().NonResident(0x80, 12345, Bytes({0x00})).Build(), DecodeOutcome::NonResidentData, false, 12345},
        {"real size of 5,000,000,000",
         RecordBuilder().NonResident(0x80, 5'000'000'000, Bytes({0x00})).Build(), DecodeOutcome::NonResidentData, false,
         5'000'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = c.record;
        DecodedRecord file;
        // The result starts out with leftovers of an earlier decode. Size and cluster list must be
        // replaced in every case, even when the record has no data; the old buffer is checked for
        // the resident case.
        file.ResidentBuf = Pattern(3);
        file.ClusterList.Add({1, 1});
        file.FSize = 99;
        EXPECT_EQ(DecodeMFTRecord(bytes, 0, 1024, file), c.outcome);
        EXPECT_EQ(file.Resident, c.resident);
        EXPECT_EQ(file.FSize, c.size);
        EXPECT_TRUE(file.ClusterList.Empty());
        if (c.resident) {
            EXPECT_TRUE(file.ResidentBuf.empty());
        }
    }
}

TEST(DecodeMFTRecord, StaysInsideTheBufferAndTheRecord)
{
    const auto good = RecordBuilder().Resident(0x80, Pattern(20)).Build();
    struct Case {
        const char* name;
        std::function<void(std::vector<std::byte>&)> damage;
        DecodeOutcome outcome;
    };
    const std::size_t first = RecordBuilder().FirstAttributeOffset();
    // A count of 4 asks for 3 strides, 1536 bytes in a record of 1024. A zero attribute length
    // would keep a walk over the attributes on the same spot for ever. A resident value out of
    // range still counts as resident data.
    const Case cases[] = {
        {"update sequence array past the record", [](auto& r) { PutLE(r, RecordField::UpdateSequenceOffset, 1020, 2); }, DecodeOutcome::Unusable},
        {"update sequence strides past the record", [](auto& r) { PutLE(r, RecordField::UpdateSequenceCount, 4, 2); }, DecodeOutcome::Unusable},
        {"first attribute past the record", [](auto& r) { PutLE(r, RecordField::FirstAttribute, 0xFFF0, 2); }, DecodeOutcome::NoData},
        {"zero attribute length", [&](auto& r) { PutLE(r, first + AttributeField::Length, 0, 4); }, DecodeOutcome::NoData},
        {"attribute length past the record", [&](auto& r) { PutLE(r, first + AttributeField::Length, 0xFFFF, 2); }, DecodeOutcome::NoData},
        {"resident value past the record", [&](auto& r) { PutLE(r, first + AttributeField::ValueOffset, 1000, 2); },
         DecodeOutcome::ResidentData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record sits in the middle of a larger buffer whose neighbours must stay untouched.
        std::vector<std::byte> buffer(3072, std::byte{0xCD});
        std::copy(good.begin(), good.end(), buffer.begin() + 1024);
        std::span<std::byte> record(buffer.data() + 1024, 1024);
        std::vector<std::byte> copy(record.begin(), record.end());
        // The damage functions take a vector, so they change a copy, which then goes back into the
        // middle of the buffer.
        c.damage(copy);
        std::copy(copy.begin(), copy.end(), record.begin());

        DecodedRecord file;
        EXPECT_EQ(DecodeMFTRecord(buffer, 1024, 1024, file), c.outcome);
        EXPECT_LE(file.ResidentBuf.size(), 1024u);
        for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(buffer[i], std::byte{0xCD});
        for (std::size_t i = 2048; i < 3072; ++i) ASSERT_EQ(buffer[i], std::byte{0xCD});
    }
}

TEST(DecodeMFTRecord, RecordOutsideTheBufferIsUnusable)
{
    auto record = RecordBuilder().Resident(0x80, Pattern(20)).Build();
    DecodedRecord file;
    // 512 + 1024 runs past the 1024-byte buffer, a negative offset starts before it, and a size of
    // 0 holds no record.
    EXPECT_EQ(DecodeMFTRecord(record, 512, 1024, file), DecodeOutcome::Unusable);
    EXPECT_EQ(DecodeMFTRecord(record, -1024, 1024, file), DecodeOutcome::Unusable);
    EXPECT_EQ(DecodeMFTRecord(record, 0, 0, file), DecodeOutcome::Unusable);
    EXPECT_FALSE(file.Resident);
    EXPECT_EQ(file.FSize, 0);
}

TEST(DecodeMFTRecord, FourKiBRecordUsesEightStrides)
{
    // 3000 bytes in a 4096-byte record start at 1096 at the latest, so they cover at least the
    // stride ends at 1534, 2046 and 2558.
    const auto content = Pattern(3000);
    auto record = RecordBuilder(4096).Resident(0x80, content).Build();
    DecodedRecord file;
    ASSERT_EQ(DecodeMFTRecord(record, 0, 4096, file), DecodeOutcome::ResidentData);
    EXPECT_EQ(file.ResidentBuf, content);
}

} // namespace
} // namespace velmora
