#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/DeletedRecord.h"
#include "scan/UnreadableRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace velmora {

// A second thread that inspects the records of a loaded MFT from `first` to `end` (byte
// offsets) in order, up to a few thousand records ahead of the scan. The scan, which
// stores its files in record order, then has only the folders and the store left to do
// for each record, and the two halves of the work run side by side. The thread also
// notes the clusters of the records in use and of the deleted ones. It reads MFTBuffer
// and nothing else, and calls no host.
class ReadAhead {
public:
    // `volumeClusters`: the volume's size, past which no record owns clusters.
    // `unreadable` must not change while the thread runs.
    ReadAhead(std::span<const std::byte> mft, std::size_t recordSize, std::uint64_t first, std::uint64_t end,
              std::uint64_t volumeClusters, const UnreadableRecords& unreadable);
    ~ReadAhead(); // stops the thread and waits for it
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    std::uint64_t First() const { return first_; }

    // The record at `offset`, moved out once the thread has read it; offsets must rise
    // from one call to the next. While the thread has not got there, `keepWaiting` runs
    // between looks. Nothing when it says no, or when the thread ended before that record.
    std::optional<DeletedRecord> Take(std::uint64_t offset, const std::function<bool()>& keepWaiting);

    // Stops the thread and hands over the clusters of the records it read, in use and
    // deleted: every record whose DeletedRecord Take returned, and possibly a few more.
    struct Clusters {
        ClusterOwnership InUse;
        ClusterOwnership Deleted;
    };
    Clusters TakeClusters();

private:
    static constexpr std::size_t Capacity = 4096; // records read but not yet taken, at most

    void Run();
    void TouchAhead(std::size_t threadAt);

    const std::span<const std::byte> mft_;
    const std::size_t recordSize_;
    const std::uint64_t first_;
    const std::size_t count_;
    const std::uint64_t volumeClusters_;
    const UnreadableRecords& unreadable_;
    // Record i lives in slot i % Capacity: the thread's from the moment taken_ passes
    // i - Capacity, the scan's from the moment ready_ passes i.
    std::vector<DeletedRecord> slots_;
    Clusters clusters_; // the thread's until it has ended
    std::atomic<std::size_t> ready_{0};
    std::atomic<std::size_t> taken_{0};
    std::atomic<bool> ended_{false};
    std::atomic<bool> stop_{false};
    std::size_t touched_ = 0; // the scan's: where TouchAhead goes on
    unsigned touchSink_ = 0;
    std::thread thread_;
};

} // namespace velmora
