/*
 * Checks that a folder path is judged live or gone from the folder names a scan collected. The
 * first test scans a fixture and then asks LiveFolders about paths directly. The second lets the
 * scan itself ask, through the host's FolderExists, and reads the answers back from the images of
 * the tree nodes.
 */
#include "FixtureManifest.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "scan/LiveFolders.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(LiveFolders, ResolvesPathsThroughInUseFolderRecords)
{
    const auto fixture = test::Fixture("basic");
    test::ScanRun run;
    run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    LiveFolders folders(run.state.LiveFolderNames);
    struct Case {
        std::u16string path;
        bool exists;
    };
    const Case cases[] = {
        {u"C:\\deep\\", true},
        {u"C:\\deep\\l1\\l2\\l3\\l4\\l5\\l6\\l7\\l8\\", true},
        {u"C:\\DEEP\\L1\\", true},
        {u"C:\\Program Files\\", true},
        {u"C:\\PROGRA~1\\", true},
        {u"C:\\Old Project\\", false},        // deleted
        {u"C:\\Old Project\\drafts\\", false}, // deleted
        {u"C:\\Holiday Photos\\", false},     // its record holds a plain file now
        {u"C:\\shopping list.txt\\", false},  // a file, not a folder
        {u"C:\\l1\\", false},                 // exists, but not below the root
        {u"C:\\", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folders.Exists(c.path), c.exists) << std::string(c.path.begin(), c.path.end());
}

TEST(LiveFolders, TheScanMarksFoldersThatAreGone)
{
    const auto fixture = test::Fixture("basic");
    test::ScanRun run;
    LiveFolders* live = nullptr;
    struct Host : test::ScanTestHost {
        LiveFolders** live;
        bool FolderExists(const std::u16string& path) override { return (*live)->Exists(path); }
    };
    Host host;
    host.live = &live;
    // Made before the volume is opened, so its answers during the scan have to come from names
    // that reach run.state later. live must point to it before CheckAndScanVolume, as FolderExists
    // dereferences it.
    LiveFolders folders(run.state.LiveFolderNames);
    live = &folders;
    Volume volume{"C:", std::make_shared<FileVolumeDevice>(fixture.ImagePath()), {}};
    CheckAndScanVolume(run.state, host, host, volume);

    // Collects just the folders directly below the first drive's node; at() throws for a name that
    // is not among them, which fails the test.
    std::map<std::u16string, int> images;
    for (auto node = host.tree.FirstChild(host.tree.FirstTopNode()); node != FolderTree::None;
         node = host.tree.NextSibling(node))
        images[host.tree.Text(node)] = host.tree.At(node).Image;
    EXPECT_EQ(images.at(u"Old Project"), MissingFolderImage);
    EXPECT_EQ(images.at(u"deep"), ExistingFolderImage);
    EXPECT_EQ(images.at(u"Folder 1"), MissingFolderImage);
}

} // namespace
} // namespace velmora
