#include "recovery/ListedStream.h"

#include "scan/LoadedRecords.h"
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
    const auto size = static_cast<std::int64_t>(state.MFT.MFTRecordSize);
    if (size <= 0 || entry->RecordOffset < 0 || entry->RecordOffset % size != 0 ||
        LoadedRecord(state.MFT, static_cast<std::uint64_t>(entry->RecordOffset / size)).empty()) {
        listed.Problem = ItemOutcome::Unreadable;
        return listed;
    }
    listed.RecordOffset = entry->RecordOffset;
    listed.RecordNumber = static_cast<std::uint64_t>(entry->RecordOffset / size);
    // A copy: the MFT may be mapped from the volume, and what is checked must be what
    // is decoded.
    const auto loaded = LoadedRecord(state.MFT, listed.RecordNumber);
    listed.Record.assign(loaded.begin(), loaded.end());
    const auto seen = state.Fingerprints.Find(entry->RecordOffset);
    if (!seen || *seen != RecordFingerprint(listed.Record)) {
        // Bytes that could not be read since are zeros, not a change on the volume.
        listed.Problem = LoadedRecordLost(state.MFT, listed.RecordNumber) ? ItemOutcome::Unreadable
                                                                           : ItemOutcome::ChangedSinceScan;
        return listed;
    }

    LayoutResult decoded = DecodeStreamLayout(listed.Record, listed.RecordNumber, {}, LoadedRecordSource(state));
    switch (decoded.Problem) {
    case LayoutProblem::Unusable: listed.Problem = ItemOutcome::Unreadable; return listed;
    case LayoutProblem::NoData: listed.Problem = ItemOutcome::NoData; return listed;
    case LayoutProblem::ExtensionMismatch: listed.Problem = ItemOutcome::ExtensionReused; return listed;
    case LayoutProblem::None: break;
    }
    listed.Layout = std::move(decoded.Layout);
    const StreamLayout& layout = listed.Layout;
    if (layout.Encrypted) listed.Problem = ItemOutcome::Encrypted;
    else if (!layout.Resident && (layout.Size <= 0 || layout.Runs.empty())) listed.Problem = ItemOutcome::NoData;
    return listed;
}

} // namespace velmora
