#pragma once

#include "recovery/RestoreEngine.h"
#include "ui/RestoreResultBox.h"

#include <vector>

namespace velmora {

class LanguageFile;

// The result box's texts for a restore of `items` into `folder`, in `language`: the
// counts per outcome, where the files went, why the restore ended early, and a line for
// each file that was not restored exactly (outcome, zero ranges, what was overwritten
// before the scan); files stopped or not reached are counted in one line each.
RestoreSummary SummarizeRestore(const RestoreResult& result, const std::vector<RestoreItem>& items,
                                const QString& folder, const LanguageFile& language);

// Why a stretch of a file is zeros, in `language`.
QString ZeroReasonWords(ZeroReason why, const LanguageFile& language);

// One detail line's reason for a file that was not restored exactly; empty for an exact
// file whose clusters held it intact.
QString RestoreReasonText(const ItemReport& report, const LanguageFile& language);

} // namespace velmora
