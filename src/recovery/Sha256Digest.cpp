/*
 * Feeds pieces of data into one running Nettle SHA-256 context and renders the digest as hex text.
 */
#include "recovery/Sha256Digest.h"

#include <array>
#include <cstdint>

namespace velmora {

void Sha256Digest::Add(std::span<const std::byte> bytes)
{
    sha256_update(&context_, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string Sha256Digest::Hex()
{
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    // Nettle also resets the context here, so a later Add would begin a new digest.
    sha256_digest(&context_, digest.size(), digest.data());
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0x0f];
    }
    return hex;
}

} // namespace velmora
