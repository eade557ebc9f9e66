/*
 * Sorts the pairs once, so that each lookup is a binary search followed by a walk over equal keys.
 */
#include "scan/FreedExtensions.h"

#include "volume/RecordLayout.h"

#include <algorithm>

namespace velmora {

FreedExtensions::FreedExtensions(std::vector<std::pair<std::uint64_t, std::uint64_t>> byBase) : byBase_(std::move(byBase))
{
    std::sort(byBase_.begin(), byBase_.end());
}

std::vector<std::uint64_t> FreedExtensions::Of(std::uint64_t base, std::uint16_t sequence) const
{
    std::vector<std::uint64_t> found;
    for (const std::uint16_t of : {static_cast<std::uint16_t>(sequence - 1), sequence}) {
        const auto key = FileReference(base, of);
        // Zero is the lowest second value, so this lands on the key's first pair.
        auto it = std::lower_bound(byBase_.begin(), byBase_.end(), std::pair{key, std::uint64_t{0}});
        for (; it != byBase_.end() && it->first == key; ++it) found.push_back(it->second);
    }
    // Two sorted groups were joined, which need not be in order together.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace velmora
