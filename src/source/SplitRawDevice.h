#pragma once

#include "platform/FileVolumeDevice.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// A raw image cut into pieces (disk.001, disk.002, ...) read as one. A read that lies in
// one piece goes to that piece's file device, so it is mapped as a whole image's would be.
class SplitRawDevice final : public VolumeDevice {
public:
    struct Piece {
        FileVolumeDevice Device;
        std::uint64_t Start = 0;
        std::uint64_t Bytes = 0;
    };

    explicit SplitRawDevice(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

    bool Exists() const override;
    DeviceRead ReadAt(std::uint64_t byteOffset, std::span<std::byte> buffer) const override;

    std::uint64_t TotalBytes() const { return pieces_.empty() ? 0 : pieces_.back().Start + pieces_.back().Bytes; }
    std::size_t PieceCount() const { return pieces_.size(); }

private:
    std::vector<Piece> pieces_;
};

// The pieces of a split raw image whose first piece is `firstPiece` (a name ending in
// .001; the numbers run on without gaps). Nothing when the name does not end in .001 or
// no .002 lies beside it.
std::optional<std::vector<SplitRawDevice::Piece>> FindSplitPieces(const std::string& firstPiece);

} // namespace velmora
