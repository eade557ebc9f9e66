// One file record through DecodeStreamLayout: fixups, the attribute walk, resident values,
// the run list and the attribute list.
//
// Input: the record itself; its size is the input's size (at most 64 KiB). Every other
// record the attribute list names reads as this one, and every cluster as its bytes over
// and over. The record is decoded twice, once alone in a buffer of exactly its size (so a
// read past it is an AddressSanitizer report) and once between guard bytes at an odd
// offset of a larger buffer: both results must agree, and the input must stay as it was,
// or the decoder read outside the record or wrote into it.

#include "FuzzSupport.h"
#include "scan/MFTLocator.h"
#include "volume/StreamLayout.h"

#include <cstring>

using namespace velmora;

namespace {

constexpr std::size_t GuardBytes = 517;
constexpr std::uint8_t GuardByte = 0xA5;
constexpr std::uint64_t RecordNumber = 30;

RecordSource SourceOver(std::span<const std::byte> record)
{
    RecordSource source;
    source.ClusterBytes = 512;
    source.RecordAt = [record](std::uint64_t) { return record; };
    source.ReadClusters = [record](std::int64_t, std::span<std::byte> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = record[i % record.size()];
        return true;
    };
    return source;
}

void CheckConsistent(const LayoutResult& decoded, std::size_t recordSize)
{
    if (decoded.Problem != LayoutProblem::None) return;
    const StreamLayout& layout = decoded.Layout;
    FUZZ_CHECK(layout.Size >= 0 && layout.ValidSize >= 0 && layout.ValidSize <= layout.Size);
    if (layout.Resident) {
        FUZZ_CHECK(layout.Runs.empty());
        FUZZ_CHECK(layout.ResidentBytes.size() <= recordSize);
        FUZZ_CHECK(layout.Size == static_cast<std::int64_t>(layout.ResidentBytes.size()));
    } else {
        FUZZ_CHECK(layout.ResidentBytes.empty());
        for (const DataRun& run : layout.Runs) FUZZ_CHECK(run.Count > 0 && (run.IsHole() || run.LCN >= 0));
    }
}

bool Same(const LayoutResult& a, const LayoutResult& b)
{
    const StreamLayout &x = a.Layout, &y = b.Layout;
    if (a.Problem != b.Problem || x.NamedStreams.size() != y.NamedStreams.size()) return false;
    for (std::size_t i = 0; i < x.NamedStreams.size(); ++i)
        if (x.NamedStreams[i].Name != y.NamedStreams[i].Name || x.NamedStreams[i].Size != y.NamedStreams[i].Size) return false;
    return x.Resident == y.Resident && x.ResidentBytes == y.ResidentBytes && x.Runs == y.Runs &&
           x.RunsComplete == y.RunsComplete && x.Size == y.Size && x.ValidSize == y.ValidSize &&
           x.CompressionUnitClusters == y.CompressionUnitClusters && x.Encrypted == y.Encrypted &&
           x.Modified == y.Modified && x.Accessed == y.Accessed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > static_cast<std::size_t>(MaxMFTRecordSize)) return 0;

    // Alone: exactly the record's bytes on the heap.
    std::vector<std::byte> alone(size);
    std::memcpy(alone.data(), data, size);
    const LayoutResult first = DecodeStreamLayout(alone, RecordNumber, u"", SourceOver(alone));
    CheckConsistent(first, size);

    // Between guards.
    std::vector<std::byte> guarded(GuardBytes + size + GuardBytes, std::byte{GuardByte});
    std::memcpy(guarded.data() + GuardBytes, data, size);
    const auto record = std::span<const std::byte>(guarded).subspan(GuardBytes, size);
    const LayoutResult second = DecodeStreamLayout(record, RecordNumber, u"", SourceOver(record));
    for (std::size_t i = 0; i < GuardBytes; ++i) {
        FUZZ_CHECK(guarded[i] == std::byte{GuardByte});
        FUZZ_CHECK(guarded[GuardBytes + size + i] == std::byte{GuardByte});
    }
    FUZZ_CHECK(Same(first, second));
    // The fixups go to a copy: the record stays as it was loaded.
    FUZZ_CHECK(std::memcmp(alone.data(), data, size) == 0 && std::memcmp(record.data(), data, size) == 0);

    // Each named stream the decode lists decodes by its name as well.
    for (const NamedStream& stream : first.Layout.NamedStreams) {
        const LayoutResult named = DecodeStreamLayout(alone, RecordNumber, stream.Name, SourceOver(alone));
        CheckConsistent(named, size);
    }
    return 0;
}
