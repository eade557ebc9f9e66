#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// The one way on-disk fields are decoded: explicit little-endian loads after a bounds
// check against the buffer they lie in. Packed structs are never cast over disk bytes.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }

    bool Has(std::size_t offset, std::size_t width) const
    {
        return offset <= bytes_.size() && width <= bytes_.size() - offset;
    }

    // Unsigned value of `width` bytes (1 to 8) at `offset`, or nothing when it does not fit.
    std::optional<std::uint64_t> Unsigned(std::size_t offset, std::size_t width) const
    {
        if (width == 0 || width > 8 || !Has(offset, width)) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = width; i-- > 0;)
            value = (value << 8) | std::to_integer<std::uint8_t>(bytes_[offset + i]);
        return value;
    }

    // Two's-complement value of `width` bytes (1 to 8), sign-extended to 64 bits.
    std::optional<std::int64_t> Signed(std::size_t offset, std::size_t width) const
    {
        auto raw = Unsigned(offset, width);
        if (!raw) return std::nullopt;
        if (width < 8 && (*raw >> (8 * width - 1)) & 1u) *raw |= ~std::uint64_t{0} << (8 * width);
        return static_cast<std::int64_t>(*raw);
    }

    std::optional<std::uint8_t> U8(std::size_t offset) const { return Narrow<std::uint8_t>(offset, 1); }
    std::optional<std::uint16_t> U16(std::size_t offset) const { return Narrow<std::uint16_t>(offset, 2); }
    std::optional<std::uint32_t> U32(std::size_t offset) const { return Narrow<std::uint32_t>(offset, 4); }
    std::optional<std::uint64_t> U64(std::size_t offset) const { return Unsigned(offset, 8); }

private:
    template <typename T>
    std::optional<T> Narrow(std::size_t offset, std::size_t width) const
    {
        auto value = Unsigned(offset, width);
        if (!value) return std::nullopt;
        return static_cast<T>(*value);
    }

    std::span<const std::byte> bytes_;
};

} // namespace velmora
