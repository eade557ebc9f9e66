#include "scan/RecordHarvest.h"

#include "scan/MFTPieceReader.h"
#include "scan/Processors.h"
#include "volume/BootSector.h"
#include "volume/PageMemory.h"
#include "volume/SectorReader.h"
#include "volume/Volume.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace velmora {

namespace {

constexpr std::uint64_t SectorBytes = 512;
// The tail of each block is carried to the front of the next, so that a record lying
// across two blocks is seen whole.
constexpr std::size_t CarryBytes = static_cast<std::size_t>(MaxRecordBytes);
// A block that fails is read again in pieces of this size, each as MFTPieceReader does.
constexpr std::size_t RetryPieceBytes = std::size_t{64} << 10;
// Past eight threads the read, not the parse, is what a harvest waits for.
constexpr std::size_t MaxParserThreads = 8;
constexpr auto HostInterval = std::chrono::milliseconds(10);

// A block's buffer: the carried tail, then the block itself, which starts on a page so
// that a device can map its bytes there instead of copying them.
constexpr std::size_t BlockBufferBytes = CarryBytes + HarvestBlockBytes;

struct PageBufferFree {
    void operator()(std::byte* start) const { FreePageBuffer(start, BlockBufferBytes); }
};
using BlockBuffer = std::unique_ptr<std::byte[], PageBufferFree>;

struct Block {
    std::uint64_t Start = 0; // disk byte of the first byte read
    std::size_t Carried = 0; // bytes of the block before it held in front
    std::size_t Length = 0;
    std::size_t Slot = 0;
};

// What each kind of clue may still take, shared by the parsers.
struct ClueBudget {
    std::atomic<std::size_t> BootSectors{0}, SystemRecords{0}, FolderIndexes{0}, IndexBlocks{0};
    std::atomic<std::uint64_t> LeftOut{0};
};

template <typename T>
void Keep(std::vector<T>& from, std::vector<T>& into, std::atomic<std::size_t>& taken, std::size_t bound,
          std::atomic<std::uint64_t>& leftOut)
{
    for (T& item : from) {
        if (taken.fetch_add(1, std::memory_order_relaxed) < bound) into.push_back(std::move(item));
        else leftOut.fetch_add(1, std::memory_order_relaxed);
    }
    from.clear();
}

class Harvest {
public:
    Harvest(std::shared_ptr<const VolumeDevice> device, std::uint64_t start, std::uint64_t length)
        : begin_((start + SectorBytes - 1) / SectorBytes * SectorBytes),
          end_(std::max(begin_, (start + std::min(length, std::numeric_limits<std::uint64_t>::max() - start)) /
                                    SectorBytes * SectorBytes)),
          reader_(volume_, [this] { return !stop_.load(std::memory_order_relaxed); })
    {
        volume_.Device = std::move(device);
        volume_.Geometry.BytesPerSector = static_cast<std::int32_t>(SectorBytes);
        volume_.Geometry.SectorsPerCluster = 1;
        volume_.Geometry.TotalSectors = static_cast<std::int64_t>(end_ / SectorBytes);
    }

    RecordHarvest Run(const HarvestProgress& progress);

private:
    void Read();
    void ReadBlock(const Block& block, std::span<std::byte> into);
    void NoteUnread(std::uint64_t begin, std::uint64_t end, UnreadableWhy why);
    void NoteLostPages(std::uint64_t diskByte, std::span<const std::byte> bytes, std::vector<UnreadRange>& into);
    std::optional<Block> Next();
    void Release(std::size_t slot);
    void Parse(HarvestFinds& kept);
    void Stop();

