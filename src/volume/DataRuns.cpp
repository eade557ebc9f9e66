/*
 * Decodes an NTFS run list into absolute cluster runs by walking from header byte to header byte.
 * The first overload wraps the second, which clears the caller's result before filling it.
 */
#include "volume/DataRuns.h"

#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"

namespace velmora {

DecodedRuns DecodeDataRuns(std::span<const std::byte> record, std::size_t offset)
{
    DecodedRuns decoded;
    DecodeDataRuns(record, offset, decoded);
    return decoded;
}

void DecodeDataRuns(std::span<const std::byte> record, std::size_t offset, DecodedRuns& decoded)
{
    const LittleEndianReader reader(record);
    decoded.Runs.clear();
    decoded.Ended = {};
    std::int64_t lcn = 0;
    std::size_t position = offset;
    // The first problem met, or None at the end marker.
    const auto problem = [&]() -> RunListProblem {
        for (;;) {
            auto header = reader.U8(position);
            if (!header) return RunListProblem::PastRecord;
            if (*header == 0) return RunListProblem::None;
            const unsigned lengthBytes = *header & RunLengthSizeMask;
            const unsigned offsetBytes = *header >> RunOffsetSizeShift;
            if (lengthBytes > MaxRunFieldBytes || offsetBytes > MaxRunFieldBytes) return RunListProblem::FieldTooWide;
            if (!reader.Has(position + 1, lengthBytes + offsetBytes)) return RunListProblem::PastRecord;
            const auto count = reader.Signed(position + 1, lengthBytes);
            // A length field of 0 bytes yields no value and ends up here too.
            if (!count || *count <= 0) return RunListProblem::NoLength;
            DataRun run{DataRun::Hole, *count};
            if (offsetBytes > 0) {
                const std::int64_t delta = *reader.Signed(position + 1 + lengthBytes, offsetBytes);
                // Each offset is relative to the last stored run, and holes leave lcn alone. The
                // bytes 21 10 E8 03 give 16 clusters at 1000; 21 08 06 FF then adds -250, giving 8
                // at 750.
                if (__builtin_add_overflow(lcn, delta, &lcn) || lcn < 0) return RunListProblem::ClusterOutOfRange;
                run.LCN = lcn;
            }
            decoded.Runs.push_back(run);
            position += 1 + lengthBytes + offsetBytes;
        }
    }();
    // The position moves only after a run is stored, so it still points at the failing run's
    // header.
    if (problem != RunListProblem::None) decoded.Ended = {problem, position};
}

} // namespace velmora
