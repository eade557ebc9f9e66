#pragma once

#include "volume/ClusterList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// One file as an NTFS file record describes it. There is one instance, CurrentFile:
// the scan uses it as its working record, and DecodeMFTRecord overwrites its data fields.
struct DecodedRecord {
    std::u16string FName;
    std::u16string FPath;
    std::int64_t FSize = 0;
    bool Resident = false;
    std::int32_t ResidentLength = 0;
    std::vector<std::byte> ResidentBuf;
    velmora::ClusterList ClusterList;
};

} // namespace velmora
