#pragma once

#include "volume/DataRuns.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// A stretch of a stream's clusters: stored from LCN on, or a hole.
struct Segment {
    std::int64_t LCN = DataRun::Hole;
    std::int64_t Count = 0;
};

// Walks a stream's runs in file order, handing out the clusters of one piece at a time.
class RunCursor {
public:
    explicit RunCursor(const std::vector<DataRun>& runs) : runs_(runs) {}

    // The segments of the next `clusters` clusters; fewer when the runs end.
    std::vector<Segment> Take(std::int64_t clusters)
    {
        std::vector<Segment> segments;
        while (clusters > 0 && index_ < runs_.size()) {
            const DataRun& run = runs_[index_];
            const std::int64_t count = std::min(clusters, run.Count - used_);
            segments.push_back({run.IsHole() ? DataRun::Hole : run.LCN + used_, count});
            used_ += count;
            clusters -= count;
            if (used_ == run.Count) ++index_, used_ = 0;
        }
        return segments;
    }

private:
    const std::vector<DataRun>& runs_;
    std::size_t index_ = 0;
    std::int64_t used_ = 0;
};

} // namespace velmora
