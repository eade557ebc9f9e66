#pragma once

#include "language/Texts.h"
#include "recovery/Destination.h"
#include "recovery/RestoreEngine.h"

#include <string>

namespace velmora {

// What became of one file: "exact", "changed since the scan; scan again", ...
std::string OutcomeText(ItemOutcome outcome, const TextLookup& lookup = EnglishText);

// Why a stretch of a restored file is zeros: "unreadable sectors", ...
std::string ZeroReasonText(ZeroReason why, const TextLookup& lookup = EnglishText);

// What ended a restore early, with the system's reason: "Cannot create a.txt: No space
// left on device"; empty when nothing did.
std::string RestoreProblemText(const RestoreProblem& problem, const TextLookup& lookup = EnglishText);

// Why a folder cannot take the restored files.
std::string DestinationRefusalText(const DestinationRefusal& refusal, const TextLookup& lookup = EnglishText);

// What a written file's verdict adds to its being restored: "restored, but 38% was
// overwritten before the scan"; empty for an intact file, an unreadable one (its zeros say
// more) and an unjudged one (told once for the restore, by UnjudgedText).
std::string RestoredButText(const ItemReport& report, const TextLookup& lookup = EnglishText);

// That the restored files whose clusters could not be judged hold what the clusters held
// at the scan, and why they could not be judged.
std::string UnjudgedText(const RestoreResult& result, const TextLookup& lookup = EnglishText);

} // namespace velmora
