/*
 * Wraps libfwnt's LZNT1 decoder so that the whole output is defined on success and on failure
 * alike.
 */
#include "recovery/Lznt1.h"

#include <libfwnt.h>

#include <algorithm>
#include <cstdint>

namespace velmora {

bool DecompressLznt1Unit(std::span<const std::byte> compressed, std::span<std::byte> output)
{
    // Goes in as the room in the output and comes back as the number of bytes decoded.
    std::size_t produced = output.size();
    libfwnt_error_t* error = nullptr;
    const int result = libfwnt_lznt1_decompress(reinterpret_cast<const std::uint8_t*>(compressed.data()),
                                                compressed.size(), reinterpret_cast<std::uint8_t*>(output.data()),
                                                &produced, &error);
    if (error) libfwnt_error_free(&error);
    if (result != 1 || produced > output.size()) {
        std::fill(output.begin(), output.end(), std::byte{0});
        return false;
    }
    // With a 65536-byte unit whose stream gives 5000 bytes, the last 60536 are cleared here.
    std::fill(output.begin() + static_cast<std::ptrdiff_t>(produced), output.end(), std::byte{0});
    return true;
}

} // namespace velmora
