// One file record through DecodeMFTRecord: fixups, the attribute walk, resident values
// and the run list.
//
// Input: the record itself; its size is the input's size (at most 64 KiB). The record is
// decoded twice, once alone in a buffer of exactly its size (so a read past it is an
// AddressSanitizer report) and once between guard bytes at an odd offset of a larger
// buffer: the guard bytes must stay as they were and both results must agree, or the
// decoder read or wrote outside the record.

#include "FuzzSupport.h"
#include "scan/MFTLocator.h"
#include "volume/RecordDecoder.h"
#include "volume/UpdateSequence.h"

#include <cstring>

using namespace velmora;

namespace {

constexpr std::size_t GuardBytes = 517;
constexpr std::uint8_t GuardByte = 0xA5;

struct Decoded {
    DecodeOutcome outcome;
    DecodedRecord file;
};

void CheckConsistent(const Decoded& d, std::size_t recordSize)
{
    switch (d.outcome) {
    case DecodeOutcome::Unusable:
    case DecodeOutcome::NoData:
        FUZZ_CHECK(d.file.FSize == 0 && !d.file.Resident && d.file.ClusterList.Empty());
        break;
    case DecodeOutcome::ResidentData:
        FUZZ_CHECK(d.file.Resident && d.file.ClusterList.Empty());
        FUZZ_CHECK(d.file.ResidentLength >= 0 && static_cast<std::size_t>(d.file.ResidentLength) <= recordSize);
        FUZZ_CHECK(d.file.ResidentBuf.size() == static_cast<std::size_t>(d.file.ResidentLength) || d.file.ResidentLength == 0);
        FUZZ_CHECK(d.file.FSize == d.file.ResidentLength);
        break;
    case DecodeOutcome::NonResidentData:
        FUZZ_CHECK(!d.file.Resident);
        FUZZ_CHECK(d.file.ClusterList.Count() <= recordSize / 2);
        break;
    }
}

bool Same(const Decoded& a, const Decoded& b)
{
    return a.outcome == b.outcome && a.file.FSize == b.file.FSize && a.file.Resident == b.file.Resident &&
           a.file.ResidentLength == b.file.ResidentLength && a.file.ClusterList.Runs() == b.file.ClusterList.Runs() &&
           (!a.file.Resident || a.file.ResidentBuf == b.file.ResidentBuf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > static_cast<std::size_t>(MaxMFTRecordSize)) return 0;
    const auto recordSize = static_cast<std::int32_t>(size);

    // Alone: exactly the record's bytes on the heap.
    std::vector<std::byte> alone(size);
    std::memcpy(alone.data(), data, size);
    Decoded first{};
    first.outcome = DecodeMFTRecord(alone, 0, recordSize, first.file);
    CheckConsistent(first, size);

    // Between guards.
    std::vector<std::byte> guarded(GuardBytes + size + GuardBytes, std::byte{GuardByte});
    std::memcpy(guarded.data() + GuardBytes, data, size);
    Decoded second{};
    second.outcome = DecodeMFTRecord(guarded, static_cast<std::int64_t>(GuardBytes), recordSize, second.file);
    for (std::size_t i = 0; i < GuardBytes; ++i) {
        FUZZ_CHECK(guarded[i] == std::byte{GuardByte});
        FUZZ_CHECK(guarded[GuardBytes + size + i] == std::byte{GuardByte});
    }
    FUZZ_CHECK(Same(first, second));

    // The fixups are applied in place, and applying them again changes nothing more.
    FUZZ_CHECK(std::memcmp(guarded.data() + GuardBytes, alone.data(), size) == 0);
    std::vector<std::byte> again = alone;
    ApplyUpdateSequence(again);
    FUZZ_CHECK(again == alone);

    // A record that does not lie in the buffer is refused whole.
    Decoded cut{};
    cut.outcome = DecodeMFTRecord(std::span(alone).first(size - 1), 0, recordSize, cut.file);
    FUZZ_CHECK(cut.outcome == DecodeOutcome::Unusable);
    return 0;
}
