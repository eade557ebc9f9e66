#pragma once

// The ways users lose a volume's structures, as byte ranges to zero in an image of
// tests/fixtures/damaged/, worked out from its manifest's geometry. tools/damage-image.sh
// zeroes the same ranges with dd, for trying a case by hand.

#include "FixtureManifest.h"
#include "PatchedDevice.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

struct ZeroRange {
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
    bool operator==(const ZeroRange&) const = default;
};

// What an image must be for the case to apply: a volume (or the volume inside a disk
// image), or a disk with that partition table.
enum class DamageTarget { Volume, MBRDisk, GPTDisk };

struct DamageCase {
    std::string_view Name; // as tools/damage-image.sh names it
    DamageTarget Target;
    std::vector<ZeroRange> (*Ranges)(const FixtureManifest&);
};

inline constexpr std::uint64_t TableSectorBytes = 512;

// Where bytes `start`.. `start + length` of the MFT lie, through its extents.
inline std::vector<ZeroRange> MFTBytes(const FixtureManifest& m, std::uint64_t start, std::uint64_t length)
{
    std::vector<ZeroRange> ranges;
    const auto cluster = static_cast<std::uint64_t>(m.ClusterBytes());
    for (const DataRun& run : m.mftExtents) {
        const std::uint64_t runBytes = static_cast<std::uint64_t>(run.Count) * cluster;
        if (length == 0) break;
        if (start >= runBytes) {
            start -= runBytes;
            continue;
        }
        const std::uint64_t take = std::min(runBytes - start, length);
        ranges.push_back({static_cast<std::uint64_t>(m.volumeStart) + static_cast<std::uint64_t>(run.LCN) * cluster + start, take});
        length -= take;
        start = 0;
    }
    if (length != 0) throw std::runtime_error(m.volume + ": the MFT's extents end before the range to zero");
    return ranges;
}

inline std::uint64_t VolumeByte(const FixtureManifest& m, std::int64_t offset)
{
    return static_cast<std::uint64_t>(m.volumeStart + offset);
}

inline const std::array<DamageCase, 7>& DamageCases()
{
    static const std::array<DamageCase, 7> cases{{
        {"record0-and-mirror", DamageTarget::Volume,
         [](const FixtureManifest& m) {
             auto ranges = MFTBytes(m, 0, static_cast<std::uint64_t>(m.mftRecordSize));
             ranges.push_back({VolumeByte(m, m.mftMirrCluster * m.ClusterBytes()), static_cast<std::uint64_t>(4 * m.mftRecordSize)});
             return ranges;
         }},
        // mkntfs puts the backup boot sector in the sector after the volume's last one.
        {"boot-sectors", DamageTarget::Volume,
         [](const FixtureManifest& m) {
             const auto sector = static_cast<std::uint64_t>(m.bytesPerSector);
             return std::vector<ZeroRange>{{VolumeByte(m, 0), sector},
                                           {VolumeByte(m, m.totalSectors * m.bytesPerSector), sector}};
         }},
        {"mft-first-mib", DamageTarget::Volume, [](const FixtureManifest& m) { return MFTBytes(m, 0, 1024 * 1024); }},
        {"mft-records-0-15", DamageTarget::Volume,
         [](const FixtureManifest& m) { return MFTBytes(m, 0, 16 * static_cast<std::uint64_t>(m.mftRecordSize)); }},
        {"mbr-zeroed", DamageTarget::MBRDisk,
         [](const FixtureManifest&) { return std::vector<ZeroRange>{{0, TableSectorBytes}}; }},
        // the protective MBR, the GPT header and its 32 sectors of entries
        {"gpt-primary-zeroed", DamageTarget::GPTDisk,
         [](const FixtureManifest&) { return std::vector<ZeroRange>{{0, 34 * TableSectorBytes}}; }},
        // ... and the backup entries and header in the disk's last 33 sectors
        {"all-tables-zeroed", DamageTarget::GPTDisk,
         [](const FixtureManifest& m) {
             return std::vector<ZeroRange>{{0, 34 * TableSectorBytes},
                                           {static_cast<std::uint64_t>(m.diskBytes) - 33 * TableSectorBytes, 33 * TableSectorBytes}};
         }},
    }};
    return cases;
}

inline const DamageCase& DamageCaseNamed(std::string_view name)
{
    for (const DamageCase& c : DamageCases())
        if (c.Name == name) return c;
    throw std::runtime_error("no damage case " + std::string(name));
}

// Whether the case fits the image: volume cases fit every image, table cases their disks.
inline bool Applies(const DamageCase& c, const FixtureManifest& m)
{
    switch (c.Target) {
    case DamageTarget::Volume: return true;
    case DamageTarget::MBRDisk: return m.partitionTable == "mbr";
    case DamageTarget::GPTDisk: return m.partitionTable == "gpt";
    }
    return false;
}

// The image read with the case's ranges reading as zeros; the image file is not touched.
inline std::shared_ptr<PatchedDevice> WithDamage(std::shared_ptr<const VolumeDevice> image, const DamageCase& c,
                                                 const FixtureManifest& m)
{
    auto device = std::make_shared<PatchedDevice>(std::move(image));
    for (const ZeroRange& r : c.Ranges(m))
        device->Patch(r.Offset, std::vector<std::byte>(static_cast<std::size_t>(r.Length), std::byte{0}));
    return device;
}

// A copy of the image in `folder` with the case's ranges zeroed; returns its path.
inline std::string CopyWithDamage(const FixtureManifest& m, const DamageCase& c, const std::string& folder)
{
    const std::string copy = folder + "/" + m.volume + "-" + std::string(c.Name) + ".img";
    std::filesystem::copy_file(m.ImagePath(), copy, std::filesystem::copy_options::overwrite_existing);
    std::fstream image(copy, std::ios::binary | std::ios::in | std::ios::out);
    for (const ZeroRange& r : c.Ranges(m)) {
        const std::vector<char> zeros(static_cast<std::size_t>(r.Length), 0);
        image.seekp(static_cast<std::streamoff>(r.Offset));
        image.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    if (!image.flush()) throw std::runtime_error("cannot damage the copy " + copy);
    return copy;
}

} // namespace velmora::test
