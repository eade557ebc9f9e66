/*
 * Turns a stream's layout into bytes on a file descriptor. WriteStream makes one Writer for one
 * call, and Run picks the path: resident bytes straight to Emit, runs through WritePlain,
 * compression units through WriteCompressed. The last two take clusters from a RunCursor in file
 * order, fill the shared buffer through ReadClusters and pass the result to Emit or EmitZeros.
 * Those two keep the file position, the hash, the first bytes and result_.Bytes in step, so output
 * must go through them in stream order.
 */
#include "recovery/StreamWriter.h"

#include "recovery/Lznt1.h"
#include "recovery/OutputFolder.h"
#include "recovery/RunCursor.h"
#include "recovery/Sha256Digest.h"
#include "volume/ReadAround.h"
#include "volume/SectorReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace velmora {

namespace {

std::span<const std::byte> ZeroBlock()
{
    static const std::array<std::byte, 65536> zeros{};
    return zeros;
}

ZeroReason ReasonFor(SectorReadProblem problem)
{
    switch (problem) {
    case SectorReadProblem::PastDeviceEnd: return ZeroReason::PastDeviceEnd;
    case SectorReadProblem::BeyondVolume: return ZeroReason::PastVolume;
    default: return ZeroReason::UnreadableSectors;
    }
}

class Writer {
public:
    Writer(const StreamLayout& layout, const Volume& volume, int out, RestoreHost& host,
           const std::function<bool()>& active, ByteBuffer& buffer, bool hash)
        : layout_(layout), volume_(volume), out_(out), host_(host), active_(active), buffer_(buffer)
    {
        if (hash) sha_.emplace();
        const VolumeGeometry& geometry = volume.Geometry;
        // Negative geometry values become 0, and Run then skips the cluster paths, so nothing
        // below divides by a zero sector or cluster size.
        sectorBytes_ = std::max(geometry.BytesPerSector, 0);
        clusterBytes_ = static_cast<std::int64_t>(sectorBytes_) * std::max(geometry.SectorsPerCluster, 0);
        // One sector beyond the counted ones is let in: 999 sectors of 512 bytes give 512000.
        volumeBytes_ = geometry.TotalSectors < 0 ? 0 : (std::int64_t{geometry.TotalSectors} + 1) * sectorBytes_;
    }

    StreamWritten Run();

private:
    bool Emit(std::span<const std::byte> bytes);
    bool EmitZeros(std::int64_t length);
    void KeepFirst(std::span<const std::byte> bytes);
    void NoteZeros(std::int64_t offset, std::int64_t length, ZeroReason why);
    bool Continue();
    // Reads whole sectors of clusters from `lcn` into `into`, around the sectors that
    // fail unless `retry` is false. Of the file's `noteLength` bytes from `fileOffset`,
    // those not read are zeros and noted. Returns the reason for the first bytes it missed,
    // nothing when every byte was read.
    std::optional<ZeroReason> ReadClusters(std::int64_t lcn, std::span<std::byte> into, std::int64_t fileOffset,
                                           std::int64_t noteLength, bool retry = true);
    void ClearPastValid(std::span<std::byte> bytes, std::int64_t fileOffset) const;
    bool WritePlain(std::int64_t total);
    bool WriteCompressed(std::int64_t total);
    // Reads the compression unit at `offset` (`length` bytes of the file) into `unit`,
    // through `packed` when it is compressed; false, with the zeros noted, when it holds
    // no data to write.
    bool ReadUnit(const std::vector<Segment>& segments, std::int64_t offset, std::int64_t length, std::span<std::byte> unit,
                  std::span<std::byte> packed);
    void ReadStoredUnit(const std::vector<Segment>& segments, std::int64_t offset, std::int64_t length,
                        std::span<std::byte> unit);
    bool ReadPackedUnit(const std::vector<Segment>& segments, std::int64_t offset, std::int64_t length,
                        std::span<std::byte> unit, std::span<std::byte> packed);

