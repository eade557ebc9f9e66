/*
 * Checks which volumes ListDrives offers, in what order and under which designators. FakeMachine
 * builds the folders that stand for sysfs and the udev records, and answers the probe from a map,
 * so no real disk is involved. A test first describes disks, partitions and contents, then calls
 * List, which passes all of it to ListDrives together with extra volume paths. The last test works
 * without the fake machine: it runs the blkid probe on real image files and lists the drives of
 * the computer it runs on.
 */
#include "platform/DriveList.h"

#include "platform/BlkidProbe.h"

#include "FixtureManifest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// sysfs counts sizes in units of 512 bytes whatever the disk's own sector size; this division
// leaves no remainder, so the size comes back as exactly 237 GB.
constexpr std::uint64_t Sectors237GB = 237'000'000'000 / 512;

// A machine's /sys/class/block, /run/udev/data and disk contents, built in a temp folder.
// Partitions live inside their disk's folder and are linked from the top, as in sysfs.
class FakeMachine {
public:
    // The process id keeps test programs running at the same time apart, and the counter does so
    // for several machines within one process.
    FakeMachine()
        : root_(fs::temp_directory_path() / ("velmora-drives-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(counter_++)))
    {
        fs::create_directories(root_ / "sys");
        fs::create_directories(root_ / "udev");
    }
    ~FakeMachine() { fs::remove_all(root_); }

    // Without a device number the dev file is still written, holding just a line break, so a
    // volume listed by such a test got by without a udev record.
    void Disk(const std::string& name, std::uint64_t sectors, bool removable, const std::string& dev = "")
    {
        const fs::path folder = root_ / "sys" / name;
        fs::create_directories(folder);
        Write(folder / "size", std::to_string(sectors));
        Write(folder / "removable", removable ? "1" : "0");
        Write(folder / "dev", dev);
    }

    void Partition(const std::string& disk, const std::string& name, std::uint64_t sectors, const std::string& dev = "")
    {
        const fs::path folder = root_ / "sys" / disk / name;
        fs::create_directories(folder);
        Write(folder / "size", std::to_string(sectors));
        Write(folder / "partition", "1");
        Write(folder / "dev", dev);
        // The target is relative and resolves from the folder that holds the link: sys/sda1 leads
        // to sys/sda/sda1. Whether the disk is removable is written only in the parent folder, so
        // it has to be found through this link.
        fs::create_directory_symlink(fs::path(disk) / name, root_ / "sys" / name);
    }

    // A second call for the same path replaces the first, which lets a test give many devices
    // plain NTFS and then add labels to a few.
    void Contents(const std::string& devicePath, VolumeProbe probe) { contents_[devicePath] = std::move(probe); }

    // udev names the record of a block device by the letter b and its device number, as in b8:1,
    // so dev must match the number given to Disk or Partition.
    void UdevRecord(const std::string& dev, const std::string& text) { Write(root_ / "udev" / ("b" + dev), text); }

    // The file has to exist before it can be resized. Growing it writes no data, so on file
    // systems with sparse files even an image of 4.7 GB takes almost no space.
    std::string Image(const std::string& name, std::uint64_t bytes)
    {
        const fs::path path = root_ / name;
        std::ofstream(path).close();
        fs::resize_file(path, bytes);
        return path.string();
    }
    // Gives a path inside the machine's folder without creating anything there.
    std::string Missing(const std::string& name) const { return (root_ / name).string(); }

    std::vector<DriveEntry> List(const std::vector<std::string>& volumePaths = {}) const
    {
        // A path that was given no contents gets a default VolumeProbe instead of an error, as
        // happens for the whole disk sda when only its partitions were described.
        const auto probe = [this](const std::string& path) {
            const auto found = contents_.find(path);
            return found == contents_.end() ? VolumeProbe{} : found->second;
        };
        return ListDrives((root_ / "sys").string(), "/dev", (root_ / "udev").string(), probe, volumePaths);
    }

private:
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text << "\n"; }

    static inline int counter_ = 0;
    fs::path root_;
    std::map<std::string, VolumeProbe> contents_;
};

VolumeProbe NTFS(const std::string& label = "") { return {ProbeStatus::Probed, "ntfs", label}; }
VolumeProbe Denied() { return {ProbeStatus::Denied, "", ""}; }

std::vector<std::string> Texts(const std::vector<DriveEntry>& drives)
{
    std::vector<std::string> texts;
    for (const DriveEntry& drive : drives) texts.push_back(drive.Text);
    return texts;
}

TEST(DriveListTest, ListsFixedNTFSVolumesInNaturalOrderThenTheGivenPaths)
{
    FakeMachine machine;
    machine.Disk("sda", 2 * Sectors237GB, false);
    machine.Partition("sda", "sda1", Sectors237GB);
    machine.Partition("sda", "sda2", 1'000'000);
    machine.Partition("sda", "sda10", 20'000'000);
    machine.Disk("sdb", 64'000'000, true);
    machine.Partition("sdb", "sdb1", 63'000'000);
    // Devices skipped by kind or size still carry NTFS here, so only those rules keep them out.
    machine.Disk("sr0", 1'400'000, false);
    machine.Disk("zram0", 8'000'000, false);
    machine.Disk("ram0", 8'000, false);
    machine.Disk("loop0", 2'000'000, false);
    machine.Disk("loop1", 0, false);
    machine.Disk("nvme0n1", 1'000'000'000, false);
    machine.Partition("nvme0n1", "nvme0n1p3", 500'000'000);
    for (const char* device : {"/dev/sda1", "/dev/sda10", "/dev/sdb1", "/dev/sr0", "/dev/zram0", "/dev/ram0",
                               "/dev/loop0", "/dev/loop1", "/dev/nvme0n1p3"})
        machine.Contents(device, NTFS());
    machine.Contents("/dev/sda1", NTFS("Windows"));
    machine.Contents("/dev/loop0", NTFS("Backup"));
    machine.Contents("/dev/sda2", {ProbeStatus::Probed, "ext4", "home"});
    const std::string image = machine.Image("usb stick.img", 4'700'000'000);
    machine.Contents(image, NTFS("Stick"));
    const std::string missing = machine.Missing("gone.img");

    const std::vector<DriveEntry> drives = machine.List({image, missing});

    // Sizes come from sectors: 20'000'000 * 512 is 10.24 GB and shows as 10 GB. The ext4 partition
    // sda2, the removable sdb1 and the empty loop1 use up no designator. Paths given by the caller
    // follow the found devices in their own order, and the one without a file keeps its place with
    // 0 bytes.
    const std::vector<std::string> expected = {
        "C:\\ (NTFS)  /dev/loop0  Backup  1.0 GB",
        "D:\\ (NTFS)  /dev/nvme0n1p3  256 GB",
        "E:\\ (NTFS)  /dev/sda1  Windows  237 GB",
        "F:\\ (NTFS)  /dev/sda10  10 GB",
        "G:\\ (NTFS)  " + image + "  Stick  4.7 GB",
        "H:\\ (NTFS)  " + missing + "  0 bytes",
    };
    EXPECT_EQ(Texts(drives), expected);
    ASSERT_EQ(drives.size(), expected.size());
    const DriveEntry sda1{"E:", "/dev/sda1", "Windows", 237'000'000'000, expected[2]};
    EXPECT_EQ(drives[2], sda1);
    EXPECT_EQ(drives[4].SizeBytes, 4'700'000'000u);
}

TEST(DriveListTest, AsksUdevAboutDevicesThatMayNotBeRead)
{
    FakeMachine machine;
    machine.Disk("sda", 4'000'000, false, "8:0");
    machine.Partition("sda", "sda1", 1'000'000, "8:1");
    machine.Partition("sda", "sda2", 1'000'000, "8:2");
    machine.Partition("sda", "sda3", 1'000'000, "8:3");
    for (const char* device : {"/dev/sda", "/dev/sda1", "/dev/sda2", "/dev/sda3"}) machine.Contents(device, Denied());
    // The label has to come from ID_FS_LABEL_ENC, where \x20 stands for a blank; ID_FS_LABEL has
    // an underscore in its place and would give My_Disk.
    machine.UdevRecord("8:1", "S:disk/by-label/My_Disk\nE:ID_FS_TYPE=ntfs\nE:ID_FS_LABEL=My_Disk\n"
                              "E:ID_FS_LABEL_ENC=My\\x20Disk\nE:ID_FS_USAGE=filesystem");
    machine.UdevRecord("8:2", "E:ID_FS_TYPE=ext4\nE:ID_FS_LABEL=home");
    // A partition table is not a file system, so the whole disk stays out of the list.
    machine.UdevRecord("8:0", "E:ID_PART_TABLE_TYPE=gpt"); // sda3 has no record at all

    EXPECT_EQ(Texts(machine.List()), std::vector<std::string>{"C:\\ (NTFS)  /dev/sda1  My Disk  512 MB"});
}

TEST(DriveListTest, DesignatorsEndAtZ)
{
    FakeMachine machine;
    for (int i = 0; i < 20; ++i) {
        machine.Disk("loop" + std::to_string(i), 2'000, false);
        machine.Contents("/dev/loop" + std::to_string(i), NTFS());
    }
    std::vector<std::string> images;
    for (int i = 0; i < 6; ++i) images.push_back(machine.Image("image" + std::to_string(i) + ".img", 1'000));

    const std::vector<DriveEntry> drives = machine.List(images);

    // 20 devices and 6 images make 26 volumes for 24 designators, so the last two images are
    // dropped.
    ASSERT_EQ(drives.size(), 24u);
    // Natural order puts loop19 last of the twenty; sorted as plain text, loop9 would stand here.
    EXPECT_EQ(drives[19].Text, "V:\\ (NTFS)  /dev/loop19  1.0 MB");
    EXPECT_EQ(drives[20].DevicePath, images[0]);
    EXPECT_EQ(drives[23].Designator, "Z:");
    EXPECT_EQ(drives[23].DevicePath, images[3]);
}

TEST(DriveListTest, BlkidReadsTheFileSystemOfAVolume)
{
    const std::string image = test::FixtureDir() + "/basic.img";
    const fs::path blank = fs::temp_directory_path() / ("velmora-blank-" + std::to_string(::getpid()) + ".img");
    std::ofstream(blank).close();
    fs::resize_file(blank, 1'048'576);

    const VolumeProbe ntfs = ProbeWithBlkid(image);
    EXPECT_EQ(ntfs.Status, ProbeStatus::Probed);
    EXPECT_EQ(ntfs.Type, "ntfs");
    EXPECT_EQ(ntfs.Label, "Basic");

    // A readable volume without a known file system counts as probed with an empty type; Failed is
    // kept for one that cannot be opened.
    const VolumeProbe nothing = ProbeWithBlkid(blank.string());
    EXPECT_EQ(nothing.Status, ProbeStatus::Probed);
    EXPECT_EQ(nothing.Type, "");
    EXPECT_EQ(ProbeWithBlkid(blank.string() + ".missing").Status, ProbeStatus::Failed);
    fs::remove(blank);

    // The machine's own list ends with the image, probed the same way.
    const std::vector<DriveEntry> drives = ListDrives({image});
    ASSERT_FALSE(drives.empty());
    // How many drives come before the image depends on the computer, so the expected text takes
    // over whatever designator the entry got.
    EXPECT_EQ(drives.back().Text, drives.back().Designator + "\\ (NTFS)  " + image + "  Basic  34 MB");
}

} // namespace
} // namespace velmora
