#pragma once

// What the fuzz targets share: a reader over the fuzz input, the host they run in, a
// scratch folder per process, the scene a restore or a preview runs in, and the faults
// its device may show.

#include "FakeDevices.h"
#include "recovery/HeadlessHost.h"
#include "scan/RecordFingerprints.h"
#include "scan/ResultEntry.h"
#include "scan/ScanState.h"
#include "volume/MemoryVolumeDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

// A failed check in a fuzz target: print what and where, then abort so libFuzzer keeps
// the input as a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace velmora::fuzz {

// Takes the fuzz input from the front; past its end every value reads as zero.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    std::uint32_t Bytes(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value |= std::uint32_t{Byte()} << (8 * i);
        return value;
    }
    // The next `count` bytes, fewer when the input ends first.
    std::vector<std::byte> Take(std::size_t count)
    {
        count = std::min(count, Remaining());
        std::vector<std::byte> bytes(count);
        for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::byte>(data_[position_ + i]);
        position_ += count;
        return bytes;
    }
    std::vector<std::byte> Rest() { return Take(Remaining()); }
    std::size_t Remaining() const { return size_ - position_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The host of a scan or a restore under the fuzzer: the gauge must stay within 0 to 100 %.
// There is no memory to spare, so a damaged record 0 is cut to the smallest load budget;
// folder probes go to the in-use folders the scan of `probed` found, as the window's do.
inline HeadlessHost QuietHost(const ScanState* probed = nullptr)
{
    HeadlessHost host;
    if (probed) host.ProbeFoldersIn(*probed);
    host.ShowGaugeWith([](int percent) { FUZZ_CHECK(percent >= 0 && percent <= 100); });
    return host;
}

// A folder of this process, removed at exit: under TMPDIR when it is set, else in memory
// (/dev/shm) when that can be written, since the restore target makes and removes files
// on every run and a disk mounted with "discard" waits on every removal.
inline const std::filesystem::path& ScratchFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path root =
            std::getenv("TMPDIR") == nullptr && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                : std::filesystem::temp_directory_path();
        auto path = root / ("velmora-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    // Registered once the folder is made, so it runs before the path goes away.
    static const bool removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchFolder(), ignored);
    }) == 0;
    (void)removedAtExit;
    return folder;
}

// Names that restore must handle: ordinary, substitute-worthy, reserved by the links the
// restore target plants, and odd in UTF-16.
inline std::u16string PickName(InputReader& in)
{
    static const std::u16string names[] = {
        u"a.txt", u"..", u".", u"", u"/", u"a/b.txt", std::u16string(u"x\0y", 3), u"link", u"dirlink", u"hard",
        u"Restored file 1.txt", u"\U0001F389 party.txt", std::u16string(1, char16_t{0xD800}) + u".bin",
        std::u16string(300, u'n'), u"..\\..\\escape", u"C:",
    };
    constexpr std::size_t count = sizeof names / sizeof names[0];
    const std::uint8_t pick = in.Byte();
    if (pick < 0x80) return names[pick % count];
    std::u16string name(pick & 0x7F, u'\0');
    for (auto& unit : name) unit = static_cast<char16_t>(in.Bytes(2));
    return name;
}

// A scan's state for one record, as restore and preview find it after a scan: the geometry
// and the record come from the input, the record sits at MFT position 1 and is listed as
// one file of C:\, and the rest of the input is the volume from byte 0 on. The MFT's three
// records follow the volume's bytes, from the next cluster on. The volume's sector count
// follows the bytes it really has, give or take a few.
struct RecordScene {
    ScanState state;
    std::u16string Section = u"C:\\";
    std::u16string Key;
    std::vector<std::u16string> SubFolders;
    std::size_t VolumeBytes = 0;