    const StreamLayout& layout_;
    const Volume& volume_;
    int out_;
    RestoreHost& host_;
    const std::function<bool()>& active_;
    ByteBuffer& buffer_;
    std::optional<Sha256Digest> sha_;
    std::int32_t sectorBytes_ = 0;
    std::int64_t clusterBytes_ = 0;
    std::int64_t volumeBytes_ = 0;
    // Set once a hole has been skipped by a seek; the file may then end before the position until
    // Run sets its length.
    bool seekedPastEnd_ = false;
    ReadRetry retry_;
    StreamWritten result_;
};

bool Writer::Emit(std::span<const std::byte> bytes)
{
    if (const int error = WriteAll(out_, bytes)) {
        result_.WriteError = error;
        return false;
    }
    if (sha_) sha_->Add(bytes);
    KeepFirst(bytes);
    result_.Bytes += static_cast<std::int64_t>(bytes.size());
    host_.BytesWritten(static_cast<std::int64_t>(bytes.size()));
    return true;
}

bool Writer::EmitZeros(std::int64_t length)
{
    // Zeros become a hole of the output: a seek instead of writes, so a sparse file or a
    // damaged size costs no disk. The file gets its full length at the end.
    if (sha_) {
        // A hole reads back as zeros, so the digest must take them in although none are written. A
        // hole of 150000 bytes is hashed as 65536, 65536 and 18928.
        const auto zeros = ZeroBlock();
        for (std::int64_t done = 0; done < length;) {
            if (done > 0 && !Continue()) return false;
            const auto piece = std::min<std::int64_t>(length - done, static_cast<std::int64_t>(zeros.size()));
            sha_->Add(zeros.first(static_cast<std::size_t>(piece)));
            done += piece;
        }
    }
    // The output must be seekable, and the skipped range reads as zeros only if the file holds no
    // older data there.
    if (length > 0 && ::lseek(out_, length, SEEK_CUR) < 0) {
        result_.WriteError = errno;
        return false;
    }
    // KeptFirstBytes must not exceed the zero block's 65536 bytes, as first() may not ask for more
    // than the span holds.
    KeepFirst(ZeroBlock().first(static_cast<std::size_t>(std::clamp<std::int64_t>(length, 0, KeptFirstBytes))));
    result_.Bytes += length;
    host_.BytesWritten(length);
    seekedPastEnd_ = true;
    return true;
}

void Writer::KeepFirst(std::span<const std::byte> bytes)
{
    auto& kept = result_.FirstBytes;
    if (kept.size() >= KeptFirstBytes) return;
    const std::size_t take = std::min(bytes.size(), KeptFirstBytes - kept.size());
    kept.insert(kept.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
}

void Writer::NoteZeros(std::int64_t offset, std::int64_t length, ZeroReason why)
{
    if (length <= 0) return;
    auto& zeros = result_.Zeros;
    // Only the last entry is compared, so merging relies on neighbours being noted in file order:
    // 4096 bytes at 0, then 4096 at 4096, become one entry of 8192.
    if (!zeros.empty() && zeros.back().Why == why && zeros.back().Offset + zeros.back().Length == offset)
        zeros.back().Length += length;
    else
        zeros.push_back({offset, length, why});
}

bool Writer::Continue()
{
    // Events are pumped before the question, so that a Stop waiting in the queue can already show
    // in active_.
    host_.PumpEvents();
    if (active_()) return true;
    result_.Stopped = true;
    return false;
}

std::optional<ZeroReason> Writer::ReadClusters(std::int64_t lcn, std::span<std::byte> into, std::int64_t fileOffset,
                                               std::int64_t noteLength, bool retry)
{
    const auto bytes = static_cast<std::int64_t>(into.size());
    std::int64_t start = 0;
    // Comparing with volumeBytes_ - start avoids a sum that could overflow. In 512000 bytes with
    // 4096-byte clusters, cluster 124 starts at 507904 and just fits; cluster 125 does not.
    const bool inside = !__builtin_mul_overflow(lcn, clusterBytes_, &start) && start <= volumeBytes_ &&
                        bytes <= volumeBytes_ - start;
    if (!inside) {
        std::fill(into.begin(), into.end(), std::byte{0});
        NoteZeros(fileOffset, noteLength, ZeroReason::PastVolume);
        return ZeroReason::PastVolume;
    }
    const auto sector = static_cast<std::uint64_t>(start / sectorBytes_);
    ReadRetry once{MaxFailedSectorsInARow};
    const auto missed = ReadSectorsAround(volume_, sector, into, retry ? retry_ : once, [this] { return Continue(); });
    if (missed.empty()) return std::nullopt;
    // Bytes at or past the valid length are zeros whatever the clusters hold: none is lost.
    const std::int64_t lost = std::min(noteLength, std::max<std::int64_t>(layout_.ValidSize - fileOffset, 0));
    // Miss offsets count from the start of `into`. With ValidSize 10000, fileOffset 8192 and
    // noteLength 4096, 1808 bytes can be lost: a miss of 512 at 1536 is noted as 272 bytes at
    // 9728, and one at 2048 gives a negative length, which NoteZeros drops.
    for (const MissedBytes& miss : missed) {
        const auto from = static_cast<std::int64_t>(miss.Offset);
        const std::int64_t to = std::min(from + static_cast<std::int64_t>(miss.Length), lost);
        NoteZeros(fileOffset + from, to - from, ReasonFor(miss.Why));
    }
    // Reported even if nothing was noted, because ReadPackedUnit passes a noteLength of 0 and
    // depends on this answer alone.
    return ReasonFor(missed.front().Why);
}

void Writer::ClearPastValid(std::span<std::byte> bytes, std::int64_t fileOffset) const
{
    // With ValidSize 10000, 4096 bytes at offset 8192 keep 1808 and have 2288 cleared; the
    // clusters may hold leftovers of older data there.
    const std::int64_t keep = std::clamp<std::int64_t>(layout_.ValidSize - fileOffset, 0, static_cast<std::int64_t>(bytes.size()));
    std::fill(bytes.begin() + keep, bytes.end(), std::byte{0});
}

bool Writer::WritePlain(std::int64_t total)
{
    // Clusters of 4096 bytes give 256 per piece; a cluster larger than the piece size still gives
    // 1, so the loop moves on.
    const std::int64_t pieceClusters = std::max<std::int64_t>(1, static_cast<std::int64_t>(RestorePieceBytes) / clusterBytes_);
    RunCursor cursor(layout_.Runs);
    std::int64_t offset = 0;
    while (offset < total) {
        if (!Continue()) return false;
        const auto segments = cursor.Take(pieceClusters);
        if (segments.empty()) break;
        for (const Segment& segment : segments) {
            if (offset >= total) break;
            const std::int64_t length = std::min(segment.Count * clusterBytes_, total - offset);
            // A hole belongs to the stream, so its zeros are written without a note.
            if (segment.LCN == DataRun::Hole) {
                if (!EmitZeros(length)) return false;
            } else {
                // Whole sectors are read, so the last piece is rounded up: 10000 bytes become
                // 10240 with 512-byte sectors, and the first 10000 are written.
                const std::int64_t readBytes = (length + sectorBytes_ - 1) / sectorBytes_ * sectorBytes_;
                if (buffer_.size() < static_cast<std::size_t>(readBytes)) buffer_.resize(static_cast<std::size_t>(readBytes));
                const std::span<std::byte> bytes(buffer_.data(), static_cast<std::size_t>(readBytes));
                ReadClusters(segment.LCN, bytes, offset, length);
                ClearPastValid(bytes.first(static_cast<std::size_t>(length)), offset);
                if (!Emit(bytes.first(static_cast<std::size_t>(length)))) return false;
            }
            offset += length;
        }
    }
    if (offset < total) {
        NoteZeros(offset, total - offset, ZeroReason::MissingRuns);
        if (!EmitZeros(total - offset)) return false;
    }
    return true;
}

bool Writer::WriteCompressed(std::int64_t total)
{
    const std::int64_t unitClusters = layout_.CompressionUnitClusters;
    if (unitClusters <= 0) {
        NoteZeros(0, total, ZeroReason::BadCompressionUnit);
        return EmitZeros(total);
    }
    const std::int64_t unitBytes = unitClusters * clusterBytes_;
    // The first half receives the unit's final bytes, the second the packed ones: 131072 bytes for
    // units of 16 clusters of 4096. A resize after the spans are made would leave them dangling.
    if (buffer_.size() < static_cast<std::size_t>(2 * unitBytes)) buffer_.resize(static_cast<std::size_t>(2 * unitBytes));
    const std::span<std::byte> unit(buffer_.data(), static_cast<std::size_t>(unitBytes));
    const std::span<std::byte> packed(buffer_.data() + unitBytes, static_cast<std::size_t>(unitBytes));
    RunCursor cursor(layout_.Runs);
    for (std::int64_t offset = 0; offset < total; offset += unitBytes) {
        if (!Continue()) return false;
        const std::int64_t length = std::min(unitBytes, total - offset);
        // Take runs once per unit, even for one that yields nothing, which keeps cursor and offset
        // aligned. False means a hole or lost data; ReadUnit has noted the latter.
        if (!ReadUnit(cursor.Take(unitClusters), offset, length, unit, packed)) {
            if (!EmitZeros(length)) return false;
            continue;
        }
        ClearPastValid(unit.first(static_cast<std::size_t>(length)), offset);
        if (!Emit(unit.first(static_cast<std::size_t>(length)))) return false;
    }
    return true;
}

bool Writer::ReadUnit(const std::vector<Segment>& segments, std::int64_t offset, std::int64_t length,
                      std::span<std::byte> unit, std::span<std::byte> packed)
{
    const std::int64_t unitClusters = layout_.CompressionUnitClusters;
    // The split between stored clusters and holes tells the unit's form. With 16 clusters: 16
    // stored are plain data, 5 stored and 11 holes are packed data, and 16 holes are zeros that
    // need no note.
    std::int64_t covered = 0, stored = 0;
    for (const Segment& segment : segments) {
        covered += segment.Count;
        if (segment.LCN != DataRun::Hole) stored += segment.Count;
    }
    // Runs that end early matter only if they miss bytes of the file: 3 clusters of 4096 bytes
    // still cover a last unit of 10000.
    if (covered < unitClusters && covered * clusterBytes_ < length) {
        NoteZeros(offset, length, ZeroReason::MissingRuns);
        return false;
    }
    if (stored == unitClusters) {
        // a unit NTFS could not shrink is stored as it is
        ReadStoredUnit(segments, offset, length, unit);
        return true;
    }
    return stored > 0 && ReadPackedUnit(segments, offset, length, unit, packed);
}

void Writer::ReadStoredUnit(const std::vector<Segment>& segments, std::int64_t offset, std::int64_t length,
                            std::span<std::byte> unit)
{
    std::int64_t at = 0;
    for (const Segment& segment : segments) {
        const auto bytes = unit.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(segment.Count * clusterBytes_));
        // The whole unit is read, but only bytes of the file are noted. For a last unit of 10000
        // bytes in segments of 2 and 14 clusters of 4096, noteLength is 8192 and then 1808.
        ReadClusters(segment.LCN, bytes, offset + at, std::min(bytes.size(), static_cast<std::size_t>(std::max<std::int64_t>(length - at, 0))));
        at += segment.Count * clusterBytes_;
    }
}

bool Writer::ReadPackedUnit(const std::vector<Segment>& segments, std::int64_t offset, std::int64_t length,
                            std::span<std::byte> unit, std::span<std::byte> packed)
{
    std::int64_t at = 0;
    // One sector missing spoils the unit's decompression, so no sector is retried.
    std::optional<ZeroReason> missed;
    for (const Segment& segment : segments) {
        // Holes are left out, so the packed bytes of scattered segments lie end to end for the
        // decompressor.
        if (segment.LCN == DataRun::Hole) continue;
        const auto bytes = packed.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(segment.Count * clusterBytes_));
        // A noteLength of 0 keeps ReadClusters from noting single sectors; the unit is noted as a
        // whole below.
        const auto why = ReadClusters(segment.LCN, bytes, offset, 0, false);
        if (!missed) missed = why;
        at += segment.Count * clusterBytes_;
    }
    if (missed) {
        NoteZeros(offset, length, *missed);
        return false;
    }
    if (!DecompressLznt1Unit(packed.first(static_cast<std::size_t>(at)), unit)) {
        NoteZeros(offset, length, ZeroReason::BadCompressionUnit);
        return false;
    }
    return true;
}

