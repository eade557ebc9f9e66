#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// The file the scan handled last, as it lists it: its name, its folder's path, the size
// of its data and whether that is resident. There is one instance, CurrentFile.
struct DecodedRecord {
    std::u16string FName;
    std::u16string FPath;
    std::int64_t FSize = 0;
    bool Resident = false;
};

} // namespace velmora
