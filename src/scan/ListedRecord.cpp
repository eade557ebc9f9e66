/*
 * Reads a listed record again and decodes its data stream only if the record still matches the
 * scan. The checks run from record number to bytes, fingerprint and layout; the first that fails
 * sets Problem and returns what was filled in so far, leaving Layout at its defaults.
 */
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
    // The record is read again from the volume: only the bytes the scan fingerprinted are
    // trusted, and what is checked is what is decoded.
    if (!ReadLoadedRecord(state, listed.Number, listed.Bytes)) {
        listed.Problem = ListedRecordProblem::Lost;
        return listed;
    }
    const auto seen = state.Fingerprints.Find(recordOffset);
    if (!seen || *seen != RecordFingerprint(listed.Bytes)) {
        listed.Problem = ListedRecordProblem::Changed;
        return listed;
    }

    // The fingerprint compared above covers this record's bytes alone, so a reused extension
    // record only shows up here, as ExtensionMismatch.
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
