#pragma once

#include <nettle/sha2.h>

#include <cstddef>
#include <span>
#include <string>

namespace velmora {

// The SHA-256 of bytes handed over piece by piece, as a restore writes them.
class Sha256Digest {
public:
    Sha256Digest() { sha256_init(&context_); }
    void Add(std::span<const std::byte> bytes);
    // The digest as 64 lower-case hex digits, as sha256sum prints it; ends the digest.
    std::string Hex();

private:
    sha256_ctx context_{};
};

} // namespace velmora
