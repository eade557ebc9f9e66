#pragma once

// Damage for tests on a scan's loaded MFT: the extension records of one file that hold
// its data runs, blanked as though they had been wiped since.

#include "scan/MFTLayout.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <cstdint>
#include <vector>

namespace velmora::test {

// Zeroes the signature of every loaded extension record of `base` that holds a $DATA
// attribute; returns how many it zeroed.
inline int BlankDataExtensions(MFTLayout& mft, std::uint64_t base)
{
    const auto size = static_cast<std::size_t>(mft.MFTRecordSize);
    int blanked = 0;
    for (std::size_t at = 0; size > 0 && at + size <= static_cast<std::size_t>(mft.MFTLoadSize); at += size) {
        std::vector<std::byte> record(mft.MFTBuffer.data() + at, mft.MFTBuffer.data() + at + size);
        const LittleEndianReader reader(record);
        if (!HasRecordSignature(record) || (reader.U64(RecordField::BaseReference).value_or(0) & ReferenceRecordMask) != base ||
            !ApplyUpdateSequence(record))
            continue;
        bool data = false;
        WalkAttributes(record, [&](const AttributeHeader& attribute) {
            data = data || attribute.Type == AttributeType::Data;
            return true;
        });
        if (!data) continue;
        for (std::size_t i = 0; i < 4; ++i) mft.MFTBuffer.data()[at + i] = std::byte{0};
        ++blanked;
    }
    return blanked;
}

} // namespace velmora::test
