#include "platform/DriveList.h"

#include "text/Decimal.h"

#include <blkid/blkid.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t SysfsSectorSize = 512; // sysfs counts `size` in these, whatever the device's own
constexpr std::size_t MaxDesignators = 'Z' - 'C' + 1;

std::string ReadLine(const fs::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::uint64_t ParseNumber(const std::string& text) { return ParseDecimal<std::uint64_t>(text).value_or(0); }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Digit runs compare by value, so sda2 comes before sda10.
bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && std::isdigit(static_cast<unsigned char>(a[iEnd]))) ++iEnd;
            while (jEnd < b.size() && std::isdigit(static_cast<unsigned char>(b[jEnd]))) ++jEnd;
            // Without leading zeros the longer run is the larger number.
            std::string_view x(a.data() + i, iEnd - i), y(b.data() + j, jEnd - j);
            while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = iEnd;
            j = jEnd;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

bool IsSkippedKind(const std::string& name)
{
    return StartsWith(name, "ram") || StartsWith(name, "zram") || StartsWith(name, "sr");
}

// A partition inherits removability from its disk, the folder that holds it in sysfs.
bool IsRemovable(const fs::path& entry)
{
    std::error_code error;
    fs::path owner = entry;
    if (fs::exists(entry / "partition", error)) {
        const fs::path resolved = fs::canonical(entry, error);
        if (error) return false;
        owner = resolved.parent_path();
    }
    return ReadLine(owner / "removable") == "1";
}

// Decodes udev's \xNN escapes (ID_FS_LABEL_ENC keeps blanks and non-ASCII that way).
std::string DecodeUdevEscapes(const std::string& text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16).ptr == text.data() + i + 4) {
            decoded += static_cast<char>(value);
            i += 3;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// blkid_do_safeprobe's answer when it found more than one file system.
constexpr int AmbivalentProbe = -2;
// More signatures than this on one volume is a damaged image, not a history of formats.
constexpr int MaxSignatures = 16;

// The type of every file system signature libblkid finds, one probing function at a time.
std::vector<std::string> EverySignature(blkid_probe probe)
{
    std::vector<std::string> types;
    blkid_reset_probe(probe);
    for (int i = 0; i < MaxSignatures && blkid_do_probe(probe) == 0; ++i) {
        const char* type = nullptr;
        if (blkid_probe_lookup_value(probe, "TYPE", &type, nullptr) == 0) types.emplace_back(type);
    }
    return types;
}

// What the probe says, or udev's record when the device may not be read by this user.
VolumeProbe ProbeOrAskUdev(const ProbeFunction& probe, const std::string& devicePath, const std::string& udevData,
                           const std::string& deviceNumber)
{
    VolumeProbe found = probe(devicePath);
    if (found.Status == ProbeStatus::Denied && !deviceNumber.empty()) return ProbeWithUdev(udevData, deviceNumber);
    return found;
}

DriveEntry MakeEntry(std::size_t index, const std::string& devicePath, const std::string& label,
                     std::uint64_t sizeBytes)
{
    DriveEntry entry;
    entry.Designator = std::string(1, static_cast<char>('C' + index)) + ":";
    entry.DevicePath = devicePath;
    entry.Label = label;
    entry.SizeBytes = sizeBytes;
    entry.Text = DriveEntryText(entry.Designator, devicePath, label, sizeBytes);
    return entry;
}

struct FoundDevice {
    std::string Name;
    VolumeProbe Probe;
    std::uint64_t SizeBytes = 0;
};

std::vector<FoundDevice> FixedNTFSDevices(const std::string& sysClassBlock, const std::string& devRoot,
                                          const std::string& udevData, const ProbeFunction& probe)
{
    std::vector<FoundDevice> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(sysClassBlock, error)) {
        const fs::path entry = item.path();
        const std::string name = entry.filename().string();
        if (IsSkippedKind(name)) continue;
        // Size 0 also covers an empty card reader slot and a loop device without a backing file.
        const std::uint64_t sizeBytes = ParseNumber(ReadLine(entry / "size")) * SysfsSectorSize;
        if (sizeBytes == 0 || IsRemovable(entry)) continue;
        VolumeProbe volume = ProbeOrAskUdev(probe, devRoot + "/" + name, udevData, ReadLine(entry / "dev"));
        if (volume.Status == ProbeStatus::Probed && volume.Type == "ntfs")
            found.push_back({name, std::move(volume), sizeBytes});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return NaturalLess(a.Name, b.Name); });
    return found;
}

// An image file's length, or a block device's size from sysfs (it reads 0 through stat).
std::uint64_t VolumePathSize(const std::string& path, const struct stat& info, const std::string& sysClassBlock)
{
    if (S_ISREG(info.st_mode)) return static_cast<std::uint64_t>(info.st_size);
    if (!S_ISBLK(info.st_mode)) return 0;
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error) return 0;
    return ParseNumber(ReadLine(fs::path(sysClassBlock) / resolved.filename() / "size")) * SysfsSectorSize;
}

} // namespace

