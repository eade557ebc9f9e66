#pragma once

#include "scan/Recoverability.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::cli {

// The filter `scan --only` names: "intact" or "recoverable".
std::optional<VerdictFilter> ParseVerdictFilter(std::string_view word);

// The verdict's word in JSON: "intact", "partlyOverwritten", "contentMismatch", ...
const char* VerdictJsonWord(Verdict verdict);

// The plain output's column: "intact", "partly overwritten (38%)", "unknown: why", ...
std::string VerdictColumn(const Recoverability& judged);

// The record's name in UTF-8 when it is known, else empty.
using OwnerName = std::function<std::string(std::uint64_t record)>;

// Appends the JSON object of a verdict: its word, the stored and overwritten bytes, the
// share, the reason when there is one, and the in-use records that hold the file's
// clusters (record number, name when known, first cluster and cluster count).
void AppendRecoverabilityJson(std::string& out, const Recoverability& judged, const OwnerName& ownerName);

} // namespace velmora::cli
