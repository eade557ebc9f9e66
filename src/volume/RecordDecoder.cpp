/*
 * Turns one file record into a data size plus either a copy of the resident bytes or a list of
 * cluster runs. The order matters: old results are cleared first so that an early return leaves
 * none of them in the fields reset here, then the range is checked, then the fixups restore the
 * stride ends, and only then are attributes looked up.
 */
#include "volume/RecordDecoder.h"

#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/RunList.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <optional>

namespace velmora {

DecodeOutcome DecodeMFTRecord(std::span<std::byte> mftBuffer, std::int64_t recordOffset,
                              std::int32_t recordSize, DecodedRecord& currentFile)
{
    currentFile.ClusterList.Clear();
    currentFile.Resident = false;
    currentFile.ResidentLength = 0;
    currentFile.FSize = 0;

    // The signs are tested before the casts, as a negative offset would turn into a huge unsigned
    // one.
    if (recordOffset < 0 || recordSize <= 0 ||
        !LittleEndianReader(mftBuffer).Has(static_cast<std::size_t>(recordOffset),
                                           static_cast<std::size_t>(recordSize)))
        return DecodeOutcome::Unusable;
    const auto recordBytes =
        mftBuffer.subspan(static_cast<std::size_t>(recordOffset), static_cast<std::size_t>(recordSize));
    if (!ApplyUpdateSequence(recordBytes)) return DecodeOutcome::Unusable;

    const LittleEndianReader record(recordBytes);
    // A chain damaged behind the data attribute still leaves it readable.
    RecordAttributes attributes;
    FindRecordAttributes(recordBytes, attributes, [] { return true; });
    if (attributes.Data == NoAttribute) return DecodeOutcome::NoData;
    const std::size_t data = attributes.Data;

    if (*record.U8(data + AttributeField::NonResident) == 0) {
        currentFile.Resident = true;
        auto valueLength = record.U16(data + AttributeField::ValueLength);
        auto valueOffset = record.U16(data + AttributeField::ValueOffset);
        if (!valueLength || !valueOffset) {
            currentFile.ResidentBuf.clear();
            return DecodeOutcome::ResidentData;
        }
        // A value that reaches past the record keeps only the bytes inside it.
        const std::size_t start = std::min(data + *valueOffset, recordBytes.size());
        // `start` is already capped at the record's size, so this subtraction cannot wrap. In a
        // 1024-byte record with `data` 300, value offset 24 and length 800, start is 324 and 700
        // bytes are kept; FSize then says 700, not 800.
        const std::size_t length = std::min<std::size_t>(*valueLength, recordBytes.size() - start);
        currentFile.ResidentBuf.assign(recordBytes.begin() + static_cast<std::ptrdiff_t>(start),
                                       recordBytes.begin() + static_cast<std::ptrdiff_t>(start + length));
        currentFile.ResidentLength = static_cast<std::int32_t>(length);
        currentFile.FSize = currentFile.ResidentLength;
        return DecodeOutcome::ResidentData;
    }

    auto realSize = record.U64(data + AttributeField::RealSize);
    auto runListOffset = record.U16(data + AttributeField::RunListOffset);
    if (!realSize || !runListOffset) return DecodeOutcome::NonResidentData;
    currentFile.FSize = static_cast<std::int64_t>(*realSize);
    // The outcome is not passed on: a list that breaks off keeps the runs decoded before the
    // break, and FSize stays the size the attribute states.
    DecodeRunList(recordBytes, data + *runListOffset, currentFile.ClusterList);
    return DecodeOutcome::NonResidentData;
}

} // namespace velmora
