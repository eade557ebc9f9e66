/*
 * Runs scans and a restore with a HeadlessHost in place of a user interface and checks what it
 * keeps or passes on. The scan fills the host's folder tree, whose images are read back
 * afterwards, while the gauge and the memory count go through callbacks that must be set before
 * the work starts.
 */
#include "RestoreFixture.h"
#include "SyntheticVolume.h"
#include "recovery/HeadlessHost.h"
#include "scan/VolumeScan.h"

#include <gtest/gtest.h>

#include <map>

namespace velmora {
namespace {

// C:\Live\ in use and C:\Gone\ deleted, a deleted file in each.
std::shared_ptr<MemoryVolumeDevice> LiveAndGoneFolders()
{
    test::SyntheticVolume volume;
    // Record 5 is the root folder on NTFS, so both folders lie directly under the drive, and files
    // 40 and 41 name 30 and 31 as their parents.
    volume.Folder(30, 5, u"Live").Folder(31, 5, u"Gone", {.inUse = false});
    volume.File(40, 30, u"a.txt", 10).File(41, 31, u"b.txt", 10);
    return volume.Device();
}

// The folders under the drive with their images.
std::map<std::u16string, int> FolderImages(HeadlessHost& host)
{
    const auto& tree = dynamic_cast<const MemoryFolderTree&>(host.Tree());
    std::map<std::u16string, int> images;
    // Walks the children of the first top node and goes no deeper. The map sorts by name, so the
    // order in the tree does not matter.
    for (auto node = tree.FirstChild(tree.FirstTopNode()); node != FolderTree::None; node = tree.NextSibling(node))
        images[tree.Text(node)] = tree.At(node).Image;
    return images;
}

TEST(HeadlessHost, FoldersAreProbedInTheLoadedMFTOnlyWhenAsked)
{
    struct Case {
        const char* what;
        bool probed;
        std::map<std::u16string, int> images;
    };
    const Case cases[] = {
        {"not probed: every folder counts as existing", false,
         {{u"Gone", ExistingFolderImage}, {u"Live", ExistingFolderImage}}},
        {"probed: a deleted folder is gone", true, {{u"Gone", MissingFolderImage}, {u"Live", ExistingFolderImage}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScanState state;
        HeadlessHost host;
        // The state is still empty here, so the host has to look into it later, while the scan
        // runs; the state must live that long.
        if (c.probed) host.ProbeFoldersIn(state);
        const ScanResult result = CheckAndScanVolume(state, host, host, Volume{"C:", LiveAndGoneFolders(), {}});
        ASSERT_EQ(result.Check, VolumeCheck::Passed);
        // Just the two files count; the deleted folder Gone does not.
        EXPECT_EQ(result.Counts.DeletedCount, 2);
        EXPECT_EQ(FolderImages(host), c.images);
    }
}

TEST(HeadlessHost, MemoryAndGaugeGoWhereTheyAreTold)
{
    HeadlessHost host;
    EXPECT_EQ(host.AvailablePhysicalMemory(), 0u) << "nothing to spare unless told";
    host.SetGauge(5); // shown nowhere, and no harm done
    host.CountMemoryWith([] { return std::uint64_t{3} << 30; });
    EXPECT_EQ(host.AvailablePhysicalMemory(), std::uint64_t{3} << 30);

    // The gauge of a scan and of a restore.
    std::vector<int> shown;
    host.ShowGaugeWith([&](int percent) { shown.push_back(percent); });
    ScanState state;
    ASSERT_EQ(CheckAndScanVolume(state, host, host, Volume{"C:", LiveAndGoneFolders(), {}}).Check, VolumeCheck::Passed);
    ASSERT_FALSE(shown.empty());
    // The highest value is taken, not the last, so the test does not depend on what the gauge
    // shows after the load.
    EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 100) << "the MFT load ends at 100 %";

    test::RestoreScene scene;
    scene.ListResident(30, u"one.txt", "1");
    scene.ListResident(31, u"two.txt", "2");
    // Drops the scan's values so that the restore's stand alone.
    shown.clear();
    const RestoreResult restored = RestoreFiles(scene.state, host, scene.out.Path().string(),
                                                {test::RestoreScene::Item(u"one.txt", 0), test::RestoreScene::Item(u"two.txt", 1)});
    EXPECT_EQ(restored.Restored, 2);
    // Shown before each file as the share already done: 0 of 2 is 0 and 1 of 2 is 50. The restore
    // itself never shows 100.
    EXPECT_EQ(shown, (std::vector<int>{0, 50}));
}

} // namespace
} // namespace velmora
