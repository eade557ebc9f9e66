#include "platform/ExecutableFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A build keeps Languages/ beside its programs; an installed tree keeps it in share/velmora.
TEST(WorkFolder, IsTheProgramsFolderInABuildAndTheDataFolderWhenInstalled)
{
    const fs::path root = fs::temp_directory_path() / ("velmora-work-folder-" + std::to_string(::getpid()));
    fs::create_directories(root / "build/bin/Languages");
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/velmora/Languages");
    struct Case {
        const char* name;
        fs::path executableFolder;
        fs::path workFolder;
    };
    const Case cases[] = {
        {"build folder", root / "build/bin", root / "build/bin"},
        {"installed tree", root / "usr/bin", root / "usr/share/velmora"},
        // Not yet installed data still points at the place it will be, for a clear "not found".
        {"nothing beside", root / "build", root / "share/velmora"},
    };
    for (const Case& c : cases) EXPECT_EQ(WorkFolderFor(c.executableFolder.string()), c.workFolder.string()) << c.name;
    fs::remove_all(root);
}

TEST(WorkFolder, OfThisTestIsItsBuildFolder)
{
    EXPECT_EQ(WorkFolder(), ExecutableFolder());
}

} // namespace
} // namespace velmora
