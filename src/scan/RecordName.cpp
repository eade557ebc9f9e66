/*
 * Fetches one loaded record, undoes its update sequence in a copy and walks the copy's attributes
 * to the name; a failure at any step gives an empty string.
 */
#include "scan/RecordName.h"

#include "scan/LoadedRecords.h"
#include "volume/AttributeWalk.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <vector>

namespace velmora {

std::u16string RecordName(const ScanState& state, std::uint64_t record)
{
    std::vector<std::byte> loaded;
    if (!ReadSeenRecord(state, record, loaded) || !HasRecordSignature(loaded)) return {};
    std::vector<std::byte> copy;
    // NTFS keeps check values in the last two bytes of each stride, so attributes are read only
    // from the fixed-up copy.
    if (!CopyWithFixups(loaded, copy)) return {};
    RecordAttributes attributes;
    FileNameFields name;
    if (FindRecordAttributes(copy, attributes, [] { return true; }) != WalkOutcome::Ok ||
        attributes.FileName == NoAttribute || !ReadFileName(copy, attributes.FileName, name))
        return {};
    return name.Name;
}

} // namespace velmora
