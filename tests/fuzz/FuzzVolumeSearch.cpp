// The search for volumes over an arbitrary disk.
//
// Input: one byte of the most finds kept (1 to 256), four of the sector that fails (0:
// none), four of the sectors the disk is said to hold past the input (a hole, as in a
// sparse image),
// then the disk's bytes. Whatever they hold, the search ends, keeps no more finds than
// asked, places every find by a boot sector its decode accepts, and reads nothing past
// the disk's end.

#include "FuzzSupport.h"
#include "source/VolumeSearch.h"
#include "volume/BootSector.h"

using namespace velmora;

namespace {

// Reads through to the input, failing at one sector, and asserts no read leaves the disk.
class CheckedDevice final : public VolumeDevice {
public:
    CheckedDevice(std::shared_ptr<MemoryVolumeDevice> inner, std::uint64_t bytes, std::uint64_t failsAt)
        : inputBytes_(inner->Bytes().size()), inner_(std::move(inner)), bytes_(bytes), failsAt_(failsAt) {}

    bool Exists() const override { return true; }
    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        FUZZ_CHECK(offset <= bytes_ && buffer.size() <= bytes_ - offset);
        if (failsAt_ > 0 && offset <= failsAt_ && failsAt_ < offset + buffer.size()) {
            const auto good = static_cast<std::size_t>(failsAt_ - offset);
            std::fill(buffer.begin(), buffer.end(), std::byte{0});
            if (good > 0) inner_->ReadAt(offset, buffer.first(good)); // past the input: zeros
            return DeviceRead::FailsAfter(good);
        }
        const DeviceRead read = inner_->ReadAt(offset, buffer);
        // Past the input the said disk holds zeros.
        return read.Stop == DeviceReadStop::EndOfDevice ? DeviceRead::Whole(buffer.size()) : read;
    }
    // The tail past the input is a hole, as in a sparse image.
    std::uint64_t NextDataAt(std::uint64_t offset) const override
    {
        return offset < inputBytes_ ? offset : UINT64_MAX;
    }

private:
    std::uint64_t inputBytes_;
    std::shared_ptr<const VolumeDevice> inner_;
    std::uint64_t bytes_;
    std::uint64_t failsAt_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    VolumeSearchControl control;
    control.MaxFinds = std::size_t{in.Byte()} + 1;
    const std::uint64_t failingSector = in.Bytes(4);
    const std::uint64_t tailSectors = in.Bytes(4) % (1u << 24);
    auto inner = std::make_shared<MemoryVolumeDevice>(in.Rest());
    const std::uint64_t diskBytes = inner->Bytes().size() + tailSectors * 512;
    const CheckedDevice disk(inner, diskBytes, failingSector * 512);

    const ByteStretch all{0, diskBytes};
    std::uint64_t lastDone = 0;
    control.Progress = [&](std::uint64_t done, std::uint64_t total) {
        FUZZ_CHECK(done >= lastDone && done <= total);
        lastDone = done;
    };
    const VolumeSearchResult result = SearchVolumes(disk, diskBytes, std::span(&all, 1), control);
    FUZZ_CHECK(result.BytesSearched <= result.BytesToSearch);
    FUZZ_CHECK(result.Volumes.size() <= control.MaxFinds);
    if (result.End == VolumeSearchEnd::Searched) FUZZ_CHECK(result.BytesSearched == diskBytes);
    if (result.End == VolumeSearchEnd::ReadFailed) FUZZ_CHECK(result.StoppedAt == failingSector * 512);
    for (std::size_t i = 0; i < result.Volumes.size(); ++i) {
        const FoundVolume& volume = result.Volumes[i];
        if (i > 0) FUZZ_CHECK(result.Volumes[i - 1].StartByte <= volume.StartByte);
        const VolumeGeometry& g = volume.Geometry;
        FUZZ_CHECK(g.BytesPerSector >= MinBytesPerSector && g.BytesPerSector <= MaxBytesPerSector);
        FUZZ_CHECK(volume.SizeBytes == static_cast<std::uint64_t>(g.TotalSectors + 1) * static_cast<std::uint64_t>(g.BytesPerSector));
        // The copy it was found by lies at its start or in its last sector, inside the disk.
        const std::uint64_t backup = volume.StartByte + volume.SizeBytes - static_cast<std::uint64_t>(g.BytesPerSector);
        FUZZ_CHECK(volume.StartByte < diskBytes || backup < diskBytes);
    }
    return 0;
}
