/*
 * Checks that a boot sector is turned into a volume geometry or refused with the field at fault,
 * and that the copy in the last sector is used when sector 0 fails. Each test builds the device's
 * bytes, sets the volume's device size if the backup is to be found, and runs the read. The result
 * shows in two places: the returned problem with its offset, and the volume's own geometry,
 * problem, fault and backup flag. A fake device that refuses chosen reads and records the sizes
 * asked for covers the failures of the device itself.
 */
#include "volume/BootSector.h"

#include "BootSectorBytes.h"
#include "FakeDevices.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using test::RecordedVolume;

using BootFields = test::BootSectorFields;

// Bytes past the fields stay zero, so a larger `size` gives a boot sector followed by blank space,
// as in a sector of 4096 bytes.
std::vector<std::byte> BootSector(const BootFields& fields, std::size_t size = 512)
{
    std::vector<std::byte> sector(size);
    test::PutBootSector(sector, fields);
    return sector;
}

// A 64-sector volume whose last sector holds an intact backup boot sector.
constexpr BootFields IntactBackup{512, 1, 63, 4, 8};

std::vector<std::byte> VolumeWithBackup(const std::vector<std::byte>& first, const BootFields& backup = IntactBackup)
{
    // The image has 64 sectors of 512 bytes, 32768 in all, and the backup starts at 32256. `first`
    // may be longer than one sector: a 4096-byte one fills sectors 0 to 7 and stays clear of the
    // backup, and the clamp keeps a longer one inside the image.
    std::vector<std::byte> image(512 * 64);
    std::copy(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(std::min(first.size(), image.size())),
              image.begin());
    const auto last = BootSector(backup);
    std::copy(last.begin(), last.end(), image.end() - 512);
    return image;
}

