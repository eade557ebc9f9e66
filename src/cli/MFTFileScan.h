#pragma once

#include "cli/CommandVolume.h"
#include "scan/VolumeScan.h"

#include <cstdio>
#include <optional>
#include <string>

namespace velmora::cli {

// What the scan of an extracted $MFT found, and whether the file ends before the MFT its
// record 0 describes (the records after its end are not in it).
struct MFTFileScan {
    ScanResult Result;
    bool FileCut = false;
};

// Scans the MFT held in the file `mftPath` (record n at byte n * its record size, the size
// taken from its first record's header) as a volume's MFT is scanned, with a progress
// line on `err` when it is a terminal. The files' data comes from `source`'s volume, in
// its boot sector's geometry; without a source there is no data, and every file's verdict
// says so. A file that cannot be read, holds no file record, or a source whose boot sector
// is unusable gets the reason on `err` and no result.
std::optional<MFTFileScan> ScanMFTFile(ScanState& state, const std::string& mftPath, const CommandVolume* source,
                                       std::FILE* err);

} // namespace velmora::cli
