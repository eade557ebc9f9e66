#pragma once

#include "scan/Recoverability.h"
#include "scan/ScanState.h"

#include <QIcon>
#include <QString>

namespace velmora {

class LanguageFile;

// How the file list shows a verdict: a short word ("partly overwritten 38%"), a coloured
// mark, and the detail in a tooltip (how much was overwritten, which clusters the files in
// use hold, by record number and name, and why a verdict is unknown).
QString VerdictWord(const Recoverability& judged, const LanguageFile& language);
QIcon VerdictMark(Verdict verdict); // a new icon each time: keep it
QString VerdictDetail(const Recoverability& judged, const ScanState& state, const LanguageFile& language);

} // namespace velmora
