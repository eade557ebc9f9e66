#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One stored run of non-resident data: its first cluster on the volume and its length.
struct ClusterRun {
    std::int32_t LCN = 0;
    std::int32_t Count = 0;
    bool operator==(const ClusterRun&) const = default;
};

// The runs of the record decoded last, in run-list order. Each entry reads as text
// "LCN=count" (decimal, signed 32-bit each), for example "1000=16" and "750=8".
class ClusterList {
public:
    void Clear() { runs_.clear(); }
    void Add(ClusterRun run) { runs_.push_back(run); }

    std::size_t Count() const { return runs_.size(); }
    bool Empty() const { return runs_.empty(); }
    const ClusterRun& operator[](std::size_t index) const { return runs_[index]; }
    const std::vector<ClusterRun>& Runs() const { return runs_; }

    // The entry's text form, "LCN=count".
    std::string Entry(std::size_t index) const;
    // All entries, one per line.
    std::string Text() const;

    // Reads one entry of the text form; nothing when it is not LCN "=" count.
    static std::optional<ClusterRun> ParseEntry(std::string_view entry);

private:
    std::vector<ClusterRun> runs_;
};

} // namespace velmora
