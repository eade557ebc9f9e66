#pragma once

#include "scan/Recoverability.h"
#include "scan/ScanState.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace velmora {

// The verdicts of the listed files, worked out when a row is first shown, sorted or
// filtered, and kept per record offset until the next scan. Only a shown row gets the
// content check, which reads the file's first sector; sorting and filtering use what is
// known without reading the volume.
class FileVerdicts {
public:
    explicit FileVerdicts(const ScanState& state) : state_(state) {}

    // Forgets every verdict: the scan they were judged from is gone.
    void Clear() { entries_.clear(); }

    // For a shown row: the verdict with the content check and the files in use that hold
    // the file's clusters.
    const Recoverability& Shown(std::int64_t recordOffset, const QString& name);
    // For sorting and filtering: the shown verdict when the row was shown, else the one
    // judged without reading the volume.
    const Recoverability& Known(std::int64_t recordOffset, const QString& name);

    // Runs when the content check of a shown row changed what Known said of it.
    void SetChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    struct Entry {
        Recoverability Judged;
        bool ContentChecked = false;
    };
    Entry& Judge(std::int64_t recordOffset, const QString& name, bool withContent);

    const ScanState& state_;
    std::unordered_map<std::int64_t, Entry> entries_;
    std::function<void()> changed_;
};

} // namespace velmora
