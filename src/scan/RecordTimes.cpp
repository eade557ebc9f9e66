#include "scan/RecordTimes.h"

#include "scan/LoadedRecords.h"
#include "volume/AttributeWalk.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <vector>

namespace velmora {

std::optional<RecordTimes> LoadedRecordTimes(const MFTLayout& mft, std::int64_t recordOffset)
{
    const std::int64_t recordSize = mft.MFTRecordSize;
    if (recordOffset < 0 || recordSize <= 0 || recordOffset % recordSize != 0) return std::nullopt;
    const auto loaded = LoadedRecord(mft, static_cast<std::uint64_t>(recordOffset / recordSize));
    if (!HasRecordSignature(loaded)) return std::nullopt;
    // A copy: the fixups must not be written into MFTBuffer.
    thread_local std::vector<std::byte> copy;
    copy.assign(loaded.begin(), loaded.end());
    if (!ApplyUpdateSequence(copy)) return std::nullopt;
    RecordAttributes attributes;
    if (FindRecordAttributes(copy, attributes, [] { return true; }) != WalkOutcome::Ok ||
        attributes.StandardInformation == NoAttribute)
        return std::nullopt;
    const LittleEndianReader reader(copy);
    const std::size_t value = attributes.StandardInformation + ResidentValueStart;
    const auto created = reader.U64(value + StandardInformationField::Created);
    const auto modified = reader.U64(value + StandardInformationField::Modified);
    const auto changed = reader.U64(value + StandardInformationField::Changed);
    if (!created || !modified || !changed) return std::nullopt;
    return RecordTimes{*created, *modified, *changed};
}

} // namespace velmora
