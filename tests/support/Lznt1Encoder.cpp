/*
 * Packs a byte span into a chunked LZNT1 stream. The input is cut into 4096-byte chunks and each
 * is packed on its own, with a fresh match table, so no back-reference reaches into an earlier
 * chunk. The packed form is kept only if it is strictly smaller than the chunk; otherwise the
 * chunk's own bytes are stored. A two-byte header in front of each chunk tells its form and its
 * length.
 */
#include "Lznt1Encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora::test {

namespace {

constexpr std::size_t ChunkBytes = 4096;
constexpr std::uint16_t CompressedChunk = 0xB000;
constexpr std::uint16_t RawChunk = 0x3000;

void PutU16(std::vector<std::byte>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::byte>(value & 0xFF);
    out[at + 1] = static_cast<std::byte>(value >> 8);
}

// The number of length bits a back-reference has at `position` in its chunk: the offset
// takes as many bits as it needs to reach the chunk's start, the length the rest.
unsigned LengthBits(std::size_t position)
{
    // The position must be at least 1, or position - 1 wraps around. Positions 1 to 16 leave 12
    // length bits, position 17 leaves 11, and from 2049 on 4 remain.
    unsigned bits = 12;
    for (std::size_t i = position - 1; i >= 0x10; i >>= 1) --bits;
    return bits;
}

// Works in groups of up to eight tokens behind a flag byte, where a set bit marks a
// back-reference. 4096 zero bytes pack into five: flag byte 4, two literals, then the token 0x0FFB
// for offset 1 and length 4094.
std::vector<std::byte> CompressChunk(std::span<const std::byte> chunk)
{
    std::vector<std::byte> out;
    std::array<std::int32_t, 4096> lastAt;
    lastAt.fill(-1);
    auto hash = [&](std::size_t i) {
        return (std::to_integer<unsigned>(chunk[i]) * 33 * 33 + std::to_integer<unsigned>(chunk[i + 1]) * 33 +
                std::to_integer<unsigned>(chunk[i + 2])) & 4095;
    };
    std::size_t position = 0;
    while (position < chunk.size()) {
        const std::size_t flagAt = out.size();
        out.push_back(std::byte{0});
        unsigned flags = 0;
        for (unsigned token = 0; token < 8 && position < chunk.size(); ++token) {
            std::size_t length = 0, offset = 0;
            if (position > 0 && position + 3 <= chunk.size()) {
                const auto h = hash(position);
                // Different triples can share a slot, so this is only a guess until the bytes are
                // compared.
                const std::int32_t candidate = lastAt[h];
                const unsigned bits = LengthBits(position);
                if (candidate >= 0) {
                    // The length is stored less 3, hence the + 3; the second bound keeps the
                    // comparison inside the chunk. A match may run past `position` into itself,
                    // which is how runs are packed.
                    const std::size_t maxLength = std::min<std::size_t>((1u << bits) - 1 + 3, chunk.size() - position);
                    std::size_t n = 0;
                    while (n < maxLength && chunk[static_cast<std::size_t>(candidate) + n] == chunk[position + n]) ++n;
                    if (n >= 3) {
                        length = n;
                        offset = position - static_cast<std::size_t>(candidate);
                    }
                }
                lastAt[h] = static_cast<std::int32_t>(position);
                if (length > 0) {
                    flags |= 1u << token;
                    const auto value = static_cast<std::uint16_t>(((offset - 1) << bits) | (length - 3));
                    out.push_back(static_cast<std::byte>(value & 0xFF));
                    out.push_back(static_cast<std::byte>(value >> 8));
                    // Positions inside the match are entered too, so later matches can start
                    // there.
                    for (std::size_t i = 1; i < length && position + i + 3 <= chunk.size(); ++i)
                        lastAt[hash(position + i)] = static_cast<std::int32_t>(position + i);
                    position += length;
                    continue;
                }
            }
            out.push_back(chunk[position++]);
        }
        out[flagAt] = static_cast<std::byte>(flags);
    }
    return out;
}

} // namespace

std::vector<std::byte> Lznt1Compress(std::span<const std::byte> data)
{
    std::vector<std::byte> stream;
    for (std::size_t start = 0; start < data.size(); start += ChunkBytes) {
        const auto chunk = data.subspan(start, std::min(ChunkBytes, data.size() - start));
        const auto packed = CompressChunk(chunk);
        const std::size_t headerAt = stream.size();
        stream.resize(headerAt + 2);
        if (packed.size() < chunk.size()) {
            // The low 12 bits hold the chunk's size with its header, less 3: five packed bytes
            // give 0xB004, a full raw chunk 0x3FFF.
            PutU16(stream, headerAt, static_cast<std::uint16_t>(CompressedChunk | (packed.size() + 2 - 3)));
            stream.insert(stream.end(), packed.begin(), packed.end());
        } else {
            PutU16(stream, headerAt, static_cast<std::uint16_t>(RawChunk | (chunk.size() + 2 - 3)));
            stream.insert(stream.end(), chunk.begin(), chunk.end());
        }
    }
    return stream;
}

} // namespace velmora::test
