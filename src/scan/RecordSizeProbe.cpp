/*
 * Recognises a file record by its header alone and takes its size from there, trying stride after
 * stride until one offset passes every check.
 */
#include "scan/RecordSizeProbe.h"

#include "scan/MFTLocator.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <array>
#include <bit>

namespace velmora {

std::optional<std::int32_t> RecordSizeAt(const VolumeDevice& device, std::uint64_t byte)
{
    std::array<std::byte, UpdateSequenceStride> head{};
    if (!device.ReadAt(byte, head) || !HasRecordSignature(head)) return std::nullopt;
    const LittleEndianReader reader(head);
    // Both header fields lie inside the 512 bytes read, so the optionals are dereferenced
    // unchecked. A count of 3 is one check value and two strides: 1024 bytes.
    const std::size_t size = RecordSizeFromUpdateSequence(*reader.U16(RecordField::UpdateSequenceCount));
    if (size < UpdateSequenceStride || size > static_cast<std::size_t>(MaxMFTRecordSize) || !std::has_single_bit(size))
        return std::nullopt;
    if (*reader.U32(RecordField::BytesAllocated) != size) return std::nullopt;
    return static_cast<std::int32_t>(size);
}

std::optional<std::int32_t> MFTRecordSizeOf(const VolumeDevice& device)
{
    // Steps by 512 because the record size is still unknown; a failed read only moves on to the
    // next stride.
    for (std::uint64_t stride = 0; stride < RecordSizeProbeStrides; ++stride)
        if (const auto size = RecordSizeAt(device, stride * UpdateSequenceStride)) return size;
    return std::nullopt;
}

} // namespace velmora
