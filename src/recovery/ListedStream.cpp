/*
 * Leads from a file's line in the scan results to its decoded record, and turns whatever goes
 * wrong on the way into one ItemOutcome. The checks run from the line to the record to the layout,
 * and the first failure decides.
 */
#include "recovery/ListedStream.h"

#include "scan/ResultEntry.h"

namespace velmora {

ListedStream DecodeListedStream(const ScanState& state, std::u16string_view section, std::u16string_view key,
                                std::int64_t recordOffset)
{
    ListedStream listed;
    const auto value = state.Results.Read(section, key);
    auto entry = value ? ParseEntryValue(*value) : std::nullopt;
    // A later version of the name: the row says which record it is.
    if (entry && recordOffset != 0) entry->RecordOffset = recordOffset;
    if (!entry || entry->RecordOffset == 0) {
        listed.Problem = ItemOutcome::NoEntry;
        return listed;
    }
    listed.Record = ReadListedRecord(state, entry->RecordOffset);
    // There is no default case: a ListedRecordProblem value without a case of its own would pass
    // on to the layout checks as if it were None.
    switch (listed.Record.Problem) {
    case ListedRecordProblem::NotLoaded:
    case ListedRecordProblem::Lost:
    case ListedRecordProblem::Damaged: listed.Problem = ItemOutcome::Unreadable; return listed;
    case ListedRecordProblem::Changed: listed.Problem = ItemOutcome::ChangedSinceScan; return listed;
    case ListedRecordProblem::NoData: listed.Problem = ItemOutcome::NoData; return listed;
    case ListedRecordProblem::ExtensionReused: listed.Problem = ItemOutcome::ExtensionReused; return listed;
    case ListedRecordProblem::None: break;
    }
    const StreamLayout& layout = listed.Record.Layout;
    // Encryption comes first, so an encrypted file without runs is reported as Encrypted and not
    // as NoData. Resident data skips the other two tests, as it needs neither runs nor a cluster
    // size.
    if (layout.Encrypted) listed.Problem = ItemOutcome::Encrypted;
    else if (!layout.Resident && (layout.Size <= 0 || layout.Runs.empty())) listed.Problem = ItemOutcome::NoData;
    else if (!layout.Resident && state.ScannedVolume.Geometry.ClusterBytes() == 0) listed.Problem = ItemOutcome::NoVolume;
    return listed;
}

} // namespace velmora
