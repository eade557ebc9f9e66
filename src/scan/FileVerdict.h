#pragma once

#include "scan/ContentTypeCheck.h"
#include "scan/ListedRecord.h"
#include "scan/Recoverability.h"
#include "scan/ScanState.h"
#include "volume/StreamLayout.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

struct VerdictOptions {
    bool WithOwners = false; // list the in-use records that hold the file's clusters
    // Reads the file's first bytes and compares them with the type `name` says; null: no
    // check, which costs no read.
    const ContentTypeChecker* Content = nullptr;
    // When set, receives the file's named streams, read in the same decode as the verdict.
    std::vector<NamedStream>* NamedStreams = nullptr;
};

// The verdict of the listed file whose record lies at `recordOffset` of the scanned MFT,
// judged from what the scan decoded of its data (state.Layouts) or, for a file the scan
// could not decode from its record alone and for a content check, from its record read
// again (ReadListedRecord); with $Bitmap and the runs of the records in use. `name` is the file's name in UTF-8 (its extension names the type
// the content check expects).
Recoverability JudgeListedFile(const ScanState& state, std::int64_t recordOffset, std::string_view name,
                               const VerdictOptions& options = {});
// The same for a record already read, as the restore has it.
Recoverability JudgeListedRecord(const ScanState& state, const ListedRecord& listed, std::string_view name,
                                 const VerdictOptions& options = {});

} // namespace velmora
