/*
 * Turns an offset in the MFT into a record number, fetches that record, undoes its update sequence
 * in a copy and reads three times from the copy's $STANDARD_INFORMATION. Any failed step gives
 * nothing.
 */
#include "scan/RecordTimes.h"

#include "scan/LoadedRecords.h"
#include "volume/AttributeWalk.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <vector>

namespace velmora {

std::optional<RecordTimes> LoadedRecordTimes(const ScanState& state, std::int64_t recordOffset)
{
    const auto number = LoadedRecordNumber(state.MFT, recordOffset);
    if (!number) return std::nullopt;
    // Both buffers outlive the call, one pair per thread, so a sort that asks for many records
    // reuses their memory instead of allocating each time.
    thread_local std::vector<std::byte> loaded;
    if (!ReadSeenRecord(state, *number, loaded) || !HasRecordSignature(loaded)) return std::nullopt;
    thread_local std::vector<std::byte> copy;
    if (!CopyWithFixups(loaded, copy)) return std::nullopt;
    RecordAttributes attributes;
    if (FindRecordAttributes(copy, attributes, [] { return true; }) != WalkOutcome::Ok ||
        attributes.StandardInformation == NoAttribute)
        return std::nullopt;
    const LittleEndianReader reader(copy);
    const std::size_t value = attributes.StandardInformation + ResidentValueStart;
    const auto created = reader.U64(value + StandardInformationField::Created);
    const auto modified = reader.U64(value + StandardInformationField::Modified);
    const auto changed = reader.U64(value + StandardInformationField::Changed);
    // One missing time drops all three, so no caller mistakes a default 0 for a stored time.
    if (!created || !modified || !changed) return std::nullopt;
    return RecordTimes{*created, *modified, *changed};
}

} // namespace velmora
