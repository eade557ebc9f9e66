#include "scan/InUseRuns.h"

#include "volume/DataRuns.h"
#include "volume/LittleEndianReader.h"
#include "volume/UpdateSequence.h"

#include <algorithm>

namespace velmora {

namespace {

// File record header
constexpr std::size_t FirstAttributeOffset = 0x14;
constexpr std::size_t RecordFlagsOffset = 0x16;
constexpr std::size_t BaseReferenceOffset = 0x20;
constexpr std::uint16_t InUseFlag = 0x0001;
constexpr std::uint64_t RecordNumberMask = 0xFFFF'FFFF'FFFFull;
// Attribute header
constexpr std::size_t TypeOffset = 0x00;
constexpr std::size_t LengthOffset = 0x04;
constexpr std::size_t NonResidentOffset = 0x08;
constexpr std::size_t RunListOffsetOffset = 0x20;
constexpr std::uint32_t EndMarker = 0xFFFFFFFF;

} // namespace

void NoteInUseRuns(std::span<const std::byte> loaded, std::uint64_t number, std::uint64_t volumeClusters,
                   std::vector<std::byte>& scratch, ClusterOwnership& ownership)
{
    if (loaded.size() < 2 || loaded[0] != std::byte{'F'} || loaded[1] != std::byte{'I'}) return;
    if (!(LittleEndianReader(loaded).U16(RecordFlagsOffset).value_or(0) & InUseFlag)) return;
    scratch.assign(loaded.begin(), loaded.end());
    const std::span<std::byte> record(scratch);
    // The fixups first: a run list may cross the end of a stride.
    if (!ApplyUpdateSequence(record)) return;
    const LittleEndianReader reader(record);
    const std::uint64_t base = reader.U64(BaseReferenceOffset).value_or(0) & RecordNumberMask;
    const std::uint64_t owner = base != 0 ? base : number;
    std::size_t position = reader.U16(FirstAttributeOffset).value_or(record.size());
    // Every header inside the record with a nonzero length, up to the end marker.
    for (;;) {
        const auto type = reader.U32(position + TypeOffset);
        const auto length = reader.U32(position + LengthOffset);
        if (!type || *type == EndMarker || !length || *length == 0 || !reader.Has(position, *length)) return;
        const auto runList = reader.U16(position + RunListOffsetOffset);
        if (reader.U8(position + NonResidentOffset).value_or(0) != 0 && runList && *runList < *length)
            for (const DataRun& run : DecodeDataRuns(record.subspan(position, *length), *runList).Runs) {
                // A damaged length can claim 2^63 clusters: only the volume's count.
                const auto first = static_cast<std::uint64_t>(run.LCN);
                if (run.IsHole() || run.Count <= 0 || first >= volumeClusters) continue;
                ownership.Add({first, std::min(static_cast<std::uint64_t>(run.Count), volumeClusters - first)}, owner);
            }
        position += *length;
    }
}

} // namespace velmora
