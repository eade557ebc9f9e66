#include "scan/RecordName.h"

#include "scan/LoadedRecords.h"
#include "volume/AttributeWalk.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <vector>

namespace velmora {

std::u16string RecordName(const MFTLayout& mft, std::uint64_t record)
{
    const auto loaded = LoadedRecord(mft, record);
    if (!HasRecordSignature(loaded)) return {};
    std::vector<std::byte> copy;
    if (!CopyWithFixups(loaded, copy)) return {};
    RecordAttributes attributes;
    FileNameFields name;
    if (FindRecordAttributes(copy, attributes, [] { return true; }) != WalkOutcome::Ok ||
        attributes.FileName == NoAttribute || !ReadFileName(copy, attributes.FileName, name))
        return {};
    return name.Name;
}

} // namespace velmora
