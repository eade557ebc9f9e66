#pragma once

#include "recovery/RestoreHost.h"

#include <QString>

namespace velmora {

class LanguageFile;

// "12 of 40 files, 1.2 MB of 3.4 MB" and, once the restore has run a few seconds and
// written something, the time left at the speed so far ("about 2 min left").
// `elapsedMs`: how long the restore has been running.
QString RestoreProgressText(const RestoreProgress& progress, qint64 elapsedMs, const LanguageFile& language);

// "about 2 min left" for an operation that has done `done` of `total` in `elapsedMs`, at
// the speed so far; empty before a few seconds have passed, with nothing done, or at the end.
QString TimeLeftText(qint64 elapsedMs, double done, double total, const LanguageFile& language);

} // namespace velmora
