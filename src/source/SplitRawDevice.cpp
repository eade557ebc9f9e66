/*
 * Finds the numbered pieces of a split raw image and reads them as one run of bytes.
 * FindSplitPieces measures the files once and gives each its start, the sum of the sizes before
 * it; ReadAt relies on those starts being in order and without gaps.
 */
#include "source/SplitRawDevice.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace velmora {

namespace {

constexpr std::string_view FirstPieceSuffix = ".001";
// Three digits make at most 999 pieces.
constexpr int MaxPieces = 999;

// Anything but a regular file counts as missing and so ends the run of pieces.
std::optional<std::uint64_t> FileBytes(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

} // namespace

bool SplitRawDevice::Exists() const
{
    return !pieces_.empty() && pieces_.front().Device.Exists();
}

// With pieces of 100 and 50 bytes, reading 30 at 90 takes 10 from the first and 20 from the
// second. Reading 30 at 140 gets 10, zeros for the rest, and EndOfDevice.
DeviceRead SplitRawDevice::ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const
{
    std::size_t done = 0;
    DeviceRead read = DeviceRead::Whole(0);
    for (const Piece& piece : pieces_) {
        if (done == buffer.size()) break;
        const std::uint64_t at = byteOffset + done;
        if (at >= piece.Start + piece.Bytes) continue;
        if (at < piece.Start) break;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size() - done, piece.Start + piece.Bytes - at));
        const DeviceRead pieceRead = piece.Device.ReadAt(at - piece.Start, buffer.subspan(done, count));
        done += pieceRead.Bytes;
        // A piece shorter now than when it was measured ends the image as a failure does:
        // the pieces after it no longer follow on.
        if (!pieceRead) {
            read.Stop = DeviceReadStop::Failed;
            break;
        }
    }
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(done), buffer.end(), std::byte{0});
    read.Bytes = done;
    if (read && done < buffer.size()) read.Stop = DeviceReadStop::EndOfDevice;
    return read;
}

std::optional<std::vector<SplitRawDevice::Piece>> FindSplitPieces(const std::string& firstPiece)
{
    // The length test also refuses a file named just ".001", which has no stem.
    if (firstPiece.size() <= FirstPieceSuffix.size() || !firstPiece.ends_with(FirstPieceSuffix)) return std::nullopt;
    const std::string stem = firstPiece.substr(0, firstPiece.size() - FirstPieceSuffix.size());
    std::vector<SplitRawDevice::Piece> pieces;
    std::uint64_t start = 0;
    for (int number = 1; number <= MaxPieces; ++number) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, ".%03d", number);
        const std::string path = stem + suffix;
        const auto bytes = FileBytes(path);
        // The first gap ends the image: .001, .002 and .004 give two pieces.
        if (!bytes) break;
        pieces.push_back({FileVolumeDevice(path), start, *bytes});
        start += *bytes;
    }
    if (pieces.size() < 2) return std::nullopt;
    return pieces;
}

} // namespace velmora
