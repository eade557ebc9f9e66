/*
 * Turns what a restore reports into a sentence or phrase in the language that the lookup gives. A
 * switch picks the LanguageText from RestoreTexts, except in UnjudgedText, which has one wording,
 * and Say fills in its placeholders. The values passed must therefore stand in the order of %1 and
 * %2 in that text. Nothing is kept between calls, and an empty string means there is nothing to
 * tell.
 */
#include "language/RestoreMessages.h"

#include "language/RestoreTexts.h"
#include "language/VerdictMessages.h"

#include <cstring>

namespace velmora {

// The switch has no default, so a compiler that checks enum switches can point out an outcome
// added without a text. At run time a value outside the list gives an empty string.
std::string OutcomeText(ItemOutcome outcome, const TextLookup& lookup)
{
    switch (outcome) {
    case ItemOutcome::Exact: return Say(lookup, RestoreTexts::Exact);
    case ItemOutcome::Partial: return Say(lookup, RestoreTexts::Partial);
    case ItemOutcome::ChangedSinceScan: return Say(lookup, RestoreTexts::ChangedSinceScan);
    case ItemOutcome::ExtensionReused: return Say(lookup, RestoreTexts::ExtensionReused);
    case ItemOutcome::Encrypted: return Say(lookup, RestoreTexts::Encrypted);
    case ItemOutcome::NoEntry: return Say(lookup, RestoreTexts::NoEntry);
    case ItemOutcome::NoName: return Say(lookup, RestoreTexts::NoName);
    case ItemOutcome::Unreadable: return Say(lookup, RestoreTexts::Unreadable);
    case ItemOutcome::NoData: return Say(lookup, RestoreTexts::NoData);
    case ItemOutcome::Stopped: return Say(lookup, RestoreTexts::Stopped);
    case ItemOutcome::WriteFailed: return Say(lookup, RestoreTexts::WriteFailed);
    case ItemOutcome::NotReached: return Say(lookup, RestoreTexts::NotReached);
    case ItemOutcome::NoVolume: return Say(lookup, RestoreTexts::NoVolume);
    }
    return {};
}

std::string ZeroReasonText(ZeroReason why, const TextLookup& lookup)
{
    switch (why) {
    case ZeroReason::UnreadableSectors: return Say(lookup, RestoreTexts::UnreadableSectors);
    case ZeroReason::PastDeviceEnd: return Say(lookup, RestoreTexts::PastDeviceEnd);
    case ZeroReason::BadCompressionUnit: return Say(lookup, RestoreTexts::BadCompressionUnit);
    case ZeroReason::PastVolume: return Say(lookup, RestoreTexts::PastVolume);
    case ZeroReason::MissingRuns: return Say(lookup, RestoreTexts::MissingRuns);
    case ZeroReason::LargerThanVolume: return Say(lookup, RestoreTexts::LargerThanVolume);
    }
    return {};
}

std::string RestoreProblemText(const RestoreProblem& problem, const TextLookup& lookup)
{
    // Fetched before the switch because three cases share it. The C library owns the string and a
    // later strerror call may overwrite it, so it is used up within this call.
    const char* const error = std::strerror(problem.Error);
    switch (problem.Failure) {
    case RestoreFailure::FolderNotOpened: return Say(lookup, RestoreTexts::FolderNotOpened, {problem.Path, error});
    case RestoreFailure::CannotCreate: return Say(lookup, RestoreTexts::CannotCreate, {problem.Path, error});
    case RestoreFailure::WritingFailed: return Say(lookup, RestoreTexts::WritingFailed, {problem.Path, error});
    case RestoreFailure::None: break;
    }
    return {};
}

std::string DestinationRefusalText(const DestinationRefusal& refusal, const TextLookup& lookup)
{
    switch (refusal.Why) {
    case RefusedBecause::Missing: return Say(lookup, RestoreTexts::DestinationMissing, {refusal.Folder});
    case RefusedBecause::OnScannedDevice: return Say(lookup, RestoreTexts::DestinationOnVolume, {refusal.Folder});
    // The one refusal that also fills %2: the mount point shows the user why a folder with an
    // unrelated path still lies on the scanned volume.
    case RefusedBecause::BelowMountPoint:
        return Say(lookup, RestoreTexts::DestinationBelowMount, {refusal.Folder, refusal.MountPoint});
    }
    return {};
}

std::string RestoredButText(const ItemReport& report, const TextLookup& lookup)
{
    switch (report.Judgement) {
    // Both degrees share one wording, since the percentage tells them apart: 38 gives "38% was
    // overwritten", 100 gives "100% was overwritten".
    case Verdict::PartlyOverwritten:
    case Verdict::Overwritten: return Say(lookup, RestoreTexts::Overwritten, {report.OverwrittenPercent});
    case Verdict::ContentMismatch: return Say(lookup, RestoreTexts::ContentMismatch);
    case Verdict::Damaged: return Say(lookup, RestoreTexts::Damaged);
    // The restore's own outcome says which bytes it could not read.
    case Verdict::Unreadable:
    case Verdict::Intact:
    case Verdict::Unknown: break;
    }
    return {};
}

// Does not look at the count: with no unjudged files it would still build a sentence about 0
// files, so the caller decides whether to show it.
std::string UnjudgedText(const RestoreResult& result, const TextLookup& lookup)
{
    return Say(lookup, RestoreTexts::Unjudged, {result.Unjudged, VerdictReasonText(result.UnjudgedBecause, lookup)});
}

} // namespace velmora