    Volume volume_;
    const std::uint64_t begin_, end_;
    MFTPieceReader reader_;
    std::vector<BlockBuffer> buffers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> free_;
    std::deque<Block> filled_;
    bool readEnded_ = false;
    std::size_t parsersDone_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> outOfMemory_{false};
    std::atomic<std::uint64_t> done_{0};
    ClueBudget budget_;
    std::vector<UnreadRange> unread_; // the reading thread's until it ends
    std::vector<UnreadRange> lost_;   // mapped pages lost before they were parsed; under mutex_
};

void Harvest::NoteUnread(std::uint64_t begin, std::uint64_t end, UnreadableWhy why)
{
    if (!unread_.empty() && unread_.back().End == begin && unread_.back().Why == why) unread_.back().End = end;
    else unread_.push_back({begin, end, why});
}

// A device that mapped its bytes into a block may lose pages of them afterwards (an image
// cut meanwhile): they read as zeros, so their bytes are reported as unread.
void Harvest::NoteLostPages(std::uint64_t diskByte, std::span<const std::byte> bytes, std::vector<UnreadRange>& into)
{
    for (const LostBytes& lost : LostPagesIn(bytes))
        into.push_back({diskByte + lost.Begin, diskByte + lost.End, UnreadableWhy::ReadFailed});
}

void Harvest::ReadBlock(const Block& block, std::span<std::byte> into)
{
    if (!reader_.Gone() && ReadSectors(volume_, block.Start / SectorBytes, into)) {
        reader_.NoteWholeRead();
        return;
    }
    for (std::size_t offset = 0; offset < into.size(); offset += RetryPieceBytes) {
        const auto piece = into.subspan(offset, std::min(RetryPieceBytes, into.size() - offset));
        const std::uint64_t pieceByte = block.Start + offset;
        for (const UnreadBytes& missed : reader_.Read(pieceByte / SectorBytes, piece))
            NoteUnread(pieceByte + missed.Begin, pieceByte + missed.End, missed.Why);
    }
}

void Harvest::Read()
{
    std::uint64_t position = begin_;
    std::optional<Block> before; // the block read last, when the next one follows it
    while (position < end_ && !stop_) {
        const std::uint64_t data = volume_.Device->NextDataAt(position);
        if (data > position) {
            // A hole: nothing but zeros, nothing to carry. Only its whole blocks are
            // skipped: reading the zeros of a small one costs the disk nothing, where a
            // block cut short at each would cost a request and a wait of its own.
            const std::uint64_t next = std::min(end_, data / HarvestBlockBytes * HarvestBlockBytes);
            if (next > position) {
                done_ += next - position;
                position = next;
                before.reset();
                continue;
            }
        }
        Block block;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
            if (stop_) break;
            block.Slot = free_.back();
            free_.pop_back();
        }
        block.Start = position;
        // Blocks end on multiples of their size, so that each after the first of a stretch
        // starts on a page of the device, where its bytes can be mapped.
        block.Length = static_cast<std::size_t>(std::min<std::uint64_t>(HarvestBlockBytes - position % HarvestBlockBytes, end_ - position));
        std::byte* buffer = buffers_[block.Slot].get();
        if (before) {
            block.Carried = std::min(CarryBytes, before->Carried + before->Length);
            const std::byte* tail = buffers_[before->Slot].get() + CarryBytes + before->Length - block.Carried;
            std::memmove(buffer + CarryBytes - block.Carried, tail, block.Carried);
            std::vector<UnreadRange> lost;
            NoteLostPages(block.Start - block.Carried, std::span(tail, block.Carried), lost);
            for (const UnreadRange& range : lost) NoteUnread(range.Begin, range.End, range.Why);
        }
        // What this buffer lost before was reported when its block was parsed.
        ForgetLostPagesOf(buffer);
        ReadBlock(block, std::span(buffer + CarryBytes, block.Length));
        position += block.Length;
        before = block;
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            filled_.push_back(block);
        }
        changed_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        readEnded_ = true;
    }
    changed_.notify_all();
}

std::optional<Block> Harvest::Next()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || readEnded_ || !filled_.empty(); });
    if (stop_ || filled_.empty()) return std::nullopt;
    const Block block = filled_.front();
    filled_.pop_front();
    return block;
}

void Harvest::Release(std::size_t slot)
{
    {
        std::lock_guard lock(mutex_);
        free_.push_back(slot);
    }
    changed_.notify_all();
}

void Harvest::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void Harvest::Parse(HarvestFinds& kept)
{
    HarvestParser parser;
    HarvestFinds finds;
    try {
        while (const auto block = Next()) {
            const std::byte* buffer = buffers_[block->Slot].get() + CarryBytes - block->Carried;
            // The slot goes back only once parsed; the reader may still copy its tail.
            parser.Parse(std::span(buffer, block->Carried + block->Length), block->Start - block->Carried,
                         block->Carried, finds);
            std::vector<UnreadRange> lost;
            NoteLostPages(block->Start, std::span(buffers_[block->Slot].get() + CarryBytes, block->Length), lost);
            if (!lost.empty()) {
                std::lock_guard lock(mutex_);
                lost_.insert(lost_.end(), lost.begin(), lost.end());
            }
            Release(block->Slot);
            kept.Records.insert(kept.Records.end(), finds.Records.begin(), finds.Records.end());
            finds.Records.clear();
            Keep(finds.BootSectors, kept.BootSectors, budget_.BootSectors, MaxBootSectorClues, budget_.LeftOut);
            Keep(finds.SystemRecords, kept.SystemRecords, budget_.SystemRecords, MaxSystemRecordClues, budget_.LeftOut);
            Keep(finds.FolderIndexes, kept.FolderIndexes, budget_.FolderIndexes, MaxFolderIndexClues, budget_.LeftOut);
            Keep(finds.IndexBlocks, kept.IndexBlocks, budget_.IndexBlocks, MaxIndexBlockClues, budget_.LeftOut);
            done_ += block->Length;
        }
    } catch (const std::bad_alloc&) {
        outOfMemory_ = true;
        Stop();
    }
    {
        std::lock_guard lock(mutex_);
        ++parsersDone_;
    }
    changed_.notify_all();
}

