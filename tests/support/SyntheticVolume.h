#pragma once

// A small NTFS-shaped volume built in memory: a boot sector, an MFT whose record 0
// names its one extent, the root folder, and whatever folders and files a test adds.
// Enough for the loader and the scan; record-level damage is patched in by the test.

#include "RecordBuilder.h"
#include "volume/MemoryVolumeDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

// 2020-07-01 12:00:00 UTC and 2020-01-15 12:00:00 UTC as FILETIME.
inline constexpr std::uint64_t SummerNoonUtc = 132'380'784'000'000'000ull;
inline constexpr std::uint64_t WinterNoonUtc = 132'235'632'000'000'000ull;

struct FileOptions {
    bool inUse = false;
    std::uint16_t sequence = 1;
    std::optional<std::uint16_t> parentSequence; // default: the parent's own sequence
    std::optional<std::uint64_t> created = WinterNoonUtc; // nothing: no $STANDARD_INFORMATION
    bool resident = true;
    std::u16string dosAlias;                      // a DOS-only name written after the long one
    std::vector<std::byte> runList = Bytes({0x11, 0x01, 0x40, 0x00});
};

class SyntheticVolume {
public:
    explicit SyntheticVolume(std::int64_t records = 64, std::size_t recordSize = 1024, std::int32_t bytesPerSector = 512,
                             std::int32_t sectorsPerCluster = 1);

    static constexpr std::int64_t MFTCluster = 4;

    SyntheticVolume& Folder(std::int64_t record, std::int64_t parent, const std::u16string& name, FileOptions options = {.inUse = true});
    SyntheticVolume& File(std::int64_t record, std::int64_t parent, const std::u16string& name, std::int64_t size,
                          FileOptions options = {});
    // A record as the test builds it; Build() writes it with its update sequence.
    SyntheticVolume& Record(std::int64_t record, const RecordBuilder& builder);
    // Raw bytes over a record (already with its update sequence, or deliberately without).
    SyntheticVolume& RawRecord(std::int64_t record, const std::vector<std::byte>& bytes);

    std::size_t RecordSize() const { return recordSize_; }
    std::int64_t ClusterBytes() const { return static_cast<std::int64_t>(bytesPerSector_) * sectorsPerCluster_; }
    std::int64_t MFTClusters() const;

    std::vector<std::byte> Build() const;
    std::shared_ptr<MemoryVolumeDevice> Device() const { return std::make_shared<MemoryVolumeDevice>(Build()); }
    // The image as a file, for the command-line tool.
    void WriteTo(const std::string& path) const;

private:
    std::uint16_t SequenceOf(std::int64_t record) const;

    std::int64_t records_;
    std::size_t recordSize_;
    std::int32_t bytesPerSector_;
    std::int32_t sectorsPerCluster_;
    std::map<std::int64_t, std::vector<std::byte>> content_;
    std::map<std::int64_t, std::uint16_t> sequences_;
};

} // namespace velmora::test
