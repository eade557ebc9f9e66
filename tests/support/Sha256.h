#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace velmora::test {

// The SHA-256 of `bytes` as 64 lower-case hex digits, as sha256sum and the fixture
// manifests print it.
std::string Sha256Hex(std::span<const std::byte> bytes);
std::string Sha256Hex(const std::string& bytes);

// Of a whole file; empty when it cannot be read.
std::string Sha256OfFile(const std::string& path);

} // namespace velmora::test
