#include "scan/ListedRecord.h"

#include "scan/LoadedRecords.h"
#include "scan/RecordFingerprints.h"

namespace velmora {

ListedRecord ReadListedRecord(const ScanState& state, std::int64_t recordOffset)
{
    ListedRecord listed;
    listed.Offset = recordOffset;
    const auto number = LoadedRecordNumber(state.MFT, recordOffset);
    if (!number) {
        listed.Problem = ListedRecordProblem::NotLoaded;
        return listed;
    }
    listed.Number = *number;
    // A copy: the MFT may be mapped from the volume, and what is checked must be what
    // is decoded.
    const auto loaded = LoadedRecord(state.MFT, listed.Number);
    listed.Bytes.assign(loaded.begin(), loaded.end());
    const auto seen = state.Fingerprints.Find(recordOffset);
    if (!seen || *seen != RecordFingerprint(listed.Bytes)) {
        // Bytes that could not be read since are zeros, not a change on the volume.
        listed.Problem = LoadedRecordLost(state.MFT, listed.Number) ? ListedRecordProblem::Lost : ListedRecordProblem::Changed;
        return listed;
    }

    LayoutResult decoded = DecodeStreamLayout(listed.Bytes, listed.Number, {}, LoadedRecordSource(state));
    switch (decoded.Problem) {
    case LayoutProblem::Unusable: listed.Problem = ListedRecordProblem::Damaged; return listed;
    case LayoutProblem::NoData: listed.Problem = ListedRecordProblem::NoData; return listed;
    case LayoutProblem::ExtensionMismatch: listed.Problem = ListedRecordProblem::ExtensionReused; return listed;
    case LayoutProblem::None: break;
    }
    listed.Layout = std::move(decoded.Layout);
    return listed;
}

} // namespace velmora
