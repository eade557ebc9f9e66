// One record's data stream: read after its fixups, the unnamed stream before named ones,
// and damage that makes it unusable told apart from a record without data. A file's named
// streams are listed from its base record and from the extension records its attribute
// list names, but only from extension records that still belong to it; a deleted file's
// runs are followed past the end of a list that was cut short.

#include "volume/RecordLayout.h"
#include "volume/StreamLayout.h"

#include "RecordBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace velmora {
namespace {

using test::AddListEntry;
using test::Bytes;
using test::PutLE;
using test::RecordBuilder;

// The extension number is the key under which the tests' record sources hand out the second
// record. Any other number gets an empty span.
constexpr std::uint64_t BaseNumber = 40, ExtensionNumber = 41;
constexpr std::uint16_t ExtensionSequence = 3;

// A base record with a resident unnamed stream and a named one "here", whose attribute
// list names a second named stream "moved" in an extension record.
std::vector<std::byte> BaseRecord()
{
    // Entries give type, name, and the number and sequence of the record that holds the attribute.
    // Two point back to the base record itself; the third is the sole trace of "moved" there.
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

// Builds the record that holds "moved", with its owner and its own sequence number left to the
// caller, so that a test can break either link. The base reference packs the record number into
// the low bits and sequence 1 above them; the shift binds tighter than the or, so no brackets are
// needed.
std::vector<std::byte> Extension(std::uint64_t base, std::uint16_t sequence)
{
    return RecordBuilder()
        .Flags(InUseFlag)
        .Sequence(sequence)
        .BaseRecord(base | std::uint64_t{1} << ReferenceSequenceShift)
        .Resident(AttributeType::Data, Bytes({1, 2, 3, 4, 5, 6, 7}), u"moved")
        .Build();
}

// Neighbouring bytes differ by 7 modulo 256, so two bytes left unrepaired at a stride end, or
// content read from a shifted start, do not match.
std::vector<std::byte> Pattern(std::size_t size)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(i * 7 + 3);
    return bytes;
}

// Decodes the unnamed stream with an empty RecordSource, which has no functions to load other
// records or clusters. It suits records that hold all they need themselves.
LayoutResult DecodeAlone(std::span<const std::byte> record) { return DecodeStreamLayout(record, BaseNumber, u"", {}); }

TEST(StreamLayout, ResidentDataReadsAsWrittenAcrossStrideEnds)
{
    // 700 bytes cannot avoid the stride end at 510 in a 1024-byte record, and 3000 bytes cross
    // several in one of 4096.
    const auto content = Pattern(700);
    const auto large = Pattern(3000);
    struct Case {
        const char* what;
        std::vector<std::byte> record;
        std::vector<std::byte> data;
    };
    // Without fixups to apply the stride ends read as they stand.
    auto noFixups = RecordBuilder().Resident(AttributeType::StandardInformation, Pattern(0x48)).Resident(AttributeType::Data, content).BuildWithoutUpdateSequence();
    // With a count of 1 the array holds the sequence number and no replacement words, so the
    // content must come back untouched.
    PutLE(noFixups, RecordField::UpdateSequenceCount, 1, 2);
    const Case cases[] = {
        {"across the end of the first stride",
         RecordBuilder().Resident(AttributeType::StandardInformation, Pattern(0x48)).Resident(AttributeType::Data, content).Build(),
         content},
        {"a 4 KiB record of eight strides", RecordBuilder(4096).Resident(AttributeType::Data, large).Build(), large},
        {"an update sequence of one entry replaces nothing", noFixups, content},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept to compare with after the call. DecodeMFTRecord repairs its caller's buffer, while
        // DecodeStreamLayout takes const bytes and must leave them as they were.
        const auto raw = c.record;
        const LayoutResult decoded = DecodeAlone(c.record);
        ASSERT_EQ(decoded.Problem, LayoutProblem::None);
        EXPECT_TRUE(decoded.Layout.Resident);
        EXPECT_EQ(decoded.Layout.Size, static_cast<std::int64_t>(c.data.size()));
        EXPECT_EQ(decoded.Layout.ResidentBytes, c.data);
        EXPECT_TRUE(decoded.Layout.Runs.empty());
        EXPECT_EQ(c.record, raw); // the fixups go to a copy
    }
}

TEST(StreamLayout, TheUnnamedStreamIsDecodedElseTheLastNamedOne)
{
    // One run of 16 clusters at LCN 1000, checked below as {1000, 16}.
    const auto unnamedRuns = Bytes({0x21, 0x10, 0xE8, 0x03, 0x00});
    const auto zone = Bytes({'[', 'Z', 'o', 'n', 'e', ']'});
    struct Case {
        const char* what;
        RecordBuilder record;
        bool resident;
        std::int64_t size;
        std::vector<std::u16string> named;
    };
    // The list of named streams follows the order in the record and does not depend on which
    // stream was decoded. In the last case "two" therefore supplies the data and is listed as
    // well.
    const Case cases[] = {
        {"named stream behind the unnamed data",
         RecordBuilder().NonResident(AttributeType::Data, 60000, unnamedRuns).Resident(AttributeType::Data, zone, u"Zone.Identifier"),
         false, 60000, {u"Zone.Identifier"}},
        {"named stream before the unnamed data",
         RecordBuilder().Resident(AttributeType::Data, zone, u"Zone.Identifier").NonResident(AttributeType::Data, 60000, unnamedRuns),
         false, 60000, {u"Zone.Identifier"}},
        {"only named streams: the last one",
         RecordBuilder().Resident(AttributeType::Data, Pattern(10), u"one").Resident(AttributeType::Data, zone, u"two"),
         true, static_cast<std::int64_t>(zone.size()), {u"one", u"two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record = c.record.Build();
        const LayoutResult decoded = DecodeAlone(record);
        ASSERT_EQ(decoded.Problem, LayoutProblem::None);
        EXPECT_EQ(decoded.Layout.Resident, c.resident);
        EXPECT_EQ(decoded.Layout.Size, c.size);
        // Runs are compared for the non-resident cases; a resident stream has its bytes in the
        // record.
        if (!c.resident) {
            EXPECT_EQ(decoded.Layout.Runs, (std::vector<DataRun>{{1000, 16}}));
        }
        std::vector<std::u16string> named;
        for (const NamedStream& stream : decoded.Layout.NamedStreams) named.push_back(stream.Name);
        EXPECT_EQ(named, c.named);
    }
}

TEST(StreamLayout, DamageIsToldApartFromARecordWithoutData)
{
    const auto good = RecordBuilder().Resident(AttributeType::Data, Pattern(20)).Build();
    // The damaging functions write relative to this offset. It comes from a default builder, so it
    // fits the good record, whose data attribute is the first one.
    const std::size_t first = RecordBuilder().FirstAttributeOffset();
    using enum LayoutProblem;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::byte>&)> change;
        LayoutProblem problem;
        std::int64_t size = 0; // for a record that decodes
    };
    // A broken attribute chain, such as a zero length or a first attribute past the record, is
    // Unusable here, where DecodeMFTRecord answers NoData for the same damage. NoData is left for
    // a sound record without a data attribute. A resident value out of range still decodes, but
    // with size 0, and the 1000 written there counts from the start of the attribute.
    const Case cases[] = {
        {"no data attribute",
         [](auto& r) { r = RecordBuilder().StandardInformation(1).FileName(5, 5, u"a.txt").Build(); }, NoData},
        {"resident data of 0 bytes", [](auto& r) { r = RecordBuilder().Resident(AttributeType::Data, {}).Build(); }, None, 0},
        {"run list that ends at once",
         [](auto& r) { r = RecordBuilder().NonResident(AttributeType::Data, 12345, Bytes({0x00})).Build(); }, None, 12345},
        {"real size of 5,000,000,000",
         [](auto& r) { r = RecordBuilder().NonResident(AttributeType::Data, 5'000'000'000, Bytes({0x00})).Build(); }, None,
         5'000'000'000},
        {"resident value past the record", [&](auto& r) { PutLE(r, first + AttributeField::ValueOffset, 1000, 2); }, None, 0},
        {"marked bad", [](auto& r) { r = RecordBuilder().Signature("BAAD").Resident(AttributeType::Data, Pattern(20)).Build(); },
         Unusable},
        {"shorter than a record header", [](auto& r) { r.resize(RecordField::HeaderSize - 1); }, Unusable},
        {"no bytes at all", [](auto& r) { r.clear(); }, Unusable},
        {"update sequence array past the record", [](auto& r) { PutLE(r, RecordField::UpdateSequenceOffset, 1020, 2); }, Unusable},
        {"update sequence strides past the record", [](auto& r) { PutLE(r, RecordField::UpdateSequenceCount, 4, 2); }, Unusable},
        {"first attribute past the record", [](auto& r) { PutLE(r, RecordField::FirstAttribute, 0xFFF0, 2); }, Unusable},
        {"zero attribute length", [&](auto& r) { PutLE(r, first + AttributeField::Length, 0, 4); }, Unusable},
        {"attribute length past the record", [&](auto& r) { PutLE(r, first + AttributeField::Length, 0xFFFF, 2); }, Unusable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each change starts from an undamaged copy, and some of them replace or shorten the whole
        // record.
        auto record = good;
        c.change(record);
        const LayoutResult decoded = DecodeAlone(record);
        EXPECT_EQ(decoded.Problem, c.problem);
        if (c.problem == None) {
            EXPECT_EQ(decoded.Layout.Size, c.size);
            // Whatever the damaged fields claim, no more bytes may come back than the record has.
            EXPECT_LE(decoded.Layout.ResidentBytes.size(), record.size());
            EXPECT_TRUE(decoded.Layout.Runs.empty());
        }
    }
}

// The map is keyed by record number. A number that is absent stands for a record that could not be
// loaded.
struct Case {
    const char* what;
    std::map<std::uint64_t, std::vector<std::byte>> records; // besides the base record
    std::vector<std::u16string> listed;
};

TEST(StreamLayout, NamedStreamsComeFromTheBaseAndFromExtensionsThatStillBelongToTheFile)
{
    // One thing differs per case: the owner is 77 instead of 40, the sequence is 8 where the list
    // says 3, or the record is absent. Each of these must drop "moved" without failing the decode
    // or losing "here", which sits in the base record.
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
        // The span points into the case's map, which outlives the calls below, so nothing is
        // copied. An empty span tells the decoder that the record is not available.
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
        // Both names are present just when the extension was accepted. The sizes 2 and 7 show that
        // each entry got its own stream's length, one from the base record and one from the
        // extension.
        if (names.size() == 2) {
            EXPECT_EQ(decoded.Layout.NamedStreams[0].Size, 2);
            EXPECT_EQ(decoded.Layout.NamedStreams[1].Size, 7);
            // And the moved stream reads from its extension record.
            const LayoutResult moved = DecodeStreamLayout(base, BaseNumber, u"moved", source);
            ASSERT_EQ(moved.Problem, LayoutProblem::None);
            EXPECT_EQ(moved.Layout.ResidentBytes, Bytes({1, 2, 3, 4, 5, 6, 7}));
            // Asking for a stream by name returns that stream alone, without the list of its
            // siblings.
            EXPECT_TRUE(moved.Layout.NamedStreams.empty());
        }
    }
}

// A deleted file whose non-resident attribute list was cut short by one entry (as
// ntfs-3g leaves it when it takes a name out): two clusters of runs in the base record,
// the next two in an extension record named only behind the list's end.
struct CutList {
    // The attribute list occupies one cluster of 512 bytes at LCN 8, and both the base record's
    // run and ReadClusters depend on these two values.
    static constexpr std::int64_t ClusterBytes = 512;
    static constexpr std::int64_t ListCluster = 8;
    std::vector<std::byte> listClusters;
    std::vector<std::byte> base;
    std::map<std::uint64_t, std::vector<std::byte>> records;

    // The three arguments are what the tests vary: whether the base record is in use, the VCN at
    // which the second part claims to start, and the record the extension names as its owner.
    CutList(bool baseInUse, std::uint64_t tailVcn, std::uint64_t extensionBase)
    {
        std::vector<std::byte> list;
        AddListEntry(list, AttributeType::Data, u"", BaseNumber, 1, 0, 0);
        // The size after the first entry becomes the list's official length. The second entry is
        // written behind it and stays in the cluster, where a reader that stops at the stated
        // length does not see it.
        const std::size_t kept = list.size();
        AddListEntry(list, AttributeType::Data, u"", ExtensionNumber, 1, 0, tailVcn);
        // Fills the rest of the cluster with zeros, so nothing after the second entry looks like a
        // third.
        list.resize(ClusterBytes);
        listClusters = list;
        // The stream is 4 clusters long, 2048 bytes, but its run here covers two of them, at LCN
        // 0x10. Both records carry sequence 2 while the references to them say 1, as NTFS raises a
        // record's sequence number when the record is freed.
        base = RecordBuilder()
                   .Flags(baseInUse ? InUseFlag : 0)
                   .Sequence(2)
                   .NonResident(AttributeType::AttributeList, kept, Bytes({0x11, 0x01, ListCluster}))
                   .NonResident(AttributeType::Data, 4 * ClusterBytes, Bytes({0x11, 0x02, 0x10}))
                   .Build();
        // Holds the other two clusters, at LCN 0x20. Its size is 0 because the stream's size is
        // expected from the base record.
        auto extension = RecordBuilder()
                             .Sequence(2)
                             .BaseRecord(extensionBase | std::uint64_t{1} << ReferenceSequenceShift)
                             .NonResident(AttributeType::Data, 0, Bytes({0x11, 0x02, 0x20}))
                             .Build();
        // The attribute's lowest VCN must match the one in the list entry. The data attribute is
        // the first in this record, so the builder's first offset leads to it, and the field is 8
        // bytes wide.
        PutLE(extension, RecordBuilder().FirstAttributeOffset() + AttributeField::LowestVCN, tailVcn, 8);
        records[ExtensionNumber] = extension;
    }

    // Both functions capture this, and the spans they hand out point into the records map, so the
    // CutList must outlive the source and stay where it is.
    RecordSource Source() const
    {
        RecordSource source;
        source.ClusterBytes = ClusterBytes;
        source.RecordAt = [this](std::uint64_t number) -> std::span<const std::byte> {
            const auto found = records.find(number);
            return found == records.end() ? std::span<const std::byte>() : std::span(found->second);
        };
        source.ReadClusters = [this](std::int64_t lcn, std::span<std::byte> bytes) {
            // Answers for the list's cluster and a buffer of exactly one cluster. A request for
            // another place, or for just the bytes the list admits to, fails.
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
    // The base record covers VCN 0 and 1, so a continuation must start at VCN 2. An entry that
    // starts at 3 would leave VCN 2 without clusters, and the runs stop after the first.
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
        // Lives until the end of the pass, as the source made from it refers to its records.
        const CutList file(c.baseInUse, c.tailVcn, c.extensionBase);
        const LayoutResult decoded = DecodeStreamLayout(file.base, BaseNumber, u"", file.Source());
        ASSERT_EQ(decoded.Problem, LayoutProblem::None);
        // The size stays 2048 in all four cases, even where the runs found cover just 1024 bytes,
        // so a caller can tell that part of the stream is missing.
        EXPECT_EQ(decoded.Layout.Size, 4 * CutList::ClusterBytes);
        // A different count ends the test here, before the loop indexes past the shorter list.
        ASSERT_EQ(decoded.Layout.Runs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(decoded.Layout.Runs[i].LCN, c.runs[i].LCN);
            EXPECT_EQ(decoded.Layout.Runs[i].Count, c.runs[i].Count);
        }
    }
}

} // namespace
} // namespace velmora
