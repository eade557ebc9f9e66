#pragma once

#include "scan/MFTLayout.h"
#include "scan/MFTPieceReader.h"
#include "volume/Volume.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace velmora {

// MFT bytes read per block: a whole number of records of any size NTFS uses.
inline constexpr std::size_t MFTBlockBytes = std::size_t{1} << 20;
// Where a block cannot be read whole, it is read again in pieces of this many clusters
// from the start of its extent, each as MFTPieceReader reads it: a bad stretch costs the
// records of its piece, not of its whole block.
inline constexpr std::int64_t MFTPieceClusters = 128;

// One block of the MFT as read: records from FirstRecord on, raw. What could not be read
// is zeros, and named in Unread (byte offsets within the block).
struct MFTBlock {
    std::size_t Index = 0;
    std::uint64_t FirstRecord = 0;
    std::span<const std::byte> Bytes;
    std::vector<UnreadBytes> Unread;
    std::size_t Slot = 0; // the buffer it lies in, handed back with Release
};

// Reads the first mft.MFTLoadSize bytes of the MFT on a thread of its own, block after
// block through the MFT's extents (or from mft.RecordSource when it is set), into a few buffers that the parsers hand back as they
// finish with them: the read and the parse overlap, and memory stays a few blocks however
// large the MFT. A failed read is read again around the failure (MFTPieceReader); the
// bytes still unread are noted in mft.Unreadable, which no one else may touch until the
// stream has ended.
class MFTStream {
public:
    MFTStream(const Volume& volume, MFTLayout& mft, std::size_t buffers);
    ~MFTStream(); // stops the reads and waits for the thread
    MFTStream(const MFTStream&) = delete;
    MFTStream& operator=(const MFTStream&) = delete;

    std::size_t BlockCount() const { return blockCount_; }
    // The next block read, in order; waits for it. Nothing once every block was handed out
    // or the stream was stopped. Any thread may ask.
    std::optional<MFTBlock> Next();
    // Gives a block's buffer back for the blocks still to read.
    void Release(const MFTBlock& block);
    // Ends the reads: Next gives nothing more. Safe from any thread.
    void Stop();
    // Waits for the reading thread; after it, mft.Unreadable is complete.
    void Finish();

private:
    void Run();
    void ReadBlock(std::size_t index, std::span<std::byte> into, std::vector<UnreadBytes>& unread);

    MFTLayout& mft_;
    const RecordSourceRead source_; // empty unless mft.RecordSource is set
    // Where the blocks are read from: the scanned volume through the MFT's extents, or
    // the MFT's own device from its byte 0.
    const Volume& volume_;
    const std::vector<DataRun>& extents_;
    const std::size_t recordSize_;
    const std::uint64_t loadBytes_;
    const std::size_t blockCount_;
    std::vector<std::unique_ptr<std::byte[]>> buffers_;
    MFTPieceReader reader_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::size_t> free_;  // buffers ready to be read into
    std::deque<MFTBlock> filled_;    // blocks read, not yet handed out
    std::size_t handedOut_ = 0;
    bool ended_ = false;             // the thread has read its last block
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace velmora
