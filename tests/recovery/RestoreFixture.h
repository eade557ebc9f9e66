#pragma once

// A scan's state built by hand for restore and preview tests: a geometry, an MFT buffer
// holding the records a test lists, a volume whose bytes follow a pattern (or whatever
// the test says), a recording host and an output folder that goes away with the test.

#include "RecordBuilder.h"
#include "WholeFile.h"
#include "recovery/RestoreEngine.h"
#include "scan/RecordFingerprints.h"
#include "scan/ResultEntry.h"
#include "volume/VolumeDevice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace velmora::test {

// A folder made for one test and removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-recovery-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, symbolic links included, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The default volume content: a byte that depends on its offset, so a piece read from
// the wrong place shows.
inline char PatternByte(std::uint64_t offset)
{
    return static_cast<char>((offset * 0x9E3779B97F4A7C15ull) >> 56);
}

// A volume of 2^40 bytes computed on the fly. Records every read; refuses those a test
// picks.
class PatternDevice final : public VolumeDevice {
public:
    struct Read {
        std::uint64_t offset;
        std::size_t size;
    };
    std::function<char(std::uint64_t)> byteAt = PatternByte;
    std::function<bool(std::uint64_t offset, std::size_t size)> refuse;
    // The reads of file data: those of the MFT's records are left out.
    mutable std::vector<Read> reads;
    // Bytes from mftStart on that are these rather than the pattern: the MFT.
    std::uint64_t mftStart = 0;
    std::vector<std::byte> mft;

    std::byte ByteAt(std::uint64_t at) const
    {
        return at >= mftStart && at - mftStart < mft.size() ? mft[at - mftStart] : static_cast<std::byte>(byteAt(at));
    }

    bool Exists() const override { return true; }
    DeviceRead ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const override
    {
        if (offset < mftStart || offset - mftStart >= mft.size()) reads.push_back({offset, buffer.size()});
        if (refuse && refuse(offset, buffer.size())) {
            std::fill(buffer.begin(), buffer.end(), std::byte{0});
            return DeviceRead::FailsAfter(0);
        }
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = ByteAt(offset + i);
        return DeviceRead::Whole(buffer.size());
    }
};

// A run list of absolute runs, each written with a 4-byte length and a 4-byte offset.
inline std::vector<std::byte> RunListBytes(const std::vector<DataRun>& runs)
{
    std::vector<std::byte> bytes;
    std::int64_t previous = 0;
    for (const auto& run : runs) {
        bytes.push_back(std::byte{0x44});
        const std::size_t at = bytes.size();
        PutLE(bytes, at, static_cast<std::uint32_t>(run.Count), 4);
        PutLE(bytes, at + 4, static_cast<std::uint64_t>(run.LCN - previous), 4);
        previous = run.LCN;
    }
    bytes.push_back(std::byte{0});
    return bytes;
}

// A restore's host that records what it was asked.
class RestoreTestHost : public RestoreHost {
public:
    std::vector<int> gauge;
    std::size_t pumps = 0;
    std::function<void()> onPump;
    std::chrono::milliseconds pumpInterval{0};

    void PumpEvents() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    void SetGauge(int percent) override { gauge.push_back(percent); }
    std::chrono::milliseconds PumpInterval() const override { return pumpInterval; }
};

// The state a scan of a 512-byte-sector, 4 KiB-cluster volume leaves, with 1 KiB
// records at MFT positions a test fills. The MFT lies far out, at cluster MFTCluster,
// where no test puts a file's data.
struct RestoreScene {
    static constexpr std::int32_t RecordSize = 1024;
    static constexpr std::int32_t MFTRecords = 64;
    static constexpr std::uint64_t ClusterBytes = 4096;
    static constexpr std::int64_t MFTCluster = 1 << 24;
    static constexpr const char16_t* Root = u"C:\\";

    ScanState state;
    std::shared_ptr<PatternDevice> device = std::make_shared<PatternDevice>();
    RestoreTestHost host;
    TempFolder out;

    RestoreScene()
    {
        state.ScannedVolume.DriveName = "C:";
        state.ScannedVolume.Device = device;
        state.ScannedVolume.Geometry = {512, 8, 0x7FFFFFFF, 4};
        state.MFT.MFTRecordSize = RecordSize;
        state.MFT.MFTLoadSize = MFTRecords * RecordSize;
        device->mft.assign(static_cast<std::size_t>(MFTRecords * RecordSize), std::byte{0});
        PlaceMFTAt(MFTCluster);
    }

    // Moves the MFT to cluster `lcn`: for a volume too small to reach MFTCluster.
    void PlaceMFTAt(std::int64_t lcn)
    {
        state.MFT.MFTExtents = {{lcn, MFTRecords * RecordSize / static_cast<std::int64_t>(ClusterBytes)}};
        device->mftStart = static_cast<std::uint64_t>(lcn) * ClusterBytes;
    }

    // Puts the record at `record` and lists it as `key` in the root folder.
    void List(std::int64_t record, const std::u16string& key, const RecordBuilder& builder, std::int64_t size = 1)
    {
        const auto bytes = builder.Build();
        std::copy(bytes.begin(), bytes.end(), device->mft.begin() + record * RecordSize);
        state.Results.Write(Root, key, MakeEntryValue(record * RecordSize, size, "2020-01-15 12:00:00"));
        state.Fingerprints.Add(record * RecordSize, RecordFingerprint(bytes));
    }
    void ListResident(std::int64_t record, const std::u16string& key, const std::string& data)
    {
        std::vector<std::byte> value;
        for (const char c : data) value.push_back(static_cast<std::byte>(c));
        List(record, key, RecordBuilder(RecordSize).Resident(0x80, value), static_cast<std::int64_t>(data.size()));
    }
    void ListRuns(std::int64_t record, const std::u16string& key, std::uint64_t size, const std::vector<DataRun>& runs)
    {
        List(record, key, RecordBuilder(RecordSize).NonResident(0x80, size, RunListBytes(runs)),
             static_cast<std::int64_t>(size));
    }

    // The volume's bytes from cluster `lcn` on.
    std::string VolumeBytes(std::uint64_t lcn, std::uint64_t length) const
    {
        std::string bytes(static_cast<std::size_t>(length), '\0');
        for (std::uint64_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(device->ByteAt(lcn * ClusterBytes + i));
        return bytes;
    }

    static RestoreItem Item(const std::u16string& key, std::int64_t row = 1, std::vector<std::u16string> folders = {})
    {
        return {Root, key, row, std::move(folders)};
    }
    RestoreResult Restore(const std::vector<RestoreItem>& items)
    {
        return RestoreFiles(state, host, out.Path().string(), items);
    }
    std::string Output(const std::string& name) const { return ReadWholeFile(out / name); }
};

} // namespace velmora::test
