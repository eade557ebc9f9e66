/*
 * Finds where a volume is mounted by matching it against the lines of a mountinfo text. MountOf
 * first gathers the source names and device numbers the volume may go by, then scans the lines in
 * order and answers with the first match; MountPointOf keeps only the path of that answer. The
 * overloads without a mountinfo argument read the calling process's own table, so they answer for
 * its mount namespace. PartitionDevicePath stands apart and looks up a partition's node in sysfs.
 */
#include "platform/MountPoint.h"

#include "text/TextFileReader.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

namespace velmora {

namespace {

// Falls back to the text as given, so a missing path or a source that is no path, such as tmpfs,
// can still be compared.
std::string Canonical(const std::string& path)
{
    std::error_code error;
    const auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical.string();
}

} // namespace

std::string UnescapeMountField(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Mountinfo writes a blank as \040, which gives 0 * 64 + 4 * 8 + 0 = 32. An escape cut off
        // by the end of the field is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

std::optional<std::string> MountPointOf(const std::string& volumePath, const std::string& mountinfo,
                                        const std::string& sysBlock)
{
    const auto mount = MountOf(volumePath, mountinfo, sysBlock);
    if (!mount) return std::nullopt;
    return mount->MountPoint;
}

std::optional<VolumeMount> MountOf(const std::string& volumePath, const std::string& mountinfo,
                                   const std::string& sysBlock)
{
    // The names and device numbers under which the volume can appear as a mount source.
    std::set<std::string> sources{Canonical(volumePath)};
    std::set<std::string> devices;
    struct stat info {};
    if (::stat(volumePath.c_str(), &info) == 0) {
        if (S_ISBLK(info.st_mode)) devices.insert(std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)));
        // An image file is mounted through a loop device, and mountinfo then names that device,
        // not the image; sysfs leads back to the image through loop/backing_file.
        if (S_ISREG(info.st_mode)) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(sysBlock, error)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("loop", 0) != 0) continue;
                const std::string backing = ReadFirstLine(entry.path() / "loop" / "backing_file");
                if (backing.empty() || Canonical(backing) != *sources.begin()) continue;
                sources.insert("/dev/" + name);
                devices.insert(ReadFirstLine(entry.path() / "dev"));
            }
        }
    }

    for (const std::string_view line : SplitLines(mountinfo)) {
        std::istringstream fields{std::string(line)};
        std::vector<std::string> field;
        for (std::string f; fields >> f;) field.push_back(f);
        // Optional fields such as shared:1 vary in number and end at a lone dash, so the source
        // and the super block's options are counted from there.
        std::size_t dash = 6;
        while (dash < field.size() && field[dash] != "-") ++dash;
        // As dash is at least 6, a line that passes also has the field[5] read below.
        if (field.size() < 5 || dash + 2 >= field.size()) continue;
        const std::string source = UnescapeMountField(field[dash + 2]);
        // The device number matches however the source is spelled; the canonical form resolves
        // symlinks such as those under /dev/disk.
        if (devices.count(field[2]) || sources.count(source) || sources.count(Canonical(source))) {
            // The per-mount options come first in field 6 ("rw,relatime"); the super
            // block's own options after the dash can also say ro.
            const bool readOnly = ("," + field[5] + ",").find(",ro,") != std::string::npos ||
                                  (dash + 3 < field.size() && ("," + field[dash + 3] + ",").find(",ro,") != std::string::npos);
            return VolumeMount{UnescapeMountField(field[4]), !readOnly};
        }
    }
    return std::nullopt;
}

namespace {

std::string SelfMountinfo() { return ReadWholeTextFile("/proc/self/mountinfo").value_or(std::string()); }

} // namespace

std::optional<std::string> MountPointOf(const std::string& volumePath)
{
    return MountPointOf(volumePath, SelfMountinfo());
}

std::optional<VolumeMount> MountOf(const std::string& volumePath)
{
    return MountOf(volumePath, SelfMountinfo());
}

std::optional<std::string> PartitionDevicePath(const std::string& diskPath, int number,
                                               const std::string& sysClassBlock)
{
    const std::string disk = std::filesystem::path(Canonical(diskPath)).filename().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(sysClassBlock) / disk, error)) {
        // The name is looked up rather than built, as its form varies: partition 1 is sda1 on sda
        // but nvme0n1p1 on nvme0n1.
        if (ReadFirstLine(entry.path() / "partition") == std::to_string(number))
            return "/dev/" + entry.path().filename().string();
    }
    return std::nullopt;
}

} // namespace velmora
