#pragma once

#include "volume/StreamLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// What the scan decoded of a listed file's unnamed data stream, as its verdict needs it.
struct ListedLayout {
    LayoutProblem Problem = LayoutProblem::None;
    bool Resident = false;
    bool Compressed = false;
    bool Encrypted = false;
    bool RunsComplete = true;
    std::int64_t Size = 0;
    std::span<const DataRun> Runs;
    std::span<const NamedStream> NamedStreams;
};

// The layouts of the listed files whose record alone gave them (no attribute list), by
// record offset: the file list's verdicts are judged from them without a second read of
// each record. About 40 bytes a file and 16 a run.
class ListedLayouts {
public:
    // Offsets come in increasing order; one already held is kept.
    void Add(std::int64_t recordOffset, const LayoutResult& decoded);
    void Add(std::int64_t recordOffset, const ListedLayout& layout);
    std::optional<ListedLayout> Find(std::int64_t recordOffset) const;
    // The same for offsets asked in increasing order: the search starts at `from`, where
    // the last one ended, and leaves `from` there.
    std::optional<ListedLayout> FindFrom(std::int64_t recordOffset, std::size_t& from) const;
    void Reserve(std::size_t files);
    void Clear() { *this = ListedLayouts(); }

private:
    enum Flag : std::uint8_t { Resident = 1, Compressed = 2, Encrypted = 4, RunsComplete = 8 };
    struct Entry {
        std::int64_t Offset = 0;
        std::int64_t Size = 0;
        std::uint32_t FirstRun = 0;
        std::uint32_t RunCount = 0;
        std::uint32_t FirstStream = 0;
        std::uint16_t StreamCount = 0;
        LayoutProblem Problem = LayoutProblem::None;
        std::uint8_t Flags = 0;
    };
    ListedLayout LayoutOf(const Entry& entry) const;

    std::vector<Entry> entries_;
    std::vector<DataRun> runs_;
    std::vector<NamedStream> streams_;
};

} // namespace velmora
