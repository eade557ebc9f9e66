#pragma once

#include <QString>

#include <cstdint>

namespace velmora {

class LanguageFile;

// "1.2 GB of 4.0 GB read, 150 MB/s, about 19 s left": the bytes a deep scan has read of
// all it reads and, once it has run long enough to say, the speed so far and the time left
// at that speed. `elapsedMs`: how long the scan has been reading.
QString DeepScanProgressText(std::uint64_t done, std::uint64_t total, qint64 elapsedMs, const LanguageFile& language);

} // namespace velmora
