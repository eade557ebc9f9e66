#include "source/QcowClusterCheck.h"

#include "platform/DescriptorRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// QCOW2 header fields (big-endian), the same in versions 2 and 3.
constexpr std::size_t VersionOffset = 4;
constexpr std::size_t ClusterBitsOffset = 20;
constexpr std::size_t MediaBytesOffset = 24;
constexpr std::size_t L1SizeOffset = 36;
constexpr std::size_t L1TableOffsetOffset = 40;
constexpr std::size_t HeaderBytes = 48;
constexpr std::size_t EntryBytes = 8;

// libqcow takes bits 0-61 of a table entry as the offset; bit 63 is qemu's "copied" flag,
// which it drops. Host offsets end at bit 55: bits 56-61 are reserved.
constexpr std::uint64_t LibraryOffsetMask = 0x3fff'ffff'ffff'ffff;
constexpr std::uint64_t ReservedHighBits = 0x3f00'0000'0000'0000;
constexpr std::uint64_t CompressedFlag = std::uint64_t{1} << 62;
// Version 3 marks a cluster that reads as zeros with bit 0, with or without a cluster kept for
// it in the rest of the entry; libqcow does not know the flag and reads the cluster the rest
// points at (the file's header when that is 0). Version 2 leaves the bit reserved.
constexpr std::uint64_t ZeroClusterFlag = 1;
constexpr std::uint64_t FirstZeroClusterVersion = 3;
constexpr std::uint64_t CompressedSectorBytes = 512;
// The cluster sizes qemu writes and reads, 512 bytes to 2 MiB.
constexpr unsigned MinClusterBits = 9;
constexpr unsigned MaxClusterBits = 21;
// qemu refuses L1 tables above 32 MiB.
constexpr std::uint64_t MaxL1Bytes = 32u << 20;

std::uint64_t BigEndian(const std::byte* bytes, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | std::to_integer<std::uint8_t>(bytes[i]);
    return value;
}

std::string Hex(std::uint64_t value)
{
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr;
    return "0x" + std::string(digits, end);
}

class ImageFile {
public:
    explicit ImageFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0) bytes_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~ImageFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Bytes() const { return bytes_; }

    // Whether [offset, offset + bytes) lies inside the file.
    bool Holds(std::uint64_t offset, std::uint64_t bytes) const { return offset <= bytes_ && bytes <= bytes_ - offset; }

    bool Read(std::uint64_t offset, std::vector<std::byte>& buffer) const
    {
        return static_cast<bool>(ReadDescriptorAt(fd_, offset, buffer));
    }

private:
    int fd_;
    std::uint64_t bytes_ = 0;
};

std::string PastEnd(const std::string& what, std::uint64_t offset, std::uint64_t fileBytes)
{
    return what + " at byte " + std::to_string(offset) + " lies past the end of the file (" +
           std::to_string(fileBytes) + " bytes): the image is cut short";
}

struct ClusterMap {
    const ImageFile& File;
    std::uint64_t Version;
    unsigned ClusterBits;
    std::uint64_t ClusterBytes;
    QcowZeroClusters& Zeros;
};

// What an entry maps, named for the message: "the data of disk byte 4096".
std::string Mapped(const char* what, std::uint64_t diskByte)
{
    return std::string(what) + " of disk byte " + std::to_string(diskByte);
}

// Where an entry places a cluster, at `offset`: reserved bits clear and on a cluster boundary
// (libqcow reads the cluster that holds the offset, or past its buffer when that cluster is the
// file's last).
std::optional<std::string> CheckPlace(const ClusterMap& map, const char* what, std::uint64_t diskByte,
                                      std::uint64_t entry, std::uint64_t offset)
{
    if (offset & ReservedHighBits) return Mapped(what, diskByte) + " sets reserved bits of its entry (" + Hex(entry) + ")";
    if (offset % map.ClusterBytes != 0)
        return Mapped(what, diskByte) + " at byte " + std::to_string(offset) + " (" + Hex(offset) +
               ") is not aligned to the " + std::to_string(map.ClusterBytes) + "-byte clusters";
    return std::nullopt;
}

// A table or data cluster an entry points at, exactly as libqcow will read it: well placed and
// whole inside the file.
std::optional<std::string> CheckCluster(const ClusterMap& map, const char* what, std::uint64_t diskByte,
                                        std::uint64_t entry)
{
    const std::uint64_t offset = entry & LibraryOffsetMask;
    if (auto fault = CheckPlace(map, what, diskByte, entry, offset)) return fault;
    if (!map.File.Holds(offset, map.ClusterBytes)) return PastEnd(Mapped(what, diskByte), offset, map.File.Bytes());
    return std::nullopt;
}