StreamWritten Writer::Run()
{
    if (layout_.Resident) {
        Emit(layout_.ResidentBytes);
    } else if (clusterBytes_ > 0 && sectorBytes_ > 0) {
        std::int64_t total = layout_.Size;
        if (total > volumeBytes_) {
            // This note is made first, so it precedes the others in Zeros although its offset is
            // the highest.
            NoteZeros(volumeBytes_, total - volumeBytes_, ZeroReason::LargerThanVolume);
            total = volumeBytes_;
        }
        const bool done = layout_.CompressionUnitClusters != 0 ? WriteCompressed(total) : WritePlain(total);
        // A seek alone does not lengthen a file: 4096 bytes of data and a final hole of 8192 leave
        // it at 4096 until it is set to 12288.
        if (done && seekedPastEnd_ && ::ftruncate(out_, result_.Bytes) != 0) result_.WriteError = errno;
    }
    if (sha_) result_.Sha256 = sha_->Hex();
    return result_;
}

} // namespace

StreamWritten WriteStream(const StreamLayout& layout, const Volume& volume, int out, RestoreHost& host,
                          const std::function<bool()>& active, ByteBuffer& buffer, bool hash)
{
    return Writer(layout, volume, out, host, active, buffer, hash).Run();
}

} // namespace velmora
