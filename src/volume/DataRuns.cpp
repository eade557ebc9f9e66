#include "volume/DataRuns.h"

#include "volume/LittleEndianReader.h"

namespace velmora {

namespace {
constexpr unsigned MaxFieldBytes = 8;
}

DecodedRuns DecodeDataRuns(std::span<const std::byte> record, std::size_t offset)
{
    const LittleEndianReader reader(record);
    DecodedRuns decoded;
    std::int64_t lcn = 0;
    std::size_t position = offset;
    for (;;) {
        auto header = reader.U8(position);
        if (!header) break;
        if (*header == 0) return decoded;
        const unsigned lengthBytes = *header & 0x0F;
        const unsigned offsetBytes = *header >> 4;
        if (lengthBytes == 0 || lengthBytes > MaxFieldBytes || offsetBytes > MaxFieldBytes ||
            !reader.Has(position + 1, lengthBytes + offsetBytes))
            break;
        const auto count = reader.Signed(position + 1, lengthBytes);
        if (!count || *count <= 0) break;
        DataRun run{DataRun::Hole, *count};
        if (offsetBytes > 0) {
            const std::int64_t delta = *reader.Signed(position + 1 + lengthBytes, offsetBytes);
            if (__builtin_add_overflow(lcn, delta, &lcn) || lcn < 0) break;
            run.LCN = lcn;
        }
        decoded.Runs.push_back(run);
        position += 1 + lengthBytes + offsetBytes;
    }
    decoded.Complete = false;
    return decoded;
}

} // namespace velmora
