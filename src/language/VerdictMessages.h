#pragma once

#include "language/Texts.h"
#include "scan/Recoverability.h"

#include <string>

namespace velmora {

// A verdict's word in the lookup's language: "intact", "partly overwritten", ...
std::string VerdictText(Verdict verdict, const TextLookup& lookup = EnglishText);

// Why a verdict is what it is: "the file's record changed since the scan", ...; empty
// when the reason is None.
std::string VerdictReasonText(const VerdictReason& reason, const TextLookup& lookup = EnglishText);

} // namespace velmora
