#include "source/QcowClusterCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

namespace {

// QCOW2 header fields (big-endian), the same in versions 2 and 3.
constexpr std::size_t VersionOffset = 4;
constexpr std::size_t ClusterBitsOffset = 20;
constexpr std::size_t L1SizeOffset = 36;
constexpr std::size_t L1TableOffsetOffset = 40;
constexpr std::size_t IncompatibleFeaturesOffset = 72; // version 3 only
constexpr std::size_t Version2HeaderBytes = 72;
constexpr std::size_t Version3HeaderBytes = 104;

constexpr std::uint64_t ExtendedL2Feature = 1u << 4;
constexpr std::uint64_t TableOffsetMask = 0x00ff'ffff'ffff'fe00;
constexpr std::uint64_t CompressedFlag = std::uint64_t{1} << 62;
constexpr std::uint64_t ZeroClusterFlag = 1;
constexpr unsigned MinClusterBits = 9;
constexpr unsigned MaxClusterBits = 21;
// qemu refuses L1 tables above 32 MiB; so does this check, leaving such headers to libqcow.
constexpr std::uint64_t MaxL1Bytes = 32u << 20;

std::uint64_t BigEndian(const std::byte* bytes, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | std::to_integer<std::uint8_t>(bytes[i]);
    return value;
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

    bool Read(std::uint64_t offset, std::vector<std::byte>& buffer) const
    {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    std::uint64_t bytes_ = 0;
};

std::string PastEnd(const char* what, std::uint64_t offset, std::uint64_t fileBytes)
{
    return std::string(what) + " at byte " + std::to_string(offset) + " lies past the end of the file (" +
           std::to_string(fileBytes) + " bytes): the image is cut short";
}

} // namespace

std::optional<std::string> FindQcowClusterPastEnd(const std::string& path)
{
    const ImageFile file(path);
    std::vector<std::byte> header(Version3HeaderBytes);
    if (!file.IsOpen() || file.Bytes() < Version2HeaderBytes) return std::nullopt;
    header.resize(std::min<std::uint64_t>(file.Bytes(), Version3HeaderBytes));
    if (!file.Read(0, header)) return std::nullopt;

    const auto version = BigEndian(&header[VersionOffset], 4);
    const auto clusterBits = BigEndian(&header[ClusterBitsOffset], 4);
    const auto l1Entries = BigEndian(&header[L1SizeOffset], 4);
    const auto l1Offset = BigEndian(&header[L1TableOffsetOffset], 8);
    if ((version != 2 && version != 3) || clusterBits < MinClusterBits || clusterBits > MaxClusterBits ||
        l1Entries * 8 > MaxL1Bytes)
        return std::nullopt;
    const bool extendedL2 = version == 3 && header.size() >= IncompatibleFeaturesOffset + 8 &&
                            (BigEndian(&header[IncompatibleFeaturesOffset], 8) & ExtendedL2Feature) != 0;

    const std::uint64_t clusterBytes = std::uint64_t{1} << clusterBits;
    const std::uint64_t fileBytes = file.Bytes();
    const auto inside = [&](std::uint64_t offset, std::uint64_t bytes) {
        return offset <= fileBytes && bytes <= fileBytes - offset;
    };
    if (l1Entries == 0) return std::nullopt;
    if (!inside(l1Offset, l1Entries * 8)) return PastEnd("the cluster table", l1Offset, fileBytes);

    std::vector<std::byte> l1(l1Entries * 8);
    if (!file.Read(l1Offset, l1)) return PastEnd("the cluster table", l1Offset, fileBytes);

    const std::size_t l2EntryBytes = extendedL2 ? 16 : 8;
    // Compressed descriptors keep the host offset in their low 62 - (cluster bits - 8) bits.
    const std::uint64_t compressedOffsetMask = (std::uint64_t{1} << (62 - (clusterBits - 8))) - 1;
    std::vector<std::byte> l2(clusterBytes);
    for (std::uint64_t i = 0; i < l1Entries; ++i) {
        const std::uint64_t l2Offset = BigEndian(&l1[i * 8], 8) & TableOffsetMask;
        if (l2Offset == 0) continue;
        if (!inside(l2Offset, clusterBytes) || !file.Read(l2Offset, l2))
            return PastEnd("a cluster table", l2Offset, fileBytes);
        for (std::size_t at = 0; at + 8 <= l2.size(); at += l2EntryBytes) {
            const std::uint64_t entry = BigEndian(&l2[at], 8);
            if (entry & CompressedFlag) {
                const std::uint64_t dataOffset = entry & compressedOffsetMask;
                if (dataOffset >= fileBytes) return PastEnd("compressed data", dataOffset, fileBytes);
                continue;
            }
            const std::uint64_t dataOffset = entry & TableOffsetMask;
            if (dataOffset == 0 || (entry & ZeroClusterFlag)) continue;
            if (!inside(dataOffset, clusterBytes)) return PastEnd("data", dataOffset, fileBytes);
        }
    }
    return std::nullopt;
}

} // namespace velmora