    explicit RecordScene(InputReader& in)
    {
        const std::uint8_t layout = in.Byte();
        static constexpr std::int32_t sectorSizes[] = {512, 1024, 2048, 4096};
        static constexpr std::int32_t recordSizes[] = {1024, 4096, 512, 2048};
        VolumeGeometry& geometry = state.ScannedVolume.Geometry;
        geometry.BytesPerSector = sectorSizes[layout & 3];
        geometry.SectorsPerCluster = in.Byte();
        const std::int32_t recordSize = recordSizes[(layout >> 2) & 3];
        const auto offsetShift = static_cast<std::int8_t>(in.Byte());
        const std::uint8_t extraSectors = in.Byte();
        Key = PickName(in);
        for (int i = 0, n = (layout >> 4) & 3; i < n; ++i) SubFolders.push_back(PickName(in));
        const std::int64_t size = static_cast<std::int64_t>(in.Bytes(4));

        auto record = in.Take(static_cast<std::size_t>(recordSize));
        record.resize(static_cast<std::size_t>(recordSize));
        state.MFT.MFTRecordSize = recordSize;
        state.MFT.MFTLoadSize = 3 * recordSize;

        auto volume = in.Rest();
        VolumeBytes = volume.size();
        const auto clusterBytes = static_cast<std::size_t>(geometry.ClusterBytes());
        std::size_t mftSectors = 0;
        if (clusterBytes != 0) {
            const std::size_t mftStart = (volume.size() + clusterBytes - 1) / clusterBytes * clusterBytes;
            const std::size_t mftClusters = (3 * static_cast<std::size_t>(recordSize) + clusterBytes - 1) / clusterBytes;
            volume.resize(mftStart + mftClusters * clusterBytes, std::byte{0});
            std::copy(record.begin(), record.end(), volume.begin() + static_cast<std::ptrdiff_t>(mftStart) + recordSize);
            state.MFT.MFTExtents = {{static_cast<std::int64_t>(mftStart / clusterBytes), static_cast<std::int64_t>(mftClusters)}};
            mftSectors = (volume.size() - VolumeBytes) / static_cast<std::size_t>(geometry.BytesPerSector);
        }
        geometry.TotalSectors = static_cast<std::int64_t>(VolumeBytes / static_cast<std::size_t>(geometry.BytesPerSector)) +
                                static_cast<std::int64_t>(mftSectors) + extraSectors;
        geometry.MFTCluster = 4;
        state.ScannedVolume.DriveName = "C:";
        state.ScannedVolume.Device = std::make_shared<MemoryVolumeDevice>(std::move(volume));

        state.Results.Write(Section, Key, MakeEntryValue(recordSize + offsetShift, size, "2020-01-15 12:00"));
        // as the scan would have seen it, so that the restore goes on to decode it
        state.Fingerprints.Add(recordSize, RecordFingerprint(record));
    }

    // The most bytes the volume's geometry says it holds.
    std::uint64_t GeometryBytes() const
    {
        const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
        return (static_cast<std::uint64_t>(std::max<std::int64_t>(geometry.TotalSectors, 0)) + 1) *
               static_cast<std::uint64_t>(geometry.BytesPerSector);
    }
};

// The faults the input picks for the scene's device, read before the scene: a kinds byte
// (bit 0 a stretch of bad sectors, bit 1 an end before the volume's, bit 2 a device that
// stops answering), the first bad sector (2 bytes) and the stretch's length less one
// (1 byte), the sector the device ends at (2 bytes), and the reads it answers (1 byte).
struct FaultPlan {
    std::uint64_t FirstBadSector = 0;
    std::uint64_t BadSectors = 0;
    std::optional<std::uint64_t> EndSector;
    std::optional<std::uint64_t> AnsweredReads;

    explicit FaultPlan(InputReader& in)
    {
        const std::uint8_t kinds = in.Byte();
        const std::uint32_t first = in.Bytes(2);
        const std::uint32_t length = in.Byte() + 1u;
        const std::uint32_t end = in.Bytes(2);
        const std::uint32_t answered = in.Byte();
        if (kinds & 1) FirstBadSector = first, BadSectors = length;
        if (kinds & 2) EndSector = end;
        if (kinds & 4) AnsweredReads = answered;
    }

    bool Any() const { return BadSectors > 0 || EndSector || AnsweredReads; }

    // A fresh device over `sound` with these faults, in sectors of `sectorBytes`.
    std::shared_ptr<test::FaultyDevice> Over(std::shared_ptr<const VolumeDevice> sound, std::uint64_t sectorBytes) const
    {
        auto device = std::make_shared<test::FaultyDevice>(std::move(sound));
        if (BadSectors > 0)
            device->BadRanges.push_back({FirstBadSector * sectorBytes, (FirstBadSector + BadSectors) * sectorBytes});
        if (EndSector) device->EndsAt = *EndSector * sectorBytes;
        if (AnsweredReads) device->AnswersReads = *AnsweredReads;
        return device;
    }
};

} // namespace velmora::fuzz
