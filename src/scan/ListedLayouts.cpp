/*
 * Stores decoded layouts in three flat arrays: one entry per file, which names its slices of the
 * shared runs and named streams by start and count. Add copies the elements in; the lookups search
 * the entries by offset and rebuild a layout whose spans view the shared arrays. Such a layout
 * must not be used after a later Add or Clear, which may move or free what it views. A file that
 * could not be stored is simply not found.
 */
#include "scan/ListedLayouts.h"

#include <algorithm>
#include <limits>
#include <new>

namespace velmora {

void ListedLayouts::Reserve(std::size_t files)
{
    try {
        // Reserving only saves reallocations, so a lack of memory here is ignored and Add grows
        // the array as needed.
        entries_.reserve(files);
    } catch (const std::bad_alloc&) {
    }
}

void ListedLayouts::Add(std::int64_t recordOffset, const LayoutResult& decoded)
{
    const StreamLayout& stream = decoded.Layout;
    ListedLayout layout;
    layout.Problem = decoded.Problem;
    layout.Resident = stream.Resident;
    layout.Compressed = stream.CompressionUnitClusters != 0;
    layout.Encrypted = stream.Encrypted;
    layout.RunsComplete = stream.RunsComplete;
    layout.Size = stream.Size;
    // These spans only borrow the decoded data; the other Add copies the elements before it
    // returns.
    layout.Runs = stream.Runs;
    layout.NamedStreams = stream.NamedStreams;
    Add(recordOffset, layout);
}

void ListedLayouts::Add(std::int64_t recordOffset, const ListedLayout& layout)
{
    // Keeps the offsets strictly increasing, as the binary search needs. After 1024 and 4096, an
    // Add of 2048 is dropped too.
    if (!entries_.empty() && entries_.back().Offset >= recordOffset) return;
    // Only what the arrays can count: a file beyond that is judged from its record again.
    if (runs_.size() + layout.Runs.size() > std::numeric_limits<std::uint32_t>::max() ||
        layout.NamedStreams.size() > std::numeric_limits<std::uint16_t>::max() ||
        streams_.size() + layout.NamedStreams.size() > std::numeric_limits<std::uint32_t>::max())
        return;
    Entry entry;
    entry.Offset = recordOffset;
    entry.Size = layout.Size;
    entry.Problem = layout.Problem;
    entry.Flags = static_cast<std::uint8_t>((layout.Resident ? Resident : 0) | (layout.Compressed ? Compressed : 0) |
                                            (layout.Encrypted ? Encrypted : 0) | (layout.RunsComplete ? RunsComplete : 0));
    // The starts are taken before anything is appended, so they name where the new elements will
    // land: with 10 runs held and 3 to add, FirstRun is 10 and RunCount 3.
    entry.FirstRun = static_cast<std::uint32_t>(runs_.size());
    entry.RunCount = static_cast<std::uint32_t>(layout.Runs.size());
    entry.FirstStream = static_cast<std::uint32_t>(streams_.size());
    entry.StreamCount = static_cast<std::uint16_t>(layout.NamedStreams.size());
    // Should memory run out part way, the entry is not added and its file is read again.
    const std::size_t runsBefore = runs_.size();
    const std::size_t streamsBefore = streams_.size();
    try {
        runs_.insert(runs_.end(), layout.Runs.begin(), layout.Runs.end());
        streams_.insert(streams_.end(), layout.NamedStreams.begin(), layout.NamedStreams.end());
        // The entry goes in last, so no entry can name runs or streams that were not stored.
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        // Shrinking allocates nothing, so this cannot run out of memory again.
        runs_.resize(runsBefore);
        streams_.resize(streamsBefore);
    }
}

std::optional<ListedLayout> ListedLayouts::Find(std::int64_t recordOffset) const
{
    std::size_t from = 0;
    return FindFrom(recordOffset, from);
}

std::optional<ListedLayout> ListedLayouts::FindFrom(std::int64_t recordOffset, std::size_t& from) const
{
    const auto start = entries_.begin() + static_cast<std::ptrdiff_t>(std::min(from, entries_.size()));
    // Most often the entry is the one at `from` itself.
    const auto found = start != entries_.end() && start->Offset == recordOffset
                           ? start
                           : std::lower_bound(start, entries_.end(), recordOffset,
                                              [](const Entry& entry, std::int64_t offset) { return entry.Offset < offset; });
    // On a miss this is the first entry with a larger offset. With entries 1024 and 4096, asking
    // for 2048 from 0 leaves `from` at 1, where 4096 is then found at once.
    from = static_cast<std::size_t>(found - entries_.begin());
    if (found == entries_.end() || found->Offset != recordOffset) return std::nullopt;
    return LayoutOf(*found);
}

ListedLayout ListedLayouts::LayoutOf(const Entry& entry) const
{
    ListedLayout layout;
    layout.Problem = entry.Problem;
    layout.Resident = (entry.Flags & Resident) != 0;
    layout.Compressed = (entry.Flags & Compressed) != 0;
    layout.Encrypted = (entry.Flags & Encrypted) != 0;
    layout.RunsComplete = (entry.Flags & RunsComplete) != 0;
    layout.Size = entry.Size;
    layout.Runs = std::span(runs_).subspan(entry.FirstRun, entry.RunCount);
    layout.NamedStreams = std::span(streams_).subspan(entry.FirstStream, entry.StreamCount);
    return layout;
}

} // namespace velmora