std::vector<DriveEntry> ListDrives(const std::string& sysClassBlock, const std::string& devRoot,
                                   const std::string& udevData, const ProbeFunction& probe,
                                   const std::vector<std::string>& volumePaths)
{
    std::vector<DriveEntry> drives;
    for (const FoundDevice& device : FixedNTFSDevices(sysClassBlock, devRoot, udevData, probe)) {
        if (drives.size() == MaxDesignators) return drives;
        drives.push_back(MakeEntry(drives.size(), devRoot + "/" + device.Name, device.Probe.Label, device.SizeBytes));
    }
    // A volume path is listed whatever it holds, even when it is missing: the user named it,
    // and the scan's own checks tell what is wrong with it better than leaving it out would.
    for (const std::string& path : volumePaths) {
        if (drives.size() == MaxDesignators) return drives;
        struct stat info {};
        const bool exists = ::stat(path.c_str(), &info) == 0;
        std::string deviceNumber;
        if (exists && S_ISBLK(info.st_mode))
            deviceNumber = std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
        const VolumeProbe volume = exists ? ProbeOrAskUdev(probe, path, udevData, deviceNumber) : VolumeProbe{};
        drives.push_back(MakeEntry(drives.size(), path, volume.Label, exists ? VolumePathSize(path, info, sysClassBlock) : 0));
    }
    return drives;
}

std::vector<DriveEntry> ListDrives(const std::vector<std::string>& volumePaths)
{
    return ListDrives("/sys/class/block", "/dev", "/run/udev/data", ProbeWithBlkid, volumePaths);
}

VolumeProbe ProbeWithBlkid(const std::string& devicePath)
{
    // Our own read-only descriptor: blkid never gets the chance to open the device otherwise.
    // O_NONBLOCK keeps an empty drive from waiting for media.
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {errno == EACCES || errno == EPERM ? ProbeStatus::Denied : ProbeStatus::Failed, {}, {}, {}};

    const VolumeProbe found = ProbeDescriptorWithBlkid(fd);
    ::close(fd);
    return found;
}

VolumeProbe ProbeDescriptorWithBlkid(int fd)
{
    VolumeProbe found{ProbeStatus::Failed, {}, {}, {}};
    if (blkid_probe probe = blkid_new_probe()) {
        if (blkid_probe_set_device(probe, fd, 0, 0) == 0 && blkid_probe_enable_superblocks(probe, 1) == 0 &&
            blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_LABEL) == 0 &&
            blkid_probe_enable_partitions(probe, 0) == 0) {
            const int result = blkid_do_safeprobe(probe);
            if (result == 0 || result == 1) found.Status = ProbeStatus::Probed; // 1: nothing recognised
            const char* value = nullptr;
            if (result == 0 && blkid_probe_lookup_value(probe, "TYPE", &value, nullptr) == 0) found.Type = value;
            if (result == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0) found.Label = value;
            if (result == AmbivalentProbe) found.AmbivalentTypes = EverySignature(probe);
        }
        blkid_free_probe(probe);
    }
    return found;
}

VolumeProbe ProbeWithUdev(const std::string& udevData, const std::string& deviceNumber)
{
    std::ifstream in(fs::path(udevData) / ("b" + deviceNumber));
    if (!in) return {ProbeStatus::Failed, {}, {}, {}};
    VolumeProbe found;
    std::string plainLabel, encodedLabel;
    for (std::string line; std::getline(in, line);) {
        if (StartsWith(line, "E:ID_FS_TYPE=")) found.Type = line.substr(13);
        if (StartsWith(line, "E:ID_FS_LABEL=")) plainLabel = line.substr(14);
        if (StartsWith(line, "E:ID_FS_LABEL_ENC=")) encodedLabel = DecodeUdevEscapes(line.substr(18));
    }
    // The plain label has blanks and odd characters replaced; the encoded one keeps them.
    found.Label = encodedLabel.empty() ? plainLabel : encodedLabel;
    return found;
}

std::string DriveEntryText(const std::string& designator, const std::string& devicePath, const std::string& label,
                           std::uint64_t sizeBytes)
{
    std::string text = designator + "\\ (NTFS)  " + devicePath;
    if (!label.empty()) text += "  " + label;
    return text + "  " + HumanSize(sizeBytes);
}

std::string HumanSize(std::uint64_t bytes)
{
    static constexpr const char* Units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");

    std::size_t index = 0;
    std::uint64_t unit = 1000;
    while (index + 1 < std::size(Units) && bytes / unit >= 1000) {
        unit *= 1000;
        ++index;
    }
    // Integer rounding, half up: no floating point to turn 9.95 into 9.9.
    const auto rounded = [bytes](std::uint64_t divisor) {
        return bytes / divisor + ((bytes % divisor) * 2 >= divisor ? 1 : 0);
    };
    std::uint64_t whole = rounded(unit);
    if (whole >= 1000 && index + 1 < std::size(Units)) { // 999.6 MB reads 1.0 GB
        unit *= 1000;
        ++index;
        whole = rounded(unit);
    }
    const std::uint64_t tenths = rounded(unit / 10);
    if (tenths < 100) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + Units[index];
    return std::to_string(whole) + " " + Units[index];
}

} // namespace velmora
