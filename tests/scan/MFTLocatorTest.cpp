/*
 * Checks how LocateMFT goes from a volume's boot sector to record 0, and from that record's data
 * runs to the extents of the MFT. Image writes a small volume in memory with a given record 0,
 * VolumeOn wraps its device, and LocateMFT fills in the Volume's geometry and an MFTLayout or
 * returns the check that failed. Damage is done to the image's bytes, or to the device's
 * behaviour, before that call. The last test compares the results on the fixture volumes with the
 * values in their manifest.
 */
#include "scan/MFTLocator.h"

#include "BootSectorBytes.h"
#include "FakeDevices.h"
#include "FixtureManifest.h"
#include "RecordBuilder.h"
#include "platform/FileVolumeDevice.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace velmora {
namespace {

using test::Bytes;
using test::PutLE;
using test::RecordBuilder;
using test::RecordingDevice;

constexpr std::int64_t MFTClusterOfImage = 16;

// A volume with one-sector clusters whose MFT record 0 lies at cluster 16.
std::shared_ptr<RecordingDevice> Image(std::int32_t bytesPerSector, const std::vector<std::byte>& record0)
{
    // 64 sectors against the 63 declared below: NTFS does not count the last one, which is kept
    // for the backup boot sector. Cluster 16 is byte 8,192 with 512-byte sectors and byte 65,536
    // with 4096-byte ones.
    std::vector<std::byte> bytes(static_cast<std::size_t>(bytesPerSector) * 64);
    const auto recordBytes = bytesPerSector == 4096 ? 4096u : 1024u;
    // Mirror cluster 0 names no mirror, so a damaged record 0 fails the check unless a test writes
    // a mirror cluster into the boot sector itself.
    test::PutBootSector(bytes, {.bytesPerSector = static_cast<std::uint64_t>(bytesPerSector),
                                .sectorsPerCluster = 1,
                                .totalSectors = 63,
                                .mftCluster = MFTClusterOfImage,
                                .mirrorCluster = 0,
                                .fileRecord = test::EncodedRecordSize(recordBytes, static_cast<std::size_t>(bytesPerSector)),
                                .indexRecord = test::EncodedRecordSize(4096, static_cast<std::size_t>(bytesPerSector))});
    std::copy(record0.begin(), record0.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(MFTClusterOfImage * bytesPerSector));
    return std::make_shared<RecordingDevice>(bytes);
}

Volume VolumeOn(std::shared_ptr<VolumeDevice> device)
{
    // Geometry and DeviceBytes are left at their defaults: LocateMFT fills in the first, and a
    // test that needs the second sets it.
    Volume volume;
    volume.DriveName = "C:";
    volume.Device = std::move(device);
    return volume;
}

TEST(LocateMFT, FindsTheExtentsOfRecord0)
{
    constexpr std::int64_t FarCluster = 16 + (std::int64_t{1} << 31);
    struct Case {
        const char* what;
        std::vector<std::byte> runList;
        std::vector<DataRun> extents;
    };
    // Each offset counts from the run before: 16, then 16 + 0x20 = 48. The far run needs five
    // offset bytes, since offsets are signed and 0x80000000 in four would be negative; the zero
    // fifth byte makes it +2^31. In the last case the hole ends the list although a run at 48
    // follows it.
    const Case cases[] = {
        {"two runs", Bytes({0x11, 0x08, 0x10, 0x11, 0x08, 0x20, 0x00}), {{16, 8}, {48, 8}}},
        {"a run past cluster 2^31", Bytes({0x11, 0x08, 0x10, 0x51, 0x08, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}),
         {{16, 8}, {FarCluster, 8}}},
        {"a hole ends them", Bytes({0x11, 0x08, 0x10, 0x01, 0x08, 0x11, 0x08, 0x20, 0x00}), {{16, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto record0 = RecordBuilder().NonResident(0x80, 16 * 1024, c.runList).Build();
        Volume volume = VolumeOn(Image(512, record0));
        MFTLayout layout;
        ASSERT_EQ(LocateMFT(volume, layout), VolumeCheck::Passed);
        EXPECT_EQ(layout.MFTRecordSize, 1024);
        EXPECT_EQ(layout.RecordZero.size(), 1024u);
        EXPECT_EQ(layout.MFTExtents, c.extents);
        EXPECT_EQ(layout.MFTExtentCount(), static_cast<std::int32_t>(c.extents.size()));
    }
}

TEST(LocateMFT, RunListBeyondTheFirstSectorIsReadWhole)
{
    // A fragmented MFT: filler attributes push the run list across byte 512.
    std::vector<std::byte> runs;
    // Each run is one cluster, 2 further on than the last, so the sixtieth is at 120. The list
    // takes 60 * 3 + 1 = 181 bytes.
    for (int i = 0; i < 60; ++i) {
        runs.push_back(std::byte{0x11});
        runs.push_back(std::byte{0x01});
        runs.push_back(std::byte{0x02});
    }
    runs.push_back(std::byte{0x00});
    // The two fillers hold 0x150 + 0x60 = 432 bytes; with their headers and the record's own they
    // fill the first 512, so the runs are found only if the rest of the record is read as well.
    const auto record0 = RecordBuilder()
                             .Resident(0x10, std::vector<std::byte>(0x150))
                             .Resident(0x30, std::vector<std::byte>(0x60))
                             .NonResident(0x80, 60 * 512, runs)
                             .Build();
    Volume volume = VolumeOn(Image(512, record0));
    MFTLayout layout;
    ASSERT_EQ(LocateMFT(volume, layout), VolumeCheck::Passed);
    ASSERT_EQ(layout.MFTExtentCount(), 60);
    EXPECT_EQ(layout.MFTExtents.back(), (DataRun{120, 1}));
}

TEST(LocateMFT, RecordSizeFollowsThe512ByteStridesOn4096ByteSectors)
{
    // The record spans 8 update sequence strides of 512 bytes, which makes 4096; counted in
    // sectors of 4096 bytes it would come out as 32 KiB.
    const auto record0 = RecordBuilder(4096).NonResident(0x80, 64 * 1024, Bytes({0x11, 0x10, 0x10, 0x00})).Build();
    Volume volume = VolumeOn(Image(4096, record0));
    MFTLayout layout;
    ASSERT_EQ(LocateMFT(volume, layout), VolumeCheck::Passed);
    EXPECT_EQ(volume.Geometry.BytesPerSector, 4096);
    EXPECT_EQ(layout.MFTRecordSize, 4096);
    EXPECT_EQ(layout.MFTExtents, (std::vector<DataRun>{{16, 16}}));
}

TEST(LocateMFT, FailedChecksNameTheirWarning)
{
    const auto good = RecordBuilder().NonResident(0x80, 8192, Bytes({0x11, 0x08, 0x10, 0x00})).Build();
    struct Case {
        const char* name;
        std::function<void(RecordingDevice&)> damage;
        VolumeCheck check;
    };
    const std::size_t record0 = MFTClusterOfImage * 512;
    const std::size_t firstAttribute = RecordBuilder().FirstAttributeOffset();
    // The update sequence count includes the sequence number itself, so 1 stands for no stride at
    // all, and a valid record cannot have 0. Cluster 64 is past the 63 sectors declared. 0xFF over
    // the low byte of the type turns the 0x80 data attribute into another one. Refusing every
    // offset but 0 lets the boot sector through and nothing after it.
    const Case cases[] = {
        {"volume missing", [](RecordingDevice& d) { d.exists = false; }, VolumeCheck::DriveNotFound},
        {"volume unreadable", [](RecordingDevice& d) { d.refuse = [](auto, auto) { return true; }; },
         VolumeCheck::BootSectorUnreadable},
        {"MFT cluster 0", [](RecordingDevice& d) { PutLE(d.Bytes(), BootSectorField::MFTCluster, 0, 8); }, VolumeCheck::BootSectorUnreadable},
        {"MFT past the end of the volume", [](RecordingDevice& d) { PutLE(d.Bytes(), BootSectorField::MFTCluster, 64, 8); },
         VolumeCheck::BootSectorUnreadable},
        {"MFT sector unreadable",
         [](RecordingDevice& d) { d.refuse = [](std::uint64_t offset, auto) { return offset != 0; }; },
         VolumeCheck::MFTUnreadable},
        {"update sequence count 1", [&](RecordingDevice& d) { PutLE(d.Bytes(), record0 + RecordField::UpdateSequenceCount, 1, 2); },
         VolumeCheck::MFTUnreadable},
        {"update sequence count 0", [&](RecordingDevice& d) { PutLE(d.Bytes(), record0 + RecordField::UpdateSequenceCount, 0, 2); },
         VolumeCheck::MFTUnreadable},
        {"record 0 without a data attribute", [&](RecordingDevice& d) { PutLE(d.Bytes(), record0 + firstAttribute + AttributeField::Type, 0xFF, 1); },
         VolumeCheck::MFTUnreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Image(512, good);
        c.damage(*device);
        Volume volume = VolumeOn(device);
        MFTLayout layout;
        EXPECT_EQ(LocateMFT(volume, layout), c.check);
    }
}

// $MFTMirr keeps a copy of record 0; a damaged record 0 is read from there, and the
// result says so.
TEST(LocateMFT, ADamagedRecord0IsReadFromItsMirror)
{
    // Cluster 40 is byte 20,480, clear of record 0 at 8,192 and inside the 32,768 bytes of the
    // image.
    constexpr std::int64_t MirrorCluster = 40;
    const auto record0 = RecordBuilder().NonResident(0x80, 8192, Bytes({0x11, 0x08, 0x10, 0x00})).Build();
    constexpr std::size_t Record0 = MFTClusterOfImage * 512;
    const auto noUpdateSequence = [](std::vector<std::byte>& bytes) { PutLE(bytes, Record0 + RecordField::UpdateSequenceCount, 0, 2); };
    const auto markedBad = [](std::vector<std::byte>& bytes) { std::memcpy(bytes.data() + Record0, "BAAD", 4); };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::byte>&)> damage;
        bool mirrorNamed;
        bool mirrorIntact;
        VolumeCheck check;
        VolumeProblem problem;
    };
    const Case cases[] = {
        {"mirror intact", noUpdateSequence, true, true, VolumeCheck::Passed, VolumeProblem::None},
        {"record 0 marked bad, mirror intact", markedBad, true, true, VolumeCheck::Passed, VolumeProblem::None},
        {"mirror damaged as well", noUpdateSequence, true, false, VolumeCheck::MFTUnreadable, VolumeProblem::MFTRecordDamaged},
        {"no mirror named", noUpdateSequence, false, true, VolumeCheck::MFTUnreadable, VolumeProblem::MFTRecordDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Image(512, record0);
        auto& bytes = device->Bytes();
        if (c.mirrorNamed) PutLE(bytes, 0x38, MirrorCluster, 8);
        // Without this copy cluster 40 stays zeros, which is the damaged mirror. In the last case
        // the copy is there but the boot sector does not name it, so it must not be used.
        if (c.mirrorIntact) std::copy(record0.begin(), record0.end(), bytes.begin() + MirrorCluster * 512);
        c.damage(bytes);
        Volume volume = VolumeOn(device);
        MFTLayout layout;
        EXPECT_EQ(LocateMFT(volume, layout), c.check);
        // Record 0 is damaged in all four cases, so a pass can only have come through the mirror.
        EXPECT_EQ(volume.UsedMFTMirror, c.check == VolumeCheck::Passed);
        EXPECT_EQ(volume.Problem, c.problem);
        if (c.check == VolumeCheck::Passed) {
            EXPECT_EQ(layout.MFTExtents, (std::vector<DataRun>{{16, 8}}));
        }
    }
}

TEST(LocateMFT, AnImageCutBeforeItsMFTSaysSo)
{
    const auto record0 = RecordBuilder().NonResident(0x80, 8192, Bytes({0x11, 0x08, 0x10, 0x00})).Build();
    auto device = Image(512, record0);
    // The image now ends at byte 8,192, exactly where record 0 would start. DeviceBytes has to be
    // set to match: it is smaller than the 63 * 512 = 32,256 bytes the boot sector declares, which
    // tells a cut image from a damaged record.
    device->Bytes().resize(MFTClusterOfImage * 512);
    Volume volume = VolumeOn(device);
    volume.DeviceBytes = device->Bytes().size();
    MFTLayout layout;
    EXPECT_EQ(LocateMFT(volume, layout), VolumeCheck::MFTUnreadable);
    EXPECT_EQ(volume.Problem, VolumeProblem::ImageShorterThanVolume);
}

TEST(LocateMFT, AgreesWithTheReferenceToolsOnEveryFixture)
{
    const auto fixtures = test::AllFixtures();
    // Without fixtures the loop would check nothing and pass.
    ASSERT_FALSE(fixtures.empty()) << "no fixture volumes in " << test::FixtureDir();
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        Volume volume = VolumeOn(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        MFTLayout layout;
        ASSERT_EQ(LocateMFT(volume, layout), VolumeCheck::Passed);
        EXPECT_EQ(volume.Geometry.BytesPerSector, fixture.bytesPerSector);
        EXPECT_EQ(volume.Geometry.SectorsPerCluster, fixture.sectorsPerCluster);
        EXPECT_EQ(volume.Geometry.TotalSectors, fixture.totalSectors);
        EXPECT_EQ(volume.Geometry.MFTCluster, fixture.mftCluster);
        EXPECT_EQ(layout.MFTRecordSize, fixture.mftRecordSize);
        EXPECT_EQ(layout.MFTExtents, fixture.mftExtents);
    }
}

} // namespace
} // namespace velmora
