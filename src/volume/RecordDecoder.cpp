#include "volume/RecordDecoder.h"

#include "volume/LittleEndianReader.h"
#include "volume/RunList.h"
#include "volume/UpdateSequence.h"

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

constexpr std::uint8_t DataAttributeType = 0x80;
constexpr std::size_t AttributeHeaderSize = 0x10;

// Finds the data attribute of the record: the last unnamed one, else the last named one.
// The walk ends at the first type byte above 0x80 (the end marker included), at a zero
// length, or where the next header would not fit the record.
std::optional<std::size_t> FindDataAttribute(const LittleEndianReader& record)
{
    std::optional<std::size_t> unnamed, named;
    std::size_t position = record.U16(0x14).value_or(0);
    while (true) {
        auto type = record.U8(position);
        auto length = record.U16(position + 0x04);
        if (!type || *type > DataAttributeType || !length || *length == 0) break;
        if (*type == DataAttributeType && record.Has(position, AttributeHeaderSize)) {
            if (*record.U8(position + 0x09) == 0)
                unnamed = position;
            else
                named = position;
        }
        position += *length;
    }
    return unnamed ? unnamed : named;
}

} // namespace

DecodeOutcome DecodeMFTRecord(std::span<std::byte> mftBuffer, std::int64_t recordOffset,
                              std::int32_t recordSize, DecodedRecord& currentFile)
{
    currentFile.ClusterList.Clear();
    currentFile.Resident = false;
    currentFile.ResidentLength = 0;
    currentFile.FSize = 0;

    if (recordOffset < 0 || recordSize <= 0 ||
        !LittleEndianReader(mftBuffer).Has(static_cast<std::size_t>(recordOffset),
                                           static_cast<std::size_t>(recordSize)))
        return DecodeOutcome::Unusable;
    const auto recordBytes =
        mftBuffer.subspan(static_cast<std::size_t>(recordOffset), static_cast<std::size_t>(recordSize));
    if (!ApplyUpdateSequence(recordBytes)) return DecodeOutcome::Unusable;

    const LittleEndianReader record(recordBytes);
    auto data = FindDataAttribute(record);
    if (!data) return DecodeOutcome::NoData;

    if (*record.U8(*data + 0x08) == 0) {
        currentFile.Resident = true;
        auto valueLength = record.U16(*data + 0x10);
        auto valueOffset = record.U16(*data + 0x14);
        if (!valueLength || !valueOffset) {
            currentFile.ResidentBuf.clear();
            return DecodeOutcome::ResidentData;
        }
        // A value that reaches past the record keeps only the bytes inside it.
        const std::size_t start = std::min(*data + *valueOffset, recordBytes.size());
        const std::size_t length = std::min<std::size_t>(*valueLength, recordBytes.size() - start);
        currentFile.ResidentBuf.assign(recordBytes.begin() + static_cast<std::ptrdiff_t>(start),
                                       recordBytes.begin() + static_cast<std::ptrdiff_t>(start + length));
        currentFile.ResidentLength = static_cast<std::int32_t>(length);
        currentFile.FSize = currentFile.ResidentLength;
        return DecodeOutcome::ResidentData;
    }

    auto realSize = record.U64(*data + 0x30);
    auto runListOffset = record.U16(*data + 0x20);
    if (!realSize || !runListOffset) return DecodeOutcome::NonResidentData;
    currentFile.FSize = static_cast<std::int64_t>(*realSize);
    DecodeRunList(recordBytes, *data + *runListOffset, currentFile.ClusterList);
    return DecodeOutcome::NonResidentData;
}

} // namespace velmora
