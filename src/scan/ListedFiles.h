#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// Which files a scan lists: the deleted ones (what an undelete is for, and the default),
// the existing ones (their records in use: on a damaged volume these are the files the
// user is after), or both.
enum class ListedFiles : std::uint8_t { Deleted, Existing, All };

inline bool ListsDeleted(ListedFiles listing) { return listing != ListedFiles::Existing; }
inline bool ListsExisting(ListedFiles listing) { return listing != ListedFiles::Deleted; }

// "deleted", "existing", "all" and back; nothing for any other word.
std::optional<ListedFiles> ParseListedFiles(std::string_view word);
std::string_view ListedFilesWord(ListedFiles listing);

// The listed files whose records were in use when the scan read them, by record offset.
// The results' values keep their layout; this is the mark beside them.
class ExistingFiles {
public:
    // Offsets come in increasing order from the scan; one out of order is put in its place.
    void Add(std::int64_t recordOffset)
    {
        if (offsets_.empty() || offsets_.back() < recordOffset) {
            offsets_.push_back(recordOffset);
            return;
        }
        const auto at = std::lower_bound(offsets_.begin(), offsets_.end(), recordOffset);
        if (*at != recordOffset) offsets_.insert(at, recordOffset);
    }
    bool Contains(std::int64_t recordOffset) const
    {
        return std::binary_search(offsets_.begin(), offsets_.end(), recordOffset);
    }
    std::size_t Count() const { return offsets_.size(); }
    void Clear() { std::vector<std::int64_t>().swap(offsets_); }

private:
    std::vector<std::int64_t> offsets_;
};

} // namespace velmora
