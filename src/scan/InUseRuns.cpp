#include "scan/InUseRuns.h"

#include "volume/AttributeWalk.h"
#include "volume/DataRuns.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <algorithm>

namespace velmora {

void NoteRecordRuns(std::span<const std::byte> record, std::uint64_t number, std::uint64_t volumeClusters,
                    ClusterOwnership& ownership)
{
    const LittleEndianReader reader(record);
    const std::uint64_t base = reader.U64(RecordField::BaseReference).value_or(0) & ReferenceRecordMask;
    const std::uint64_t owner = base != 0 ? base : number;
    // Streams past the types the walk reads (a logged utility stream, say) are rare and
    // small; $Bitmap still marks their clusters in use.
    thread_local DecodedRuns decoded;
    WalkAttributes(record, [&](const AttributeHeader& attribute) {
        if (reader.U8(attribute.Position + AttributeField::NonResident).value_or(0) == 0) return true;
        const auto runList = reader.U16(attribute.Position + AttributeField::RunListOffset);
        if (!runList || *runList >= attribute.Length) return true;
        DecodeDataRuns(record.subspan(attribute.Position, attribute.Length), *runList, decoded);
        for (const DataRun& run : decoded.Runs) {
            // A damaged length can claim 2^63 clusters: only the volume's count.
            const auto first = static_cast<std::uint64_t>(run.LCN);
            if (run.IsHole() || run.Count <= 0 || first >= volumeClusters) continue;
            ownership.Add({first, std::min(static_cast<std::uint64_t>(run.Count), volumeClusters - first)}, owner);
        }
        return true;
    });
}

void NoteInUseRuns(std::span<const std::byte> loaded, std::uint64_t number, std::uint64_t volumeClusters,
                   std::vector<std::byte>& scratch, ClusterOwnership& ownership)
{
    if (!HasRecordSignature(loaded) || !IsRecordInUse(LittleEndianReader(loaded))) return;
    // The fixups first: a run list may cross the end of a stride.
    if (CopyWithFixups(loaded, scratch)) NoteRecordRuns(scratch, number, volumeClusters, ownership);
}

} // namespace velmora
