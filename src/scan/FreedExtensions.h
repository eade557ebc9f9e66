#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmora {

// The extension records of the loaded MFT that are no longer in use, by the base record
// they name. A deleted file whose base record kept no name may still have one in them,
// and when the driver dropped its attribute list too, they are the only way to it. The
// MFT is looked through once, on the first question: most scans never ask.
class FreedExtensions {
public:
    // `mft`: the loaded records, raw, of `recordSize` bytes each.
    FreedExtensions(std::span<const std::byte> mft, std::size_t recordSize) : mft_(mft), recordSize_(recordSize) {}

    // The freed extension records of the file whose base record is `base` with sequence
    // number `sequence` now, in record order: their base reference carries `sequence`,
    // or one less when the base record was freed since (NTFS raises it then).
    std::vector<std::uint64_t> Of(std::uint64_t base, std::uint16_t sequence);

private:
    void Gather();

    std::span<const std::byte> mft_;
    std::size_t recordSize_;
    bool gathered_ = false;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byBase_; // (base reference, extension), sorted
};

} // namespace velmora
