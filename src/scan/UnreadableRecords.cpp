/*
 * Keeps the unreadable stretches of the MFT sorted by first record and free of overlap. Add
 * upholds that order by joining, trimming or splitting each new stretch around those already held.
 * Holds depends on it for its binary search, and the counts for adding up lengths without counting
 * a record twice.
 */
#include "scan/UnreadableRecords.h"

#include <algorithm>

namespace velmora {

namespace {

bool JoinsOnTheVolume(const UnreadableStretch& before, const UnreadableStretch& after)
{
    return before.Why == after.Why && after.VolumeBegin >= before.VolumeBegin && after.VolumeBegin <= before.VolumeEnd;
}

} // namespace

void UnreadableRecords::Add(UnreadableStretch stretch)
{
    if (stretch.EndRecord <= stretch.FirstRecord) return;
    // The load adds its stretches in record order, so mostly only the last one is met.
    auto at = std::upper_bound(stretches_.begin(), stretches_.end(), stretch.FirstRecord,
                               [](std::int64_t record, const UnreadableStretch& held) { return record < held.FirstRecord; });
    // Touching is enough to get here, since the new stretch may continue the one before: records
    // [0, 4) at bytes [1000, 5000) and [4, 8) at [5000, 9000), failed for the same reason, become
    // [0, 8) at [1000, 9000).
    if (at != stretches_.begin() && stretch.FirstRecord <= (at - 1)->EndRecord) {
        const UnreadableStretch before = *(at - 1);
        if (JoinsOnTheVolume(before, stretch)) {
            stretch.FirstRecord = before.FirstRecord;
            stretch.EndRecord = std::max(stretch.EndRecord, before.EndRecord);
            stretch.VolumeBegin = before.VolumeBegin;
            stretch.VolumeEnd = std::max(stretch.VolumeEnd, before.VolumeEnd);
            at = stretches_.erase(at - 1);
        } else {
            stretch.FirstRecord = before.EndRecord;
        }
    }
    // Records already held by the stretches after it stay theirs: the new one fills the
    // gaps between them.
    while (at != stretches_.end() && at->FirstRecord < stretch.EndRecord) {
        // With [10, 20) and [30, 40) held, adding [5, 35) inserts [5, 10) and [20, 30);
        // FirstRecord then stands at 40, so nothing is left to insert after the loop.
        if (stretch.FirstRecord < at->FirstRecord) {
            UnreadableStretch gap = stretch;
            gap.EndRecord = at->FirstRecord;
            // The insert may move the vector's storage, so the iterator is taken anew; one past
            // the gap is the held stretch again.
            at = stretches_.insert(at, gap) + 1;
        }
        stretch.FirstRecord = std::max(stretch.FirstRecord, at->EndRecord);
        ++at;
    }
    if (stretch.EndRecord > stretch.FirstRecord) stretches_.insert(at, stretch);
}

bool UnreadableRecords::Holds(std::int64_t record) const
{
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), record,
                                        [](std::int64_t number, const UnreadableStretch& held) { return number < held.FirstRecord; });
    return after != stretches_.begin() && record < (after - 1)->EndRecord;
}

std::int64_t UnreadableRecords::Count() const
{
    std::int64_t count = 0;
    for (const UnreadableStretch& stretch : stretches_) count += stretch.Records();
    return count;
}

std::int64_t UnreadableRecords::Count(UnreadableWhy why) const
{
    std::int64_t count = 0;
    for (const UnreadableStretch& stretch : stretches_)
        if (stretch.Why == why) count += stretch.Records();
    return count;
}

} // namespace velmora
