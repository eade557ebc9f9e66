#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::test {

// The bytes of a file, read in one piece; empty when it cannot be opened.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (std::error_code error; in) bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(path, error)));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The same, as bytes: a disk image to patch in memory.
inline std::vector<std::byte> ReadWholeFileBytes(const std::filesystem::path& path)
{
    const std::string text = ReadWholeFile(path);
    const auto* first = reinterpret_cast<const std::byte*>(text.data());
    return {first, first + text.size()};
}

} // namespace velmora::test