// Each parser's finds come in disk order already, but for the odd record that lay across
// a block's end behind one found in that block: only those lists are sorted, then all are
// merged, keeping the order of finds at one disk byte (the clues of one record).
template <typename T>
std::vector<T> MergeByDiskByte(std::vector<HarvestFinds>& kept, std::vector<T> HarvestFinds::*kind)
{
    const auto before = [](const T& a, const T& b) { return a.DiskByte < b.DiskByte; };
    std::size_t total = 0;
    for (HarvestFinds& finds : kept) {
        std::vector<T>& items = finds.*kind;
        if (!std::is_sorted(items.begin(), items.end(), before)) std::stable_sort(items.begin(), items.end(), before);
        total += items.size();
    }
    std::vector<T> merged;
    merged.reserve(total);
    std::vector<std::size_t> next(kept.size(), 0);
    while (merged.size() < total) {
        std::size_t from = kept.size();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const std::vector<T>& items = kept[i].*kind;
            if (next[i] < items.size() && (from == kept.size() || before(items[next[i]], (kept[from].*kind)[next[from]])))
                from = i;
        }
        merged.push_back(std::move((kept[from].*kind)[next[from]++]));
    }
    for (HarvestFinds& finds : kept) std::vector<T>().swap(finds.*kind);
    return merged;
}

// What could not be read, by disk byte, neighbours and repeats of one reason joined.
std::vector<UnreadRange> JoinUnread(std::vector<UnreadRange> ranges)
{
    std::stable_sort(ranges.begin(), ranges.end(), [](const UnreadRange& a, const UnreadRange& b) { return a.Begin < b.Begin; });
    std::vector<UnreadRange> joined;
    for (const UnreadRange& range : ranges) {
        if (!joined.empty() && joined.back().Why == range.Why && range.Begin <= joined.back().End)
            joined.back().End = std::max(joined.back().End, range.End);
        else joined.push_back(range);
    }
    return joined;
}

RecordHarvest Harvest::Run(const HarvestProgress& progress)
{
    RecordHarvest harvest;
    const std::size_t threads = std::clamp<std::size_t>(UsableProcessors(), 1, MaxParserThreads);
    // Two blocks beyond one per parser: the reader fills one while each parser holds one.
    for (std::size_t i = 0; i < threads + 2; ++i) {
        auto* pages = static_cast<std::byte*>(AllocatePageBuffer(BlockBufferBytes));
        if (!pages) break;
        try {
            buffers_.emplace_back(pages);
        } catch (const std::bad_alloc&) {
            FreePageBuffer(pages, BlockBufferBytes);
            break;
        }
        free_.push_back(i);
    }
    if (buffers_.empty()) {
        harvest.OutOfMemory = true;
        return harvest;
    }
    std::vector<HarvestFinds> kept(threads);
    std::vector<std::jthread> pool;
    std::jthread reading;
    try {
        reading = std::jthread([this] { Read(); });
        for (std::size_t i = 0; i < threads; ++i) pool.emplace_back([this, &kept, i] { Parse(kept[i]); });
    } catch (const std::system_error&) {
        Stop();
    }
    const std::size_t parsers = pool.size();
    const std::uint64_t total = end_ - begin_;
    bool stopped = false;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, HostInterval, [&] { return parsersDone_ == parsers; })) break;
        }
        if (progress && !stopped && !progress(done_.load(), total)) {
            stopped = true;
            Stop();
        }
    }
    if (parsers == 0) Stop();
    pool.clear();
    if (reading.joinable()) reading.join();

    harvest.Finds.Records = MergeByDiskByte(kept, &HarvestFinds::Records);
    harvest.Finds.BootSectors = MergeByDiskByte(kept, &HarvestFinds::BootSectors);
    harvest.Finds.SystemRecords = MergeByDiskByte(kept, &HarvestFinds::SystemRecords);
    harvest.Finds.FolderIndexes = MergeByDiskByte(kept, &HarvestFinds::FolderIndexes);
    harvest.Finds.IndexBlocks = MergeByDiskByte(kept, &HarvestFinds::IndexBlocks);
    harvest.CluesLeftOut = budget_.LeftOut.load();
    unread_.insert(unread_.end(), lost_.begin(), lost_.end());
    harvest.Unread = JoinUnread(std::move(unread_));
    harvest.BytesDone = done_.load();
    harvest.OutOfMemory = outOfMemory_.load() || parsers == 0;
    harvest.Stopped = stopped || harvest.OutOfMemory;
    if (progress && !stopped) progress(harvest.BytesDone, total);
    return harvest;
}

} // namespace

RecordHarvest HarvestRecords(std::shared_ptr<const VolumeDevice> device, std::uint64_t start, std::uint64_t length,
                             const HarvestProgress& progress)
{
    if (!device) return {};
    Harvest harvest(std::move(device), start, length);
    return harvest.Run(progress);
}

} // namespace velmora
