#pragma once

#include "cli/CommandVolume.h"
#include "scan/VolumeScan.h"

#include <cstdio>
#include <optional>
#include <string>

namespace velmora::cli {

// Scans the chosen volume as the window would, with a progress line on `err` when
// it is a terminal. A volume that fails its checks gets the window's English warning, the
// reason and the deep scan to try on `err` and no result; one whose damaged structures were read from their
// copies gets a note on `err`, and so does an MFT that was cut or could not all be read,
// and one that looks freshly formatted (under 1,024 records, nothing listed, and FILE
// records numbered past its end in the 64 KiB after it).
std::optional<ScanResult> ScanOnVolume(ScanState& state, const CommandVolume& chosen, std::FILE* err);

} // namespace velmora::cli
