#pragma once

#include "text/TextFileReader.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

// The bytes of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    return ReadWholeTextFile(path.string()).value_or(std::string());
}

// The same, as bytes: a disk image to patch in memory.
inline std::vector<std::byte> ReadWholeFileBytes(const std::filesystem::path& path)
{
    const std::string text = ReadWholeFile(path);
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

} // namespace velmora::test