// A compressed cluster's descriptor: the data starts at a byte offset and ends inside the last
// of the 512-byte sectors the descriptor counts, which qemu ends the file with at the latest.
std::optional<std::string> CheckCompressed(const ClusterMap& map, std::uint64_t diskByte, std::uint64_t entry)
{
    const unsigned sectorShift = 62 - (map.ClusterBits - 8);
    const std::uint64_t value = entry & LibraryOffsetMask;
    const std::uint64_t offset = value & ((std::uint64_t{1} << sectorShift) - 1);
    const std::uint64_t additionalSectors = value >> sectorShift;
    const std::uint64_t lastSector = (offset / CompressedSectorBytes + additionalSectors) * CompressedSectorBytes;
    if (offset >= map.File.Bytes()) return PastEnd(Mapped("the compressed data", diskByte), offset, map.File.Bytes());
    if (lastSector >= map.File.Bytes())
        return Mapped("the compressed data", diskByte) + " at byte " + std::to_string(offset) + " runs to byte " +
               std::to_string(lastSector + CompressedSectorBytes) + ", past the end of the file (" +
               std::to_string(map.File.Bytes()) + " bytes): the image is cut short";
    return std::nullopt;
}

// A zero cluster is recorded for the device to serve. The cluster a preallocated one keeps is
// never read, but its entry is held to the rules of any other, as qemu holds it.
std::optional<std::string> CheckZeroEntry(const ClusterMap& map, std::uint64_t diskByte, std::uint64_t entry)
{
    if (map.Version < FirstZeroClusterVersion)
        return "its cluster map marks disk bytes " + std::to_string(diskByte) + " to " +
               std::to_string(diskByte + map.ClusterBytes - 1) + " as zeros (" + Hex(entry) +
               "), a mark only version 3 images have: the map is damaged";
    const std::uint64_t kept = entry & LibraryOffsetMask & ~ZeroClusterFlag;
    if (kept != 0)
        if (auto fault = CheckPlace(map, "the zeroed cluster", diskByte, entry, kept)) return fault;
    map.Zeros.Add(diskByte, map.ClusterBytes);
    return std::nullopt;
}

// One entry of an L2 table, for the cluster of disk bytes from `diskByte`. Bit 0 of a
// compressed descriptor is part of its offset, never the zero mark.
std::optional<std::string> CheckDataEntry(const ClusterMap& map, std::uint64_t diskByte, std::uint64_t entry)
{
    if (entry & CompressedFlag) return CheckCompressed(map, diskByte, entry);
    if (entry & ZeroClusterFlag) return CheckZeroEntry(map, diskByte, entry);
    if ((entry & LibraryOffsetMask) == 0) return std::nullopt; // not allocated: reads as zeros
    return CheckCluster(map, "the data", diskByte, entry);
}

// Two L1 entries that share an L2 table: qemu never writes such a map, and each share would add
// a table's worth of entries to walk and zero runs to keep without a byte more of file. With
// every table its own cluster of the file, both stay within the file's size.
std::optional<std::string> FindSharedL2Table(const std::vector<std::byte>& l1, std::uint64_t bytesPerL2)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tables; // offset, L1 index
    for (std::uint64_t i = 0; i * EntryBytes < l1.size(); ++i)
        if (const std::uint64_t offset = BigEndian(&l1[i * EntryBytes], EntryBytes) & LibraryOffsetMask)
            tables.emplace_back(offset, i);
    std::sort(tables.begin(), tables.end());
    const auto shared = std::adjacent_find(tables.begin(), tables.end(),
                                           [](const auto& a, const auto& b) { return a.first == b.first; });
    if (shared == tables.end()) return std::nullopt;
    return "the L2 tables of disk bytes " + std::to_string(shared->second * bytesPerL2) + " and " +
           std::to_string(std::next(shared)->second * bytesPerL2) + " are one table, at byte " +
           std::to_string(shared->first) + ": the map is damaged";
}

} // namespace

void QcowZeroClusters::Add(std::uint64_t diskByte, std::uint64_t bytes)
{
    if (!runs_.empty() && runs_.back().End == diskByte) runs_.back().End += bytes;
    else runs_.push_back({diskByte, diskByte + bytes});
}

