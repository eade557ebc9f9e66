/*
 * Checks LZNT1 decoding by compressing generated bytes with test::Lznt1Compress and handing the
 * stream to DecompressLznt1Unit with an output of one 64 KiB unit. A good stream must give the
 * data back with zeros after it; a damaged one must return false and leave zeros throughout. Text
 * supplies input that compresses, Noise input that does not.
 */
#include "Lznt1Encoder.h"
#include "recovery/Lznt1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

constexpr std::size_t UnitBytes = 65536;

// Calls byteAt once per index in rising order, which Noise needs because its state moves on with
// each call.
std::vector<std::byte> Bytes(std::size_t size, const std::function<std::uint8_t(std::size_t)>& byteAt)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::byte>(byteAt(i));
    return bytes;
}

std::vector<std::byte> Text(std::size_t size)
{
    const std::string line = "the quick brown fox jumps over the lazy dog, line ";
    // The shift by 0, 1 or 2 changes every 997 bytes, so the 50-character line does not repeat
    // unchanged: at i = 997 the 'n' at position 47 comes out as 'o'.
    return Bytes(size, [&](std::size_t i) { return static_cast<std::uint8_t>(line[i % line.size()] + (i / 997) % 3); });
}

std::vector<std::byte> Noise(std::size_t size)
{
    // The start value must not be zero, since shifts and xors would keep it there; being fixed, it
    // gives the same bytes on each run.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    return Bytes(size, [&](std::size_t) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<std::uint8_t>(state);
    });
}

struct RoundTrip {
    const char* name;
    std::vector<std::byte> data; // the unit's bytes up to where the file's data ends
};

TEST(Lznt1, CompressedUnitsComeBackAsTheyWereWithZerosPastTheirData)
{
    const std::vector<RoundTrip> cases = {
        {"compressible text, a whole unit", Text(UnitBytes)},
        {"noise, stored in raw chunks", Noise(UnitBytes)},
        {"a file's last unit, ending inside a chunk", Text(10000)},
        {"one byte", Text(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto stream = test::Lznt1Compress(c.data);
        // The 0x5A fill proves that the zeros past the data come from the decoder: in the
        // 10000-byte case the remaining 55536 bytes must have changed.
        std::vector<std::byte> output(UnitBytes, std::byte{0x5A});
        ASSERT_TRUE(DecompressLznt1Unit(stream, output));
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), output.begin()));
        EXPECT_TRUE(std::all_of(output.begin() + static_cast<std::ptrdiff_t>(c.data.size()), output.end(),
                                [](std::byte b) { return b == std::byte{0}; }));
    }
}

TEST(Lznt1, TheStreamEndsAtAZeroHeaderWhateverFollowsIt)
{
    const auto data = Text(5000);
    auto stream = test::Lznt1Compress(data);
    // Two zero bytes make the 16-bit header that ends the stream; the noise after it must not be
    // decoded as another chunk.
    stream.push_back(std::byte{0});
    stream.push_back(std::byte{0});
    const auto slack = Noise(3000); // the rest of the last cluster holds old bytes
    stream.insert(stream.end(), slack.begin(), slack.end());
    std::vector<std::byte> output(UnitBytes);
    ASSERT_TRUE(DecompressLznt1Unit(stream, output));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), output.begin()));
    EXPECT_EQ(output[data.size()], std::byte{0});
}

TEST(Lznt1, ADamagedUnitIsAllZeros)
{
    const auto good = test::Lznt1Compress(Text(UnitBytes));
    struct Damage {
        const char* name;
        std::function<void(std::vector<std::byte>&)> apply;
    };
    // The last case starts with the little-endian header 0x3FFF, whose low 12 bits plus one
    // announce 4096 bytes, while two follow.
    const std::vector<Damage> damages = {
        {"a back-reference before the chunk's start",
         [](std::vector<std::byte>& s) {
             // a compressed chunk whose first token is a reference
             s = {std::byte{0x03}, std::byte{0xB0}, std::byte{0x01}, std::byte{0xFF}, std::byte{0xFF}};
         }},
        {"cut inside a chunk", [](std::vector<std::byte>& s) { s.resize(s.size() / 2 + 1); }},
        {"a chunk header that claims more bytes than follow",
         [](std::vector<std::byte>& s) { s = {std::byte{0xFF}, std::byte{0x3F}, std::byte{'a'}, std::byte{'b'}}; }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        auto stream = good;
        damage.apply(stream);
        std::vector<std::byte> output(UnitBytes, std::byte{0x5A});
        EXPECT_FALSE(DecompressLznt1Unit(stream, output));
        EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](std::byte b) { return b == std::byte{0}; }));
    }
}

} // namespace
} // namespace velmora
