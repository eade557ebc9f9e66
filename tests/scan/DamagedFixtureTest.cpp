#include "DamageCases.h"
#include "FixtureManifest.h"
#include "RunCommand.h"
#include "ScanRun.h"
#include "TemporaryFolder.h"
#include "platform/FileVolumeDevice.h"
#include "source/Source.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <variant>

namespace velmora {
namespace {

using test::DamageCase;
using test::FixtureManifest;
using test::ManifestFile;

std::string SectionOf(const std::string& slashFolder)
{
    std::string section = "C:" + slashFolder;
    std::replace(section.begin(), section.end(), '/', '\\');
    return section;
}

// The one NTFS volume of a fixture image: the image itself, or its disk's one partition.
std::shared_ptr<const VolumeDevice> VolumeOf(const FixtureManifest& fixture)
{
    auto opening = OpenSource(fixture.ImagePath(), VolumeProbing::Signatures);
    auto* source = std::get_if<Source>(&opening);
    if (!source) ADD_FAILURE() << fixture.ImagePath() << " does not open";
    if (!source || source->Volumes.size() != 1) return nullptr;
    EXPECT_EQ(source->Volumes[0].StartByte, static_cast<std::uint64_t>(fixture.volumeStart));
    EXPECT_EQ(source->Volumes[0].FileSystem, FileSystemKind::NTFS);
    return source->Volumes[0].Device;
}

// The populated volume, alone and as the partition of an MBR and of a GPT disk, scans as
// any intact volume: every deleted file with data is listed in its folder with its size,
// deleted folders included, and no live file is.
TEST(DamagedFixtures, PopulatedVolumesListTheirDeletedFiles)
{
    for (const char* name : {"populated4k", "populated64k", "disk-mbr", "disk-gpt"}) {
        SCOPED_TRACE(name);
        const FixtureManifest fixture = test::DamagedFixture(name);
        const auto volume = VolumeOf(fixture);
        ASSERT_TRUE(volume);
        test::ScanRun run;
        run.Find(volume);
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);

        std::map<std::int64_t, test::Listed> byRecord;
        for (const auto& listed : run.Listing()) byRecord[listed.entry.RecordOffset / fixture.mftRecordSize] = listed;
        std::size_t deletedWithData = 0, live = 0, fragmented = 0;
        for (const ManifestFile& file : fixture.files) {
            SCOPED_TRACE(file.path);
            const auto found = byRecord.find(file.record);
            if (file.live || file.size == 0) {
                live += file.live;
                EXPECT_EQ(found, byRecord.end()) << "listed, but it is in use or has no data";
                continue;
            }
            ++deletedWithData;
            fragmented += file.Has("fragmented");
            ASSERT_NE(found, byRecord.end()) << "not listed";
            EXPECT_EQ(found->second.name, file.Name());
            EXPECT_EQ(found->second.folder, SectionOf(file.Folder()));
            EXPECT_EQ(found->second.entry.Size, file.size);
        }
        EXPECT_EQ(byRecord.size(), deletedWithData) << "files listed that the driver did not delete";
        EXPECT_EQ(run.result.Counts.DeletedCount, static_cast<std::int32_t>(deletedWithData));
        // what the volume was made to hold: enough of each kind for the deep scan's checks
        EXPECT_GT(deletedWithData, 700u);
        EXPECT_GT(live, 300u);
        EXPECT_GT(fragmented, 0u);
    }
}

// A quick format leaves a new, empty NTFS volume of the same geometry over the old one,
// and most of the old records still where they were.
TEST(DamagedFixtures, FormattedVolumesOpenAsNTFS)
{
    for (const char* name : {"formatted4k", "formatted64k"}) {
        SCOPED_TRACE(name);
        const FixtureManifest fixture = test::DamagedFixture(name);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
        EXPECT_EQ(run.state.ScannedVolume.Geometry.BytesPerSector * run.state.ScannedVolume.Geometry.SectorsPerCluster, fixture.ClusterBytes());

        const auto kept = std::count_if(fixture.files.begin(), fixture.files.end(),
                                        [](const ManifestFile& f) { return !f.Has("record-lost"); });
        EXPECT_GT(kept, static_cast<std::ptrdiff_t>(fixture.files.size() * 9 / 10));
    }
}

std::vector<char> WholeImage(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// tools/damage-image.sh, for trying a case by hand, zeroes exactly the ranges the tests
// zero, and nothing else; every range lies inside the image and hits something.
TEST(DamagedFixtures, TheScriptDamagesAsTheTestsDo)
{
    const test::TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    for (const char* name : {"populated4k", "populated64k", "disk-mbr", "disk-gpt"}) {
        const FixtureManifest fixture = test::DamagedFixture(name);
        const std::vector<char> original = WholeImage(fixture.ImagePath());
        for (const DamageCase& damage : test::DamageCases()) {
            if (!test::Applies(damage, fixture)) continue;
            SCOPED_TRACE(std::string(name) + " " + std::string(damage.Name));
            bool changesSomething = false;
            for (const auto& range : damage.Ranges(fixture)) {
                ASSERT_LE(range.Offset + range.Length, original.size());
                changesSomething |= std::any_of(original.begin() + static_cast<std::ptrdiff_t>(range.Offset),
                                                original.begin() + static_cast<std::ptrdiff_t>(range.Offset + range.Length),
                                                [](char c) { return c != 0; });
            }
            EXPECT_TRUE(changesSomething) << "the case zeroes only zeros";

            const std::string byScript = (folder.path / "by-script.img").string();
            const auto ran = test::RunCommand("/bin/bash", {VELMORA_DAMAGE_IMAGE, std::string(damage.Name),
                                                            fixture.ImagePath(), byScript,
                                                            fixture.directory + "/" + name + ".manifest"});
            ASSERT_EQ(ran.exitCode, 0) << ran.Describe();
            const std::string byTest = test::CopyWithDamage(fixture, damage, folder.path.string());
            EXPECT_TRUE(WholeImage(byScript) == WholeImage(byTest)) << "the script and the table differ";
            std::filesystem::remove(byTest);
        }
    }
}

// What the scan of a volume makes of the cases today: without both boot sectors, or
// without record 0 and its mirror, the volume does not pass its check, and says so.
TEST(DamagedFixtures, LostBootSectorsOrRecordZeroFailTheCheck)
{
    for (const char* name : {"populated4k", "populated64k"}) {
        const FixtureManifest fixture = test::DamagedFixture(name);
        for (const char* damageName : {"boot-sectors", "record0-and-mirror"}) {
            SCOPED_TRACE(std::string(name) + " " + damageName);
            test::ScanRun run;
            run.Find(test::WithDamage(std::make_shared<FileVolumeDevice>(fixture.ImagePath()),
                                      test::DamageCaseNamed(damageName), fixture));
            EXPECT_NE(run.result.Check, VolumeCheck::Passed);
            EXPECT_EQ(run.result.Counts.DeletedCount, 0);
        }
    }
}

} // namespace
} // namespace velmora