QcowZeroClusters::Stretch QcowZeroClusters::At(std::uint64_t diskByte, std::uint64_t limit) const
{
    // The first run that ends past the byte: it holds the byte, or starts after it.
    const auto run = std::upper_bound(runs_.begin(), runs_.end(), diskByte,
                                      [](std::uint64_t byte, const Run& r) { return byte < r.End; });
    if (run == runs_.end()) return {false, limit};
    if (run->Begin <= diskByte) return {true, std::min(limit, run->End - diskByte)};
    return {false, std::min(limit, run->Begin - diskByte)};
}

QcowClusterMapCheck CheckQcowClusterMap(const std::string& path)
{
    const ImageFile file(path);
    if (!file.IsOpen()) return "the image could not be opened again to check its cluster map";
    std::vector<std::byte> header(HeaderBytes);
    if (!file.Holds(0, HeaderBytes) || !file.Read(0, header)) return "the image's header could not be read";

    const auto version = BigEndian(&header[VersionOffset], 4);
    const auto clusterBits = BigEndian(&header[ClusterBitsOffset], 4);
    const auto mediaBytes = BigEndian(&header[MediaBytesOffset], 8);
    const auto l1Entries = BigEndian(&header[L1SizeOffset], 4);
    const auto l1Offset = BigEndian(&header[L1TableOffsetOffset], 8);
    if (version != 2 && version != 3)
        return "the header says QCOW version " + std::to_string(version) + "; only versions 2 and 3 are read";
    if (clusterBits < MinClusterBits || clusterBits > MaxClusterBits)
        return "the header gives clusters of 2^" + std::to_string(clusterBits) +
               " bytes; QCOW2 allows 512 bytes to 2 MiB";
    if (l1Entries * EntryBytes > MaxL1Bytes)
        return "the header gives an L1 table of " + std::to_string(l1Entries) +
               " entries; QCOW2 allows 32 MiB of them";

    QcowZeroClusters zeros;
    const ClusterMap map{file, version, static_cast<unsigned>(clusterBits), std::uint64_t{1} << clusterBits, zeros};
    const std::uint64_t l2Entries = map.ClusterBytes / EntryBytes;
    const std::uint64_t bytesPerL2 = l2Entries * map.ClusterBytes;
    // libqcow looks up every disk byte below the size in this table.
    if (mediaBytes / bytesPerL2 + (mediaBytes % bytesPerL2 != 0) > l1Entries)
        return "the disk is " + std::to_string(mediaBytes) + " bytes, but its L1 table maps only " +
               std::to_string(l1Entries * bytesPerL2);
    if (l1Entries == 0) return zeros;
    if (l1Offset % map.ClusterBytes != 0)
        return "the L1 table at byte " + std::to_string(l1Offset) + " (" + Hex(l1Offset) +
               ") is not aligned to the " + std::to_string(map.ClusterBytes) + "-byte clusters";
    std::vector<std::byte> l1(l1Entries * EntryBytes);
    if (!file.Holds(l1Offset, l1.size())) return PastEnd("the L1 table", l1Offset, file.Bytes());
    if (!file.Read(l1Offset, l1)) return "the L1 table at byte " + std::to_string(l1Offset) + " could not be read";
    if (auto fault = FindSharedL2Table(l1, bytesPerL2)) return *fault;

    std::vector<std::byte> l2(map.ClusterBytes);
    for (std::uint64_t i = 0; i < l1Entries; ++i) {
        const std::uint64_t l1Entry = BigEndian(&l1[i * EntryBytes], EntryBytes);
        const std::uint64_t l2Offset = l1Entry & LibraryOffsetMask;
        if (l2Offset == 0) continue;
        if (auto fault = CheckCluster(map, "the L2 table", i * bytesPerL2, l1Entry)) return *fault;
        if (!file.Read(l2Offset, l2))
            return Mapped("the L2 table", i * bytesPerL2) + " at byte " + std::to_string(l2Offset) + " could not be read";
        for (std::uint64_t j = 0; j < l2Entries; ++j) {
            const std::uint64_t diskByte = i * bytesPerL2 + j * map.ClusterBytes;
            if (auto fault = CheckDataEntry(map, diskByte, BigEndian(&l2[j * EntryBytes], EntryBytes))) return *fault;
        }
    }
    return zeros;
}

} // namespace velmora
