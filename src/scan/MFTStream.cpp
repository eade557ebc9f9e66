/*
 * Reads the MFT ahead of its consumer: one thread fills fixed-size blocks in order, and the
 * consumer takes them with Next and hands their buffers back with Release. The free slots, the
 * filled queue and the end flags are shared under one mutex, and one condition variable wakes both
 * sides. Buffers that are not released stall the reader once none is free. Bytes that cannot be
 * read are noted both in their block and in the MFT layout.
 */
#include "scan/MFTStream.h"

#include "scan/MFTLoader.h"
#include "volume/SectorReader.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace velmora {

// volume_ and extents_ draw on source_, and the sizes on recordSize_, so the members must be
// declared in this order. The load is cut to whole records, 10,500 bytes of 1024-byte records
// becoming 10,240, and the block count is rounded up to take in a short last block.
MFTStream::MFTStream(const Volume& volume, MFTLayout& mft, std::size_t buffers)
    : mft_(mft), source_(mft.RecordSource ? RecordSourceReadOf(mft, volume.Geometry) : RecordSourceRead{}),
      volume_(mft.RecordSource ? source_.Source : volume), extents_(mft.RecordSource ? source_.Extents : mft.MFTExtents),
      recordSize_(static_cast<std::size_t>(std::max(mft.MFTRecordSize, 1))),
      loadBytes_(mft.LoadedBytes() / recordSize_ * recordSize_),
      blockCount_(static_cast<std::size_t>((loadBytes_ + MFTBlockBytes - 1) / MFTBlockBytes)),
      reader_(volume_, [this] { return !stop_.load(std::memory_order_relaxed); })
{
    // The inner maximum keeps the upper bound at 1 for an empty load, as clamp needs bounds in
    // order.
    buffers = std::clamp<std::size_t>(buffers, 1, std::max<std::size_t>(blockCount_, 1));
    // As many buffers as the system grants, one at the least.
    for (std::size_t i = 0; i < buffers; ++i) {
        try {
            buffers_.push_back(std::make_unique_for_overwrite<std::byte[]>(MFTBlockBytes));
        } catch (const std::bad_alloc&) {
            // Without a first buffer nothing could be read, so the failure goes to the caller; a
            // later one only means less reading ahead.
            if (i == 0) throw;
            break;
        }
        free_.push_back(i);
    }
    try {
        // Started last, because Run uses the buffers and the free list at once.
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: no blocks either, which the scan reports as a cut MFT.
        ended_ = true;
    }
}

MFTStream::~MFTStream()
{
    // Stop must come first: a reader waiting for a free buffer would otherwise never end, and the
    // join would hang.
    Stop();
    Finish();
}

void MFTStream::Stop()
{
    {
        // Set under the lock, so a thread between testing its condition and going to sleep cannot
        // miss the wake-up.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
}

void MFTStream::Finish()
{
    if (thread_.joinable()) thread_.join();
}

void MFTStream::ReadBlock(std::size_t index, std::span<std::byte> into, std::vector<UnreadBytes>& unread)
{
    const std::uint64_t clusterBytes = volume_.Geometry.ClusterBytes();
    const std::uint64_t blockStart = static_cast<std::uint64_t>(index) * MFTBlockBytes;
    const auto sectorBytes = static_cast<std::uint64_t>(std::max(volume_.Geometry.BytesPerSector, 1));
    const std::uint64_t pieceBytes = MFTPieceClusters * clusterBytes;
    std::size_t done = 0;
    for (const MFTPiece& piece : MFTPiecesOf(extents_, clusterBytes, blockStart, into.size())) {
        if (stop_) break;
        const auto part = into.subspan(done, piece.Length);
        // The whole stretch is tried in one read first. Once the device is gone this is skipped,
        // and the piece reader below only zeroes and reports.
        if (!reader_.Gone() && ReadSectors(volume_, piece.VolumeByte / sectorBytes, part)) {
            reader_.NoteWholeRead();
        } else {
            // Piece by piece, each starting where the extent's pieces do.
            for (std::uint64_t from = 0; from < piece.Length;) {
                const std::uint64_t inExtent = piece.ExtentOffset + from;
                // The first length may be short, to reach the next piece boundary of the extent.
                // If a piece were 64 KiB, a start 80 KiB into the extent would give 48 KiB first,
                // then 64 KiB.
                const std::uint64_t length = std::min<std::uint64_t>(pieceBytes - inExtent % pieceBytes, piece.Length - from);
                const std::size_t offset = done + static_cast<std::size_t>(from);
                for (const UnreadBytes& missed : reader_.Read((piece.VolumeByte + from) / sectorBytes,
                                                              into.subspan(offset, static_cast<std::size_t>(length)))) {
                    // The block's list counts from the block's start, while the layout's note
                    // counts from the MFT's start and widens to whole records: bytes 1536 to 2048
                    // mark record 1 when records are 1024 bytes.
                    unread.push_back({offset + missed.Begin, offset + missed.End, missed.Why});
                    NoteUnreadMFTBytes(mft_, piece.MFTOffset + from + missed.Begin, piece.MFTOffset + from + missed.End,
                                       piece.VolumeByte + from + missed.Begin, missed.Why);
                }
                from += length;
            }
        }
        done += piece.Length;
    }
    // The extents hold the whole load; this is only for a Stop that came in between.
    std::fill(into.begin() + static_cast<std::ptrdiff_t>(done), into.end(), std::byte{0});
}

void MFTStream::Run()
{
    for (std::size_t index = 0; index < blockCount_; ++index) {
        std::size_t slot = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
            if (stop_) break;
            slot = free_.back();
            free_.pop_back();
        }
        const std::uint64_t start = static_cast<std::uint64_t>(index) * MFTBlockBytes;
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(MFTBlockBytes, loadBytes_ - start));
        MFTBlock block;
        block.Index = index;
        block.FirstRecord = start / recordSize_;
        block.Slot = slot;
        const std::span<std::byte> into(buffers_[slot].get(), length);
        // Read without the lock, so Next and Release go on during disk reads. The slot is in
        // neither list meanwhile, so no one else uses its buffer.
        ReadBlock(index, into, block.Unread);
        block.Bytes = into;
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            filled_.push_back(std::move(block));
        }
        changed_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        // Set after a Stop as well as after the last block, so Next does not wait for blocks that
        // will not come.
        ended_ = true;
    }
    changed_.notify_all();
}

std::optional<MFTBlock> MFTStream::Next()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || ended_ || !filled_.empty(); });
    // Blocks still queued when the reader ends are handed out first; a Stop abandons them at once.
    if (stop_ || filled_.empty()) return std::nullopt;
    MFTBlock block = std::move(filled_.front());
    filled_.pop_front();
    ++handedOut_;
    return block;
}

void MFTStream::Release(const MFTBlock& block)
{
    {
        std::lock_guard lock(mutex_);
        // Release each block once, and leave its bytes alone afterwards: the reader may refill the
        // buffer immediately, and a slot listed twice would serve two blocks.
        free_.push_back(block.Slot);
    }
    changed_.notify_all();
}

} // namespace velmora
