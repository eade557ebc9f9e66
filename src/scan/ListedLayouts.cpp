#include "scan/ListedLayouts.h"

#include <algorithm>
#include <limits>
#include <new>

namespace velmora {

void ListedLayouts::Reserve(std::size_t files)
{
    try {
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
    layout.Runs = stream.Runs;
    layout.NamedStreams = stream.NamedStreams;
    Add(recordOffset, layout);
}

void ListedLayouts::Add(std::int64_t recordOffset, const ListedLayout& layout)
{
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
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        runs_.resize(runsBefore);
        streams_.resize(streamsBefore);
    }
}

std::optional<ListedLayout> ListedLayouts::Find(std::int64_t recordOffset) const
{
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), recordOffset,
                                        [](const Entry& entry, std::int64_t offset) { return entry.Offset < offset; });
    if (found == entries_.end() || found->Offset != recordOffset) return std::nullopt;
    ListedLayout layout;
    layout.Problem = found->Problem;
    layout.Resident = (found->Flags & Resident) != 0;
    layout.Compressed = (found->Flags & Compressed) != 0;
    layout.Encrypted = (found->Flags & Encrypted) != 0;
    layout.RunsComplete = (found->Flags & RunsComplete) != 0;
    layout.Size = found->Size;
    layout.Runs = std::span(runs_).subspan(found->FirstRun, found->RunCount);
    layout.NamedStreams = std::span(streams_).subspan(found->FirstStream, found->StreamCount);
    return layout;
}

} // namespace velmora
