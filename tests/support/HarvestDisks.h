#pragma once

// Disks for the harvest and the search for file systems: the fixture volumes placed inside
// larger devices, damaged the way disks are, with the geometry of each intact volume.

#include "FixtureManifest.h"
#include "WholeFile.h"
#include "volume/BootSector.h"
#include "volume/VolumeDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

// A fixture volume's bytes and the geometry its intact boot sector gives.
struct HarvestVolume {
    std::vector<std::byte> Bytes;
    VolumeGeometry Geometry;

    std::uint64_t ClusterBytes() const { return Geometry.ClusterBytes(); }
    std::uint64_t MFTByte() const { return static_cast<std::uint64_t>(Geometry.MFTCluster) * ClusterBytes(); }
    std::uint64_t MirrorByte() const { return static_cast<std::uint64_t>(Geometry.MFTMirrorCluster) * ClusterBytes(); }
    std::uint64_t BackupBootByte() const
    {
        return static_cast<std::uint64_t>(Geometry.TotalSectors) * static_cast<std::uint64_t>(Geometry.BytesPerSector);
    }
    void Zero(std::uint64_t at, std::uint64_t length)
    {
        std::fill_n(Bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::ptrdiff_t>(length), std::byte{0});
    }
    void ZeroBootSectors()
    {
        Zero(0, static_cast<std::uint64_t>(Geometry.BytesPerSector));
        Zero(BackupBootByte(), static_cast<std::uint64_t>(Geometry.BytesPerSector));
    }
};

inline HarvestVolume LoadHarvestVolume(const std::string& name)
{
    HarvestVolume volume;
    volume.Bytes = ReadWholeFileBytes(FixtureDir() + "/" + name + ".img");
    EXPECT_GE(volume.Bytes.size(), 512u) << name;
    volume.Bytes.resize(std::max<std::size_t>(volume.Bytes.size(), 512));
    EXPECT_TRUE(DecodeBootSector(std::span(volume.Bytes).first(512), volume.Geometry)) << name;
    return volume;
}

inline void PlaceAt(std::vector<std::byte>& disk, std::uint64_t at, const std::vector<std::byte>& bytes)
{
    if (disk.size() < at + bytes.size()) disk.resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), disk.begin() + static_cast<std::ptrdiff_t>(at));
}

// A disk mostly made of holes, as a sparse image is: the stretches of data a test puts in
// it and zeros elsewhere, which it says through NextDataAt. It counts the bytes read.
class SparseDisk final : public VolumeDevice {
public:
    explicit SparseDisk(std::uint64_t size) : size_(size) {}

    void Put(std::uint64_t at, std::vector<std::byte> bytes) { pieces_[at] = std::move(bytes); }

    bool Exists() const override { return true; }
    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        std::fill(buffer.begin(), buffer.end(), std::byte{0});
        const std::uint64_t end = offset + buffer.size();
        for (const auto& [at, bytes] : pieces_) {
            const std::uint64_t from = std::max(at, offset), to = std::min<std::uint64_t>(at + bytes.size(), end);
            if (from < to) std::memcpy(buffer.data() + (from - offset), bytes.data() + (from - at), to - from);
        }
        const auto whole = static_cast<std::size_t>(offset >= size_ ? 0 : std::min<std::uint64_t>(buffer.size(), size_ - offset));
        bytesRead += whole;
        return whole == buffer.size() ? DeviceRead::Whole(whole) : DeviceRead::EndsAfter(whole);
    }
    std::uint64_t NextDataAt(std::uint64_t offset) const override
    {
        for (const auto& [at, bytes] : pieces_)
            if (at + bytes.size() > offset) return std::max(at, offset);
        return std::numeric_limits<std::uint64_t>::max();
    }

    mutable std::atomic<std::uint64_t> bytesRead{0};

private:
    std::uint64_t size_;
    std::map<std::uint64_t, std::vector<std::byte>> pieces_;
};

} // namespace velmora::test
