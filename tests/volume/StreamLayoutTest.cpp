// A file's named streams are listed from its base record and from the extension records
// its attribute list names, but only from extension records that still belong to it; a
// deleted file's runs are followed past the end of a list that was cut short.

#include "volume/RecordLayout.h"
#include "volume/StreamLayout.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

using test::AddListEntry;
using test::Bytes;
using test::PutLE;
using test::RecordBuilder;

constexpr std::uint64_t BaseNumber = 40, ExtensionNumber = 41;
constexpr std::uint16_t ExtensionSequence = 3;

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

// A deleted file whose non-resident attribute list was cut short by one entry (as
// ntfs-3g leaves it when it takes a name out): two clusters of runs in the base record,
// the next two in an extension record named only behind the list's end.
struct CutList {
    static constexpr std::int64_t ClusterBytes = 512;
    static constexpr std::int64_t ListCluster = 8;
    std::vector<std::byte> listClusters;
    std::vector<std::byte> base;
    std::map<std::uint64_t, std::vector<std::byte>> records;

    CutList(bool baseInUse, std::uint64_t tailVcn, std::uint64_t extensionBase)
    {
        std::vector<std::byte> list;
        AddListEntry(list, AttributeType::Data, u"", BaseNumber, 1, 0, 0);
        const std::size_t kept = list.size();
        AddListEntry(list, AttributeType::Data, u"", ExtensionNumber, 1, 0, tailVcn);
        list.resize(ClusterBytes);
        listClusters = list;
        base = RecordBuilder()
                   .Flags(baseInUse ? InUseFlag : 0)
                   .Sequence(2)
                   .NonResident(AttributeType::AttributeList, kept, Bytes({0x11, 0x01, ListCluster}))
                   .NonResident(AttributeType::Data, 4 * ClusterBytes, Bytes({0x11, 0x02, 0x10}))
                   .Build();
        auto extension = RecordBuilder()
                             .Sequence(2)
                             .BaseRecord(extensionBase | std::uint64_t{1} << ReferenceSequenceShift)
                             .NonResident(AttributeType::Data, 0, Bytes({0x11, 0x02, 0x20}))
                             .Build();
        PutLE(extension, RecordBuilder().FirstAttributeOffset() + AttributeField::LowestVCN, tailVcn, 8);
        records[ExtensionNumber] = extension;
    }

    RecordSource Source() const
    {
        RecordSource source;
        source.ClusterBytes = ClusterBytes;
        source.RecordAt = [this](std::uint64_t number) -> std::span<const std::byte> {
            const auto found = records.find(number);
            return found == records.end() ? std::span<const std::byte>() : std::span(found->second);
        };
        source.ReadClusters = [this](std::int64_t lcn, std::span<std::byte> bytes) {
            if (lcn != ListCluster || bytes.size() != listClusters.size()) return false;
            std::copy(listClusters.begin(), listClusters.end(), bytes.begin());
            return true;
        };
        return source;
    }
};

TEST(StreamLayout, ADeletedFilesRunsAreFollowedPastTheEndOfACutList)
{
    struct Cut {
        const char* what;
        bool baseInUse;
        std::uint64_t tailVcn;
        std::uint64_t extensionBase;
        std::vector<DataRun> runs;
    };
    const std::vector<DataRun> first = {{0x10, 2}};
    const std::vector<DataRun> whole = {{0x10, 2}, {0x20, 2}};
    const Cut cases[] = {
        {"the entry behind the end continues the runs", false, 2, BaseNumber, whole},
        {"a file in use is read as its list says", true, 2, BaseNumber, first},
        {"an entry that leaves a gap is not taken", false, 3, BaseNumber, first},
        {"an extension record of another file is not taken", false, 2, 77, first},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.what);
        const CutList file(c.baseInUse, c.tailVcn, c.extensionBase);
        const LayoutResult decoded = DecodeStreamLayout(file.base, BaseNumber, u"", file.Source());
        ASSERT_EQ(decoded.Problem, LayoutProblem::None);
        EXPECT_EQ(decoded.Layout.Size, 4 * CutList::ClusterBytes);
        ASSERT_EQ(decoded.Layout.Runs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(decoded.Layout.Runs[i].LCN, c.runs[i].LCN);
            EXPECT_EQ(decoded.Layout.Runs[i].Count, c.runs[i].Count);
        }
    }
}

} // namespace
} // namespace velmora