TEST(ReadBootSector, DecodesOrRefusesTheGeometryAndFallsBackToTheBackup)
{
    using enum BootSectorProblem;
    // `expected` matters only where `problem` is None; the refused cases leave it empty.
    struct Case {
        const char* name;
        BootFields fields;
        BootSectorProblem problem;
        std::uint64_t at; // the offending field's offset in the boot sector
        VolumeGeometry expected;
    };
    // The values stand in the order bytes per sector, sectors per cluster, total sectors, MFT
    // cluster, mirror cluster, file record size, index record size. The size bytes can be a count
    // or a negative power of two: 0xF6 is -10, so a record has 2^10 = 1024 bytes, and 0xF4 as
    // sectors per cluster is -12, so 4096 sectors of 512 bytes make 2 MiB. For the limits on the
    // MFT, 32767 sectors at 8 per cluster give 4095 whole clusters, so 4094 is the last valid one
    // and 4095 is refused.
    const Case cases[] = {
        {"ordinary volume", {}, None, 0, {512, 8, 32767, 4, 2, 1024}},
        {"4096-byte sectors", {4096, 1, 8191, 6, 2, 1}, None, 0, {4096, 1, 8191, 6, 2, 4096}},
        {"64 KiB clusters", {512, 128, 65535, 2, 1, 0xF6, 0xF4}, None, 0, {512, 128, 65535, 2, 1, 1024}},
        {"128 sectors per cluster is a count", {512, 0x80, 65535, 2, 1, 0xF6, 0xF4}, None, 0, {512, 128, 65535, 2, 1, 1024}},
        {"0xF4 is 2^12 sectors: 2 MiB clusters", {512, 0xF4, 1 << 20, 2, 1, 0xF6, 0xF4}, None, 0, {512, 4096, 1 << 20, 2, 1, 1024}},
        {"0xF7 with 4 KiB sectors: 2 MiB clusters", {4096, 0xF7, 1 << 20, 2, 1, 0xF4, 0xF4}, None, 0, {4096, 512, 1 << 20, 2, 1, 4096}},
        {"total sectors 2^31", {512, 8, 0x80000000, 4}, None, 0, {512, 8, 0x80000000, 4, 2, 1024}},
        {"total sectors above 2^32: 3 TiB", {512, 8, 0x180000000, 4}, None, 0, {512, 8, 0x180000000, 4, 2, 1024}},
        {"MFT cluster above 2^32", {512, 8, 0x1000000000, 0x100000004}, None, 0, {512, 8, 0x1000000000, 0x100000004, 2, 1024}},
        {"MFT in the volume's last cluster", {512, 8, 32767, 4094}, None, 0, {512, 8, 32767, 4094, 2, 1024}},
        {"no mirror named", {512, 8, 32767, 4, 0}, None, 0, {512, 8, 32767, 4, 0, 1024}},
        {"file records of one 4 KiB cluster", {512, 8, 32767, 4, 2, 1}, None, 0, {512, 8, 32767, 4, 2, 4096}},
        {"file records of two 512-byte clusters", {512, 1, 32767, 4, 2, 2, 8}, None, 0, {512, 1, 32767, 4, 2, 1024}},

        {"no NTFS name", {.oem = "MSDOS5.0"}, NotNTFS, 0x03, {}},
        {"256 bytes per sector", {256, 8, 32767, 4}, BadSectorSize, 0x0B, {}},
        {"3000 bytes per sector", {3000, 8, 32767, 4}, BadSectorSize, 0x0B, {}},
        {"65535 bytes per sector", {65535, 8, 32767, 4}, BadSectorSize, 0x0B, {}},
        {"8192 bytes per sector", {8192, 1, 32767, 4}, BadSectorSize, 0x0B, {}},
        {"no sectors per cluster", {512, 0, 32767, 4}, BadSectorsPerCluster, 0x0D, {}},
        {"3 sectors per cluster", {512, 3, 32767, 4}, BadSectorsPerCluster, 0x0D, {}},
        {"0x81 would be 2^127 sectors", {512, 0x81, 1 << 20, 2}, BadSectorsPerCluster, 0x0D, {}},
        {"0xF3 would be 4 MiB clusters", {512, 0xF3, 1 << 20, 2}, ClusterTooLarge, 0x0D, {}},
        {"1024 sectors of 4 KiB: 4 MiB clusters", {4096, 0xF6, 1 << 20, 2}, ClusterTooLarge, 0x0D, {}},
        {"total sectors 0", {512, 8, 0, 4}, NoSectors, 0x28, {}},
        {"total sectors 2^63 is damage", {512, 8, 0x8000000000000000, 4}, VolumeTooLarge, 0x28, {}},
        {"a byte count past 2^63 is damage", {512, 8, 0x0100000000000000, 4}, VolumeTooLarge, 0x28, {}},
        {"MFT cluster 0", {512, 8, 32767, 0}, NoMFTCluster, 0x30, {}},
        {"MFT one past the last cluster", {512, 8, 32767, 4095}, MFTOutsideVolume, 0x30, {}},
        {"MFT cluster 2^63 is damage", {512, 8, 32767, 0x8000000000000000}, MFTOutsideVolume, 0x30, {}},
        {"mirror past the last cluster", {512, 8, 32767, 4, 5000}, MFTMirrorOutsideVolume, 0x38, {}},
        {"no file record size", {512, 8, 32767, 4, 2, 0}, BadFileRecordSize, 0x40, {}},
        {"file records of 3 clusters", {512, 8, 32767, 4, 2, 3}, BadFileRecordSize, 0x40, {}},
        {"file records of 2^8 bytes", {512, 8, 32767, 4, 2, 0xF8}, BadFileRecordSize, 0x40, {}},
        {"file records of 2^17 bytes", {512, 8, 32767, 4, 2, 0xEF}, BadFileRecordSize, 0x40, {}},
        {"file records of 2^31 bytes", {512, 8, 32767, 4, 2, 0xE1}, BadFileRecordSize, 0x40, {}},
        {"file records of 64 clusters of 4 KiB", {512, 8, 32767, 4, 2, 64}, BadFileRecordSize, 0x40, {}},
        {"no index record size", {512, 8, 32767, 4, 2, 0xF6, 0}, BadIndexRecordSize, 0x44, {}},
        {"index records of 0x80: 2^128 bytes", {512, 8, 32767, 4, 2, 0xF6, 0x80}, BadIndexRecordSize, 0x44, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto boot = BootSector(c.fields, 4096);
        // The geometry starts with values that fit no case, so a field the read forgets to set or
        // to clear shows up. The device size is not set here, which keeps the backup out of this
        // first half.
        RecordedVolume alone(boot, {999, 99, 99, 99});
        const BootSectorRead read = ReadBootSector(alone.volume);
        EXPECT_EQ(read.Problem, c.problem);
        EXPECT_EQ(read.At, c.at);
        if (read) {
            EXPECT_EQ(alone.volume.Problem, VolumeProblem::None);
            EXPECT_EQ(alone.volume.Geometry.BytesPerSector, c.expected.BytesPerSector);
            EXPECT_EQ(alone.volume.Geometry.SectorsPerCluster, c.expected.SectorsPerCluster);
            EXPECT_EQ(alone.volume.Geometry.TotalSectors, c.expected.TotalSectors);
            EXPECT_EQ(alone.volume.Geometry.MFTCluster, c.expected.MFTCluster);
            EXPECT_EQ(alone.volume.Geometry.MFTMirrorCluster, c.expected.MFTMirrorCluster);
            EXPECT_EQ(alone.volume.Geometry.FileRecordBytes, c.expected.FileRecordBytes);
            // An accepted boot sector has no need of its backup, so the second half is for refused
            // ones.
            continue;
        }
        // Nothing of a refused boot sector is kept; the size it was read with stays.
        EXPECT_EQ(alone.volume.Problem, c.problem == NotNTFS ? VolumeProblem::NotNTFS : VolumeProblem::BootSectorDamaged);
        // 512 is the size of the read that succeeded, not a value taken from the boot sector,
        // which in some cases claims 256 or 3000. The 999 set at the start must be gone as well.
        EXPECT_EQ(alone.volume.Geometry.BytesPerSector, 512);
        EXPECT_EQ(alone.volume.Geometry.SectorsPerCluster, 0);
        EXPECT_EQ(alone.volume.Geometry.TotalSectors, 0);
        EXPECT_EQ(alone.volume.Geometry.MFTCluster, 0);

        // The same bad sector 0 now has an intact backup behind it. The backup's 63 sectors and
        // mirror cluster 8 differ from what the refused cases hold, so finding them in the
        // geometry proves where it was read from.
        RecordedVolume withBackup(VolumeWithBackup(boot));
        // The last sector can only be found from the device's size, so this must be set before the
        // read.
        withBackup.volume.DeviceBytes = withBackup.device->Bytes().size();
        EXPECT_TRUE(ReadBootSector(withBackup.volume));
        EXPECT_TRUE(withBackup.volume.UsedBackupBootSector);
        EXPECT_EQ(withBackup.volume.Problem, VolumeProblem::None);
        EXPECT_EQ(withBackup.volume.BootSectorFault.Problem, c.problem) << "what was wrong with sector 0 is kept";
        EXPECT_EQ(withBackup.volume.BootSectorFault.At, c.at);
        EXPECT_EQ(withBackup.volume.Geometry.TotalSectors, 63);
        EXPECT_EQ(withBackup.volume.Geometry.MFTMirrorCluster, 8);
    }
}

// When the backup is no better, the outcome names what is wrong with sector 0, and a
// volume where neither bears NTFS's name is told apart from a damaged NTFS volume.
TEST(ReadBootSector, WhenTheBackupFailsTooTheOutcomeNamesSectorZero)
{
    using enum BootSectorProblem;
    // A blank sector has no NTFS name at offset 3, so it fails on the name before any size is
    // looked at.
    const std::vector<std::byte> zeros(512);
    struct Case {
        const char* name;
        std::vector<std::byte> first;
        BootFields backup;
        BootSectorProblem problem;
        std::uint64_t at;
        VolumeProblem volumeProblem;
    };
    // In each case both copies fail, for different reasons, so the reported problem shows which
    // copy it speaks of. The wiped sector 0 counts as damaged NTFS because its backup still bears
    // the name and fails only on its 0 total sectors. With "EXFAT   " in the backup, neither copy
    // points to NTFS.
    const Case cases[] = {
        {"3000 bytes per sector, backup with 3 sectors per cluster", BootSector({3000, 8, 32767, 4}),
         {512, 3, 63, 4}, BadSectorSize, 0x0B, VolumeProblem::BootSectorDamaged},
        {"no sectors, backup with its MFT past the end", BootSector({512, 8, 0, 4}), {512, 1, 63, 99},
         NoSectors, 0x28, VolumeProblem::BootSectorDamaged},
        {"sector 0 wiped, backup damaged", zeros, {512, 1, 0, 4}, NotNTFS, 0x03, VolumeProblem::BootSectorDamaged},
        {"neither bears NTFS's name", zeros, {.oem = "EXFAT   "}, NotNTFS, 0x03, VolumeProblem::NotNTFS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedVolume f(VolumeWithBackup(c.first, c.backup));
        f.volume.DeviceBytes = f.device->Bytes().size();
        const BootSectorRead read = ReadBootSector(f.volume);
        EXPECT_EQ(read.Problem, c.problem);
        EXPECT_EQ(read.At, c.at);
        // The flag means that the geometry came from the backup, not that the backup was tried.
        EXPECT_FALSE(f.volume.UsedBackupBootSector);
        EXPECT_EQ(f.volume.BootSectorFault.Problem, c.problem);
        EXPECT_EQ(f.volume.Problem, c.volumeProblem);
    }
}

// A sector 0 the device cannot read is as good a reason to read the backup as a damaged one.
TEST(ReadBootSector, AnUnreadableSectorZeroIsReadFromItsBackup)
{
    RecordedVolume f(VolumeWithBackup(BootSector(IntactBackup)));
    f.volume.DeviceBytes = f.device->Bytes().size();
    // The refusal goes by offset alone, so a larger read at 0 fails too, while the backup at 32256
    // can still be read.
    f.device->refuse = [](std::uint64_t offset, std::size_t) { return offset == 0; };
    EXPECT_TRUE(ReadBootSector(f.volume));
    EXPECT_TRUE(f.volume.UsedBackupBootSector);
    EXPECT_EQ(f.volume.BootSectorFault.Problem, BootSectorProblem::Unreadable);
    EXPECT_EQ(f.volume.Geometry.TotalSectors, 63);

    // The second read runs on the same volume, whose flag is true from the first. It has to come
    // back as false, so the outcome of an earlier read must not survive a later one.
    f.device->refuse = [](std::uint64_t, std::size_t) { return true; };
    EXPECT_EQ(ReadBootSector(f.volume).Problem, BootSectorProblem::Unreadable);
    EXPECT_FALSE(f.volume.UsedBackupBootSector);
    EXPECT_EQ(f.volume.Problem, VolumeProblem::BootSectorDamaged);
}

TEST(ReadBootSector, TriesEveryReadSizeUpTo4096)
{
    RecordedVolume f(BootSector({4096, 1, 8191, 6}, 4096));
    // This stands for a device that answers only in whole 4096-byte sectors, so the smaller sizes
    // have to fail before one works.
    f.device->refuse = [](std::uint64_t, std::size_t size) { return size < 4096; };
    EXPECT_TRUE(ReadBootSector(f.volume));
    EXPECT_EQ(f.volume.Geometry.BytesPerSector, 4096);
    // The sizes go up in steps of 512: 512, 1024, and so on to 4096, which is the eighth read and
    // the first to be answered. The assertion stops the test before the loop could index past a
    // shorter list.
    ASSERT_EQ(f.device->reads.size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(f.device->reads[k].size, 512 * (k + 1));
}

TEST(ReadBootSector, UnreadableVolumeFailsAfterEightAttempts)
{
    RecordedVolume f(BootSector({}));
    // No size is ever answered, so the attempts must end by themselves. With no device size set,
    // no reads of a backup are added to the eight.
    f.device->refuse = [](std::uint64_t, std::size_t) { return true; };
    EXPECT_EQ(ReadBootSector(f.volume).Problem, BootSectorProblem::Unreadable);
    EXPECT_EQ(f.device->reads.size(), 8u);
    // After the last attempt the volume keeps the size that was tried last, although nothing was
    // read with it.
    EXPECT_EQ(f.volume.Geometry.BytesPerSector, 4096);
}

// NTFS keeps a copy of the boot sector in the volume's last sector.
TEST(ReadBootSector, ADamagedBootSectorIsReadFromItsBackup)
{
    struct Case {
        const char* name;
        std::int32_t sectorBytes;
        bool knownSize;
        bool backupIntact;
        bool usable;
    };
    // Only a backup that is both intact and findable makes the volume usable. Each of the failing
    // cases takes away one of these two conditions.
    const Case cases[] = {
        {"backup in the last 512-byte sector", 512, true, true, true},
        {"backup in the last 4096-byte sector", 4096, true, true, true},
        {"device size unknown", 512, false, true, false},
        {"backup damaged as well", 512, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0xF4 gives records of 2^12 = 4096 bytes, a size that suits both sector sizes, so the
        // same fields serve every case.
        const BootFields fields{static_cast<std::uint64_t>(c.sectorBytes), 8, 63, 4, 0, 0xF4, 0xF4};
        std::vector<std::byte> image(static_cast<std::size_t>(c.sectorBytes) * 64);
        auto backup = BootSector(fields, static_cast<std::size_t>(c.sectorBytes));
        // Offset 0x0D holds the sectors per cluster, and 0 is refused there. The NTFS name stays,
        // so the backup is recognised as NTFS but not usable.
        if (!c.backupIntact) backup[0x0D] = std::byte{0};
        // The backup starts one sector of the case's own size before the end: at 32256 of 32768
        // bytes, or at 258048 of 262144. Sector 0 gives no hint of which, so the read has to find
        // the backup at either distance.
        std::copy(backup.begin(), backup.end(), image.end() - c.sectorBytes);
        image[3] = std::byte{'X'}; // sector 0: no geometry at all
        RecordedVolume f(image);
        if (c.knownSize) f.volume.DeviceBytes = image.size();
        EXPECT_EQ(static_cast<bool>(ReadBootSector(f.volume)), c.usable);
        EXPECT_EQ(f.volume.UsedBackupBootSector, c.usable);
        // With the size unknown, only sector 0 was seen and it has no NTFS name, hence NotNTFS. A
        // damaged backup that still bears the name turns the verdict into BootSectorDamaged.
        EXPECT_EQ(f.volume.Problem, c.usable ? VolumeProblem::None
                                   : c.knownSize ? VolumeProblem::BootSectorDamaged : VolumeProblem::NotNTFS);
        if (c.usable) {
            EXPECT_EQ(f.volume.Geometry.BytesPerSector, c.sectorBytes);
            EXPECT_EQ(f.volume.Geometry.TotalSectors, 63);
            EXPECT_EQ(f.volume.Geometry.MFTCluster, 4);
        }
    }
}

} // namespace
} // namespace velmora
