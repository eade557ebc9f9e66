/*
 * Keeps one verdict per record offset and judges it in up to two steps: without the content for
 * sorting and filtering, then with it once the row is shown. Shown and Known both go through
 * Judge, which does not replace a checked verdict with an unchecked one.
 */
#include "app/FileVerdicts.h"

#include "scan/FileVerdict.h"

namespace velmora {

FileVerdicts::Entry& FileVerdicts::Judge(std::int64_t recordOffset, const QString& name, bool withContent)
{
    auto [at, added] = entries_.try_emplace(recordOffset);
    Entry& entry = at->second;
    if (!added && (entry.ContentChecked || !withContent)) return entry;
    // Offset 0 is the line's way of saying it holds no record: record 0 is the MFT itself.
    if (recordOffset <= 0) {
        entry.Judged = {};
        entry.Judged.Reason = {VerdictWhy::NoRecord};
        entry.ContentChecked = true;
        return entry;
    }
    VerdictOptions options;
    options.WithOwners = true;
    options.Content = withContent ? &ThreadContentChecker() : nullptr;
    const Verdict before = entry.Judged.Verdict;
    entry.Judged = JudgeListedFile(state_, recordOffset, name.toStdString(), options);
    entry.ContentChecked = withContent;
    // A new entry has no earlier verdict to differ from, so it calls nothing. The callback must
    // not call Clear, which would destroy the entry returned below.
    if (!added && entry.Judged.Verdict != before && changed_) changed_();
    return entry;
}

const Recoverability& FileVerdicts::Shown(std::int64_t recordOffset, const QString& name)
{
    return Judge(recordOffset, name, true).Judged;
}

const Recoverability& FileVerdicts::Known(std::int64_t recordOffset, const QString& name)
{
    return Judge(recordOffset, name, false).Judged;
}

} // namespace velmora
