#include "scan/RecordName.h"

#include "scan/LoadedRecords.h"
#include "scan/RecordAttributes.h"
#include "volume/LittleEndianReader.h"
#include "volume/UpdateSequence.h"

#include <vector>

namespace velmora {

std::u16string RecordName(const MFTLayout& mft, std::uint64_t record)
{
    const auto loaded = LoadedRecord(mft, record);
    if (loaded.size() < 2 || loaded[0] != std::byte{'F'} || loaded[1] != std::byte{'I'}) return {};
    // A copy: the fixups must not be written into MFTBuffer.
    std::vector<std::byte> copy(loaded.begin(), loaded.end());
    if (!ApplyUpdateSequence(copy)) return {};
    RecordAttributes attributes;
    const auto first = LittleEndianReader(copy).U16(0x14).value_or(0);
    FileNameFields name;
    if (WalkAttributes(copy, first, attributes, [] { return true; }) != AttributeWalk::Complete ||
        attributes.FileName == NoAttribute || !ReadFileName(copy, attributes.FileName, name))
        return {};
    return name.Name;
}

} // namespace velmora
