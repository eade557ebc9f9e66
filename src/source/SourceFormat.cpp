/*
 * Tells an image's format from fixed signatures in its first and last bytes, and answers what can
 * be done with that format. RecognizeImageFormat makes the decision from the two buffers alone,
 * without touching the file. The other functions map the resulting SourceFormat to whether it is
 * readable, its name and a conversion command. A new format has to be added to those switches as
 * well, or their defaults treat it as unreadable and without a command.
 */
#include "source/SourceFormat.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

bool HasSignature(std::span<const std::byte> bytes, std::size_t offset, std::string_view signature)
{
    // Checking the offset first keeps the subtraction from wrapping. For the VDI magic in a
    // 512-byte head, 4 bytes must fit in the 448 left after offset 64. An empty buffer matches
    // none of the signatures.
    if (offset > bytes.size() || signature.size() > bytes.size() - offset) return false;
    return std::memcmp(bytes.data() + offset, signature.data(), signature.size()) == 0;
}

using namespace std::string_view_literals;

// The sv suffix takes the length from the literal, so the closing NUL is part of the signature. A
// plain C string would lose it, and memcmp would then compare one byte less.
constexpr auto EwfSignature = "EVF\x09\x0d\x0a\xff\x00"sv;
constexpr auto Ewf2Signature = "EVF2\x0d\x0a\x81\x00"sv;
constexpr auto AffSignature = "AFF10\x0d\x0a\x00"sv;
constexpr auto VhdxSignature = "vhdxfile"sv;
constexpr auto VhdFooterSignature = "conectix"sv;
constexpr auto VmdkSparseSignature = "KDMV"sv;
constexpr auto VmdkCowdSignature = "COWD"sv;
constexpr auto VmdkDescriptorSignature = "# Disk DescriptorFile"sv;
constexpr auto QcowSignature = "QFI\xfb"sv;
// VirtualBox writes its name as text at 0 and a magic number at 0x40.
constexpr auto VdiMagic = "\x7f\x10\xda\xbe"sv;
constexpr std::size_t VdiMagicOffset = 0x40;
// A DMG (UDIF) ends with a 512-byte trailer that starts "koly".
constexpr auto DmgTrailerSignature = "koly"sv;
constexpr std::size_t QcowVersionOffset = 4;

} // namespace

// Signatures in the head are tried before those found just in the tail, and RawImage is what
// remains. The tail must begin exactly 512 bytes before the end of the file, because the VHD and
// DMG trailers are compared at its first byte.
SourceFormat RecognizeImageFormat(std::span<const std::byte> head, std::span<const std::byte> tail)
{
    if (HasSignature(head, 0, EwfSignature)) return SourceFormat::E01;
    if (HasSignature(head, 0, Ewf2Signature)) return SourceFormat::Ex01;
    if (HasSignature(head, 0, AffSignature)) return SourceFormat::AFF;
    if (HasSignature(head, 0, VhdxSignature)) return SourceFormat::VHDX;
    if (HasSignature(head, 0, VmdkSparseSignature) || HasSignature(head, 0, VmdkCowdSignature) ||
        HasSignature(head, 0, VmdkDescriptorSignature))
        return SourceFormat::VMDK;
    // The version is the four bytes at offset 4: 00 00 00 01 gives QCOW1, 00 00 00 02 gives QCOW2.
    // A head too short to hold it also counts as QCOW2.
    if (HasSignature(head, 0, QcowSignature)) {
        // Version 1 is big-endian 1; libqcow reads 2 and 3.
        const bool version1 = head.size() >= QcowVersionOffset + 4 && std::to_integer<int>(head[7]) == 1 &&
                              std::all_of(head.begin() + 4, head.begin() + 7, [](std::byte b) { return b == std::byte{0}; });
        return version1 ? SourceFormat::QCOW1 : SourceFormat::QCOW2;
    }
    if (HasSignature(head, VdiMagicOffset, VdiMagic)) return SourceFormat::VDI;
    // A dynamic VHD keeps a copy of its footer at 0; a fixed one has it only at the end.
    if (HasSignature(head, 0, VhdFooterSignature) || HasSignature(tail, 0, VhdFooterSignature)) return SourceFormat::VHD;
    if (HasSignature(tail, 0, DmgTrailerSignature)) return SourceFormat::DMG;
    return SourceFormat::RawImage;
}

bool IsContainerFormat(SourceFormat format)
{
    switch (format) {
    case SourceFormat::E01:
    case SourceFormat::VHD:
    case SourceFormat::VHDX:
    case SourceFormat::VMDK:
    case SourceFormat::QCOW2: return true;
    default: return false;
    }
}

// Whatever IsContainerFormat accepts is readable, so a format newly read through a library is
// added there and not here.
bool IsReadableFormat(SourceFormat format)
{
    switch (format) {
    case SourceFormat::BlockDevice:
    case SourceFormat::RawImage:
    case SourceFormat::SplitRawImage: return true;
    default: return IsContainerFormat(format);
    }
}

std::string_view FormatName(SourceFormat format)
{
    switch (format) {
    case SourceFormat::BlockDevice: return "block device";
    case SourceFormat::RawImage: return "raw image";
    case SourceFormat::SplitRawImage: return "split raw image";
    case SourceFormat::E01: return "E01 (Expert Witness)";
    case SourceFormat::VHD: return "VHD";
    case SourceFormat::VHDX: return "VHDX";
    case SourceFormat::VMDK: return "VMDK";
    case SourceFormat::QCOW2: return "QCOW2";
    case SourceFormat::Ex01: return "Ex01 (Expert Witness 2)";
    case SourceFormat::AFF: return "AFF (Advanced Forensic Format)";
    case SourceFormat::VDI: return "VDI (VirtualBox)";
    case SourceFormat::DMG: return "DMG (Apple disk image)";
    case SourceFormat::QCOW1: return "QCOW version 1";
    }
    // Reached just by a value outside the enumerators. With no default above, a compiler can warn
    // when a new format lacks a name.
    return "unknown";
}

std::string ConversionCommand(SourceFormat format, const std::string& path)
{
    switch (format) {
    case SourceFormat::Ex01: return "ewfexport -t disk -f raw " + path;
    case SourceFormat::AFF: return "affconvert -r " + path;
    case SourceFormat::VDI: return "qemu-img convert -f vdi -O raw " + path + " disk.img";
    case SourceFormat::DMG: return "qemu-img convert -f dmg -O raw " + path + " disk.img";
    case SourceFormat::QCOW1: return "qemu-img convert -f qcow -O raw " + path + " disk.img";
    // Readable formats end here too: they need no conversion.
    default: return {};
    }
}

} // namespace velmora
