#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace velmora {

// The extension records of the scanned MFT that are no longer in use, by the base record
// they name. A deleted file whose base record kept no name may still have one in them,
// and when the driver dropped its attribute list too, they are the only way to it.
class FreedExtensions {
public:
    FreedExtensions() = default;
    // (base reference, extension record) pairs, as the scan met them.
    explicit FreedExtensions(std::vector<std::pair<std::uint64_t, std::uint64_t>> byBase);

    // The freed extension records of the file whose base record is `base` with sequence
    // number `sequence` now, in record order: their base reference carries `sequence`,
    // or one less when the base record was freed since (NTFS raises it then).
    std::vector<std::uint64_t> Of(std::uint64_t base, std::uint16_t sequence) const;

private:
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byBase_; // (base reference, extension), sorted
};

} // namespace velmora
