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
    std::int64_t MFTRec = 0;
    std::int64_t ParentMFTRec = 0;
    std::u16string FName;
    std::u16string FPath;
    std::int64_t FSize = 0;
    double FDateTime = 0.0; // days since 30 December 1899, local time
    bool Resident = false;
    std::int32_t ResidentLength = 0;
    std::vector<std::byte> ResidentBuf;
    velmora::ClusterList ClusterList;
};

} // namespace velmora
