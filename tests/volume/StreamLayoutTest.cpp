// A file's named streams are listed from its base record and from the extension records
// its attribute list names, but only from extension records that still belong to it.

#include "volume/RecordLayout.h"
#include "volume/StreamLayout.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using test::Bytes;
using test::PutLE;
using test::RecordBuilder;

constexpr std::uint64_t BaseNumber = 40, ExtensionNumber = 41;
constexpr std::uint16_t ExtensionSequence = 3;

// One attribute list entry: the attribute's type, name, the record holding it and its id.
void AddListEntry(std::vector<std::byte>& list, std::uint32_t type, const std::u16string& name,
                  std::uint64_t record, std::uint16_t sequence)
{
    const std::size_t at = list.size();
    const std::size_t nameAt = AttributeListField::MinimumLength;
    const std::size_t length = (nameAt + 2 * name.size() + 7) & ~std::size_t{7};
    PutLE(list, at + length - 1, 0, 1);
    PutLE(list, at + AttributeListField::Type, type, 4);
    PutLE(list, at + AttributeListField::Length, length, 2);
    PutLE(list, at + AttributeListField::NameLength, name.size(), 1);
    PutLE(list, at + AttributeListField::NameOffset, nameAt, 1);
    PutLE(list, at + AttributeListField::Record, record | std::uint64_t{sequence} << ReferenceSequenceShift, 8);
    PutLE(list, at + AttributeListField::Id, 0, 2);
    for (std::size_t i = 0; i < name.size(); ++i) PutLE(list, at + nameAt + 2 * i, name[i], 2);
}

// A base record with a resident unnamed stream and a named one "here", whose attribute
// list names a second named stream "moved" in an extension record.
std::vector<std::byte> BaseRecord()
{
    std::vector<std::byte> list;
    AddListEntry(list, AttributeType::Data, u"", BaseNumber, 1);
    AddListEntry(list, AttributeType::Data, u"here", BaseNumber, 1);
    AddListEntry(list, AttributeType::Data, u"moved", ExtensionNumber, ExtensionSequence);
    return RecordBuilder()
        .Flags(InUseFlag)
        .Resident(AttributeType::AttributeList, list)
        .Resident(AttributeType::Data, Bytes({'m', 'a', 'i', 'n'}))
        .Resident(AttributeType::Data, Bytes({1, 2}), u"here")
        .Build();
}

std::vector<std::byte> Extension(std::uint64_t base, std::uint16_t sequence)
{
    return RecordBuilder()
        .Flags(InUseFlag)
        .Sequence(sequence)
        .BaseRecord(base | std::uint64_t{1} << ReferenceSequenceShift)
        .Resident(AttributeType::Data, Bytes({1, 2, 3, 4, 5, 6, 7}), u"moved")
        .Build();
}

struct Case {
    const char* what;
    std::map<std::uint64_t, std::vector<std::byte>> records; // besides the base record
    std::vector<std::u16string> listed;
};

TEST(StreamLayout, NamedStreamsComeFromTheBaseAndFromExtensionsThatStillBelongToTheFile)
{
    const Case cases[] = {
        {"the extension holds the moved stream", {{ExtensionNumber, Extension(BaseNumber, ExtensionSequence)}},
         {u"here", u"moved"}},
        {"the extension belongs to another file now", {{ExtensionNumber, Extension(77, ExtensionSequence)}}, {u"here"}},
        {"the extension was reused with a new sequence number",
         {{ExtensionNumber, Extension(BaseNumber, ExtensionSequence + 5)}}, {u"here"}},
        {"the extension is not loaded", {}, {u"here"}},
    };
    const std::vector<std::byte> base = BaseRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSource source;
        source.RecordAt = [&](std::uint64_t number) -> std::span<const std::byte> {
            const auto found = c.records.find(number);
            return found == c.records.end() ? std::span<const std::byte>() : std::span(found->second);
        };
        const LayoutResult decoded = DecodeStreamLayout(base, BaseNumber, u"", source);
        ASSERT_EQ(decoded.Problem, LayoutProblem::None);
        EXPECT_EQ(decoded.Layout.ResidentBytes, Bytes({'m', 'a', 'i', 'n'}));
        std::vector<std::u16string> names;
        for (const NamedStream& stream : decoded.Layout.NamedStreams) names.push_back(stream.Name);
        EXPECT_EQ(names, c.listed);
        if (names.size() == 2) {
            EXPECT_EQ(decoded.Layout.NamedStreams[0].Size, 2);
            EXPECT_EQ(decoded.Layout.NamedStreams[1].Size, 7);
            // And the moved stream reads from its extension record.
            const LayoutResult moved = DecodeStreamLayout(base, BaseNumber, u"moved", source);
            ASSERT_EQ(moved.Problem, LayoutProblem::None);
            EXPECT_EQ(moved.Layout.ResidentBytes, Bytes({1, 2, 3, 4, 5, 6, 7}));
            EXPECT_TRUE(moved.Layout.NamedStreams.empty());
        }
    }
}

} // namespace
} // namespace velmora
