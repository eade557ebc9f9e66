/*
 * Puts back the last two bytes of each 512-byte stride of a record from the array the record's
 * header points to. All checks come before the first write, so a refused record stays untouched,
 * and the copying variant runs the same steps on its own buffer.
 */
#include "volume/UpdateSequence.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

namespace velmora {

FixupOutcome ApplyUpdateSequence(std::span<std::byte> record)
{
    const LittleEndianReader reader(record);
    auto arrayOffset = reader.U16(RecordField::UpdateSequenceOffset);
    auto count = reader.U16(RecordField::UpdateSequenceCount);
    if (!arrayOffset || !count) return {FixupProblem::HeaderOutsideRecord, RecordField::UpdateSequenceOffset};
    // No entries follow entry 0, so there is nothing to restore and this counts as success.
    if (*count <= 1) return {};

    const std::size_t entries = *count;
    if (!reader.Has(*arrayOffset, 2 * entries)) return {FixupProblem::ArrayOutsideRecord, *arrayOffset};
    // A count of 3 needs 1024 bytes; bytes past the last stride are accepted and left alone.
    if ((entries - 1) * UpdateSequenceStride > record.size())
        return {FixupProblem::StridesPastRecord, RecordField::UpdateSequenceCount};
    // An array lying over a stride end that it restores would rewrite itself as it is
    // applied, and every further application would change the record again.
    for (std::size_t i = 1; i < entries; ++i) {
        const std::size_t target = UpdateSequenceStride * i - 2;
        // With 3 entries at 506, the array spans 506 to 511 and meets target 510.
        if (target + 2 > *arrayOffset && target < *arrayOffset + 2 * entries)
            return {FixupProblem::ArrayOverStrideEnd, target};
    }

    for (std::size_t i = 1; i < entries; ++i) {
        const std::size_t source = *arrayOffset + 2 * i;
        const std::size_t target = UpdateSequenceStride * i - 2;
        record[target] = record[source];
        record[target + 1] = record[source + 1];
    }
    return {};
}

FixupOutcome CopyWithFixups(std::span<const std::byte> record, std::vector<std::byte>& copy)
{
    // `record` must not view `copy` itself, since assign may overwrite or free those bytes.
    copy.assign(record.begin(), record.end());
    return ApplyUpdateSequence(copy);
}

std::size_t RecordSizeFromUpdateSequence(std::size_t count)
{
    // The guard keeps a count of 0 from wrapping around.
    return count < 2 ? 0 : (count - 1) * UpdateSequenceStride;
}

} // namespace velmora
