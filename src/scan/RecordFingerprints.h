#pragma once

#include "volume/ByteBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velmora {

// A 64-bit fingerprint of a record's bytes as loaded (before its fixups).
std::uint64_t RecordFingerprint(std::span<const std::byte> record);

// The fingerprint of every record the scan listed, by record offset, so that a restore
// can tell whether the volume changed since: the restore reads each record again from
// the volume.
class RecordFingerprints {
public:
    // Offsets come in increasing order from the scan; an offset already noted is kept.
    void Add(std::int64_t recordOffset, std::uint64_t fingerprint)
    {
        if (!entries_.empty() && entries_.back().first >= recordOffset) {
            if (Find(recordOffset)) return;
            entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), std::pair{recordOffset, std::uint64_t{0}},
                                             [](const auto& a, const auto& b) { return a.first < b.first; }),
                            {recordOffset, fingerprint});
            return;
        }
        entries_.emplace_back(recordOffset, fingerprint);
    }
    std::optional<std::uint64_t> Find(std::int64_t recordOffset) const
    {
        const auto found = std::lower_bound(entries_.begin(), entries_.end(), recordOffset,
                                            [](const auto& entry, std::int64_t offset) { return entry.first < offset; });
        if (found == entries_.end() || found->first != recordOffset) return std::nullopt;
        return found->second;
    }
    // Room for `count` entries up front: the list grows without being moved. Without the
    // room (the system refuses so much at once), it grows as it goes.
    void Reserve(std::size_t count)
    {
        try {
            entries_.reserve(count);
        } catch (const std::bad_alloc&) {
        }
    }
    void Clear() { entries_.clear(); }
    std::size_t Count() const { return entries_.size(); }

private:
    // Sized for every record of a large MFT, the list gets a page buffer of its own,
    // which faults in 2 MiB at a time rather than 4 KiB.
    std::vector<std::pair<std::int64_t, std::uint64_t>, DefaultInitAllocator<std::pair<std::int64_t, std::uint64_t>>> entries_;
};

} // namespace velmora
