/*
 * Inspects MFT records on a second thread ahead of the scan, through a ring of slots indexed by
 * record number, counted from first_, modulo Capacity. Run fills a slot and raises ready_; Take
 * waits for that, moves the slot out and raises taken_, which lets Run reuse it. No lock is held:
 * the two counters decide which side owns a slot. TakeClusters comes last, as it ends the thread
 * and with it the supply of records.
 */
#include "scan/ReadAhead.h"

#include "scan/InUseRuns.h"

#include <algorithm>
#include <system_error>

namespace velmora {

ReadAhead::ReadAhead(std::span<const std::byte> mft, std::size_t recordSize, std::uint64_t first, std::uint64_t end,
                     std::uint64_t volumeClusters, const UnreadableRecords& unreadable)
    : mft_(mft), recordSize_(recordSize), first_(first),
      count_(end > first && recordSize > 0 ? static_cast<std::size_t>((end - first) / recordSize) : 0),
      volumeClusters_(volumeClusters), unreadable_(unreadable),
      slots_(Capacity)
{
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        ended_ = true; // no thread: the scan reads every record itself
    }
}

ReadAhead::~ReadAhead()
{
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

ReadAhead::Clusters ReadAhead::TakeClusters()
{
    stop_ = true;
    // The join comes before the move because Run writes clusters_ until it returns.
    if (thread_.joinable()) thread_.join();
    return std::move(clusters_);
}

void ReadAhead::Run()
{
    try {
        std::vector<std::byte> scratch;
        std::vector<std::byte> ownerScratch;
        LocalTimeConverter times;
        const auto keepGoing = [this] { return !stop_.load(std::memory_order_relaxed); };
        for (std::size_t i = 0; i < count_; ++i) {
            // A full ring makes the thread wait: with taken_ at 0, record 4096 would overwrite
            // slot 0, which still holds record 0.
            while (i >= taken_.load(std::memory_order_acquire) + Capacity) {
                if (!keepGoing()) break;
                std::this_thread::yield();
            }
            if (!keepGoing()) break;
            const auto offset = static_cast<std::size_t>(first_ + i * recordSize_);
            if (i + 16 < count_) __builtin_prefetch(mft_.data() + offset + 16 * recordSize_);
            const auto record = mft_.subspan(offset, recordSize_);
            const std::uint64_t number = offset / recordSize_;
            if (unreadable_.Contains(static_cast<std::int64_t>(number))) {
                slots_[i % Capacity] = DeletedRecord{};
            } else {
                NoteInUseRuns(record, number, volumeClusters_, ownerScratch, clusters_.InUse);
                slots_[i % Capacity] = InspectDeletedRecord(record, scratch, times, keepGoing, [&](std::span<const std::byte> fixed) {
                    NoteRecordRuns(fixed, number, volumeClusters_, clusters_.Deleted);
                });
            }
            ready_.store(i + 1, std::memory_order_release);
        }
    } catch (...) {
        // Out of memory, most likely: the scan reads the rest itself.
    }
    ended_.store(true, std::memory_order_release);
}

void ReadAhead::TouchAhead(std::size_t threadAt)
{
    // MFTBuffer may be mapped from the volume, and then the thread stops at every 64 KiB
    // it comes to for the page fault that maps them. While the scan waits for the thread,
    // it takes those faults ahead of it instead: one read per 64 KiB maps them all.
    constexpr std::size_t FaultSpan = 64 * 1024;
    constexpr std::size_t Lead = 4 * FaultSpan;
    const std::size_t end = static_cast<std::size_t>(first_) + count_ * recordSize_;
    // With first_ 0, records of 1024 bytes and threadAt 100, 102400 + 262144 = 364544 rounds down
    // to 327680, the start of a span. touched_ keeps a span from being read twice.
    std::size_t at = std::max(touched_, static_cast<std::size_t>(first_) + threadAt * recordSize_ + Lead);
    at = at / FaultSpan * FaultSpan;
    if (at < end) {
        // The volatile read keeps the compiler from dropping a load whose value nobody needs.
        touchSink_ += std::to_integer<unsigned>(*static_cast<volatile const std::byte*>(mft_.data() + at));
        touched_ = at + FaultSpan;
    } else {
        std::this_thread::yield();
    }
}

std::optional<DeletedRecord> ReadAhead::Take(std::uint64_t offset, const std::function<bool()>& keepWaiting)
{
    if (offset < first_) return std::nullopt;
    const auto index = static_cast<std::size_t>((offset - first_) / recordSize_);
    if (index >= count_) return std::nullopt;
    while (ready_.load(std::memory_order_acquire) <= index) {
        // ready_ is looked at again after ended_, since the thread may have published this record
        // and ended between the two looks.
        if (ended_.load(std::memory_order_acquire) && ready_.load(std::memory_order_acquire) <= index)
            return std::nullopt;
        if (!keepWaiting()) return std::nullopt;
        TouchAhead(ready_.load(std::memory_order_acquire));
    }
    std::optional<DeletedRecord> found;
    if (slots_[index % Capacity].Result != DeletedRecord::Outcome::Stopped) found = std::move(slots_[index % Capacity]);
    // Records passed over are freed too: taking record 10 sets taken_ to 11, so the thread may go
    // on to record 4106, which reuses slot 10.
    taken_.store(index + 1, std::memory_order_release);
    return found;
}

} // namespace velmora
