#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// What a source is, told by its content (and, for a split raw image, by its pieces).
enum class SourceFormat {
    BlockDevice,
    RawImage,
    SplitRawImage, // name.001, name.002, ...
    E01,
    VHD,
    VHDX,
    VMDK,
    QCOW2,
    // Recognised but not readable here: the user is told how to convert them.
    Ex01,
    AFF,
    VDI,
    DMG,
    QCOW1,
};

// The format whose signature `head` (the first bytes, at least 512 when the file has
// them) or `tail` (the last 512 bytes) carries; RawImage when none does.
SourceFormat RecognizeImageFormat(std::span<const std::byte> head, std::span<const std::byte> tail);

// Is the format read through a container library rather than byte for byte?
bool IsContainerFormat(SourceFormat format);
bool IsReadableFormat(SourceFormat format);

// "E01", "VHDX", "raw image", ...
std::string_view FormatName(SourceFormat format);

// For a format that is not readable: the command that converts `path` into a raw image
// Velmora reads; empty when there is none.
std::string ConversionCommand(SourceFormat format, const std::string& path);

} // namespace velmora
