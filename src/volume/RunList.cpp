/*
 * Walks a packed run list, turning each run's relative start into an absolute cluster. Runs are
 * appended as they are decoded and never cleared here, so the caller supplies an empty list, and
 * those found before a stop remain in it.
 */
#include "volume/RunList.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

#include <cstdint>
#include <limits>

namespace velmora {

RunListOutcome DecodeRunList(std::span<const std::byte> record, std::size_t offset, ClusterList& runs)
{
    const LittleEndianReader reader(record);
    std::uint32_t runningLCN = 0; // 32-bit and wrapping, as the cluster model is
    std::size_t position = offset;

    while (true) {
        auto header = reader.U8(position);
        if (!header) return {RunListProblem::PastRecord, position};
        if (*header == 0) return {};
        const unsigned offsetBytes = *header >> RunOffsetSizeShift;
        const unsigned lengthBytes = *header & RunLengthSizeMask;
        if (offsetBytes > MaxRunFieldBytes || lengthBytes > MaxRunFieldBytes) return {RunListProblem::FieldTooWide, position};
        // Covers both fields at once, which is why the two reads below are dereferenced untested.
        if (!reader.Has(position + 1, lengthBytes + offsetBytes)) return {RunListProblem::PastRecord, position};

        std::int32_t count = 0;
        if (lengthBytes > 0) {
            const std::uint64_t length = *reader.Unsigned(position + 1, lengthBytes);
            if (length <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                count = static_cast<std::int32_t>(length);
        }
        if (offsetBytes > 0) {
            const std::int64_t delta = *reader.Signed(position + 1 + lengthBytes, offsetBytes);
            // The offset is a signed step from the previous run's start: after cluster 100, a
            // one-byte 0xF6 (-10) gives 90. Unsigned wrapping makes the negative step work.
            runningLCN += static_cast<std::uint32_t>(delta);
        }
        if (offsetBytes == 0 || lengthBytes == 0) return {RunListProblem::SparseRun, position};

        runs.Add({static_cast<std::int32_t>(runningLCN), count});
        position += 1 + lengthBytes + offsetBytes;
    }
}

} // namespace velmora
