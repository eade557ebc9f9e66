#include "scan/FreedExtensions.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

#include <algorithm>

namespace velmora {

void FreedExtensions::Gather()
{
    gathered_ = true;
    if (recordSize_ == 0) return;
    for (std::size_t at = 0; at + recordSize_ <= mft_.size(); at += recordSize_) {
        const auto record = mft_.subspan(at, recordSize_);
        const LittleEndianReader header(record);
        if (!HasRecordSignature(record) || IsRecordInUse(header)) continue;
        const std::uint64_t base = header.U64(RecordField::BaseReference).value_or(0);
        if ((base & ReferenceRecordMask) != 0) byBase_.emplace_back(base, at / recordSize_);
    }
    std::sort(byBase_.begin(), byBase_.end());
}

std::vector<std::uint64_t> FreedExtensions::Of(std::uint64_t base, std::uint16_t sequence)
{
    if (!gathered_) Gather();
    std::vector<std::uint64_t> found;
    for (const std::uint16_t of : {static_cast<std::uint16_t>(sequence - 1), sequence}) {
        const auto key = FileReference(base, of);
        auto it = std::lower_bound(byBase_.begin(), byBase_.end(), std::pair{key, std::uint64_t{0}});
        for (; it != byBase_.end() && it->first == key; ++it) found.push_back(it->second);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace velmora
