/*
 * Maps the scan's verdicts and their reasons to sentences in the lookup's language. Each function
 * switches over an enum and passes the matching text to Say, with the values its placeholders need
 * in the order %1, %2. A reason that concerns $Bitmap goes on to BitmapText, which looks at the
 * fault inside it for a more exact sentence.
 */
#include "language/VerdictMessages.h"

#include "language/VerdictTexts.h"

#include <algorithm>

namespace velmora {

namespace {

// What `fault.At` counts depends on the problem: clusters covered when $Bitmap is short, a byte of
// the volume when it could not be read.
std::string BitmapText(const BitmapFault& fault, const TextLookup& lookup)
{
    switch (fault.Problem) {
    case BitmapProblem::RecordDamaged: return Say(lookup, VerdictTexts::BitmapDamaged);
    case BitmapProblem::NoData: return Say(lookup, VerdictTexts::BitmapNoData);
    case BitmapProblem::Short:
        // The covered count is capped at the volume's clusters, so that it never exceeds the total
        // beside it: 1200 covered of 1000 is told as 1000 of 1000.
        return Say(lookup, VerdictTexts::BitmapShort, {std::min(fault.At, fault.VolumeClusters), fault.VolumeClusters});
    case BitmapProblem::Unreadable: return Say(lookup, VerdictTexts::BitmapUnreadable, {fault.At});
    case BitmapProblem::None: break;
    }
    // With no closer problem known, the general sentence still says that $Bitmap could not be
    // read.
    return Say(lookup, VerdictTexts::NoBitmap);
}

} // namespace

std::string VerdictText(Verdict verdict, const TextLookup& lookup)
{
    switch (verdict) {
    case Verdict::Intact: return Say(lookup, VerdictTexts::Intact);
    case Verdict::PartlyOverwritten: return Say(lookup, VerdictTexts::PartlyOverwritten);
    case Verdict::Overwritten: return Say(lookup, VerdictTexts::Overwritten);
    case Verdict::ContentMismatch: return Say(lookup, VerdictTexts::ContentMismatch);
    case Verdict::Damaged: return Say(lookup, VerdictTexts::Damaged);
    case Verdict::Unreadable: return Say(lookup, VerdictTexts::Unreadable);
    case Verdict::Unknown: break;
    }
    // Unknown ends up here, and so would a value that has no case above, so the word is not left
    // out.
    return Say(lookup, VerdictTexts::Unknown);
}

std::string VerdictReasonText(const VerdictReason& reason, const TextLookup& lookup)
{
    using enum VerdictWhy;
    switch (reason.Why) {
    case None: return {};
    case RecordNotLoaded: return Say(lookup, VerdictTexts::RecordNotLoaded);
    case RecordChanged: return Say(lookup, VerdictTexts::RecordChanged);
    case NoData: return Say(lookup, VerdictTexts::NoData);
    case ExtensionReused: return Say(lookup, VerdictTexts::ExtensionReused);
    case RecordDamaged: return Say(lookup, VerdictTexts::RecordDamaged);
    case RunListShort: return Say(lookup, VerdictTexts::RunListShort);
    case ClustersPastVolume: return Say(lookup, VerdictTexts::ClustersPastVolume);
    case BytesPastDeviceEnd: return Say(lookup, VerdictTexts::BytesPastEnd, {reason.Bytes, reason.Of});
    case NoBitmap: return BitmapText(reason.Bitmap, lookup);
    // The position is optional and read only once it is known to be there; the test asks whether
    // there is one, so byte 0 still counts. Without it, the sentence that has no placeholder is
    // used.
    case FirstClusterPastDeviceEnd:
        return reason.At ? Say(lookup, VerdictTexts::FirstClusterPastEndAt, {*reason.At})
                         : Say(lookup, VerdictTexts::FirstClusterPastEnd);
    case FirstClusterUnreadable:
        return reason.At ? Say(lookup, VerdictTexts::FirstClusterUnreadableAt, {*reason.At})
                         : Say(lookup, VerdictTexts::FirstClusterUnreadable);
    case FirstBytesOfType: return Say(lookup, VerdictTexts::FirstBytesOfType, {reason.MimeType});
    case NoRecord: return Say(lookup, VerdictTexts::NoRecord);
    case NoVolume: return Say(lookup, VerdictTexts::NoVolume);
    case GeometryUnknown: return Say(lookup, VerdictTexts::GeometryUnknown);
    }
    return {};
}

} // namespace velmora
