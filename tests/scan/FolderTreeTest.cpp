/*
 * Feeds folder paths to AddToTreeView and compares the tree it builds, and how often it asks about
 * a folder, with a table. Each case starts with an empty MemoryFolderTree and adds its paths in
 * order, so a later path meets the levels an earlier one left. Render then flattens the tree into
 * indented lines that compare as a vector.
 */
#include "scan/FolderTree.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora {
namespace {

// The tree as indented lines "text(image)", depth first.
std::vector<std::string> Render(const MemoryFolderTree& tree)
{
    std::vector<std::string> lines;
    std::function<void(FolderTree::Node, int)> visit = [&](FolderTree::Node node, int depth) {
        for (; node != FolderTree::None; node = tree.NextSibling(node)) {
            const auto text = tree.Text(node);
            lines.push_back(std::string(2 * depth, ' ') + std::string(text.begin(), text.end()) + "(" +
                            std::to_string(tree.At(node).Image) + ")");
            visit(tree.FirstChild(node), depth + 1);
        }
    };
    visit(tree.FirstTopNode(), 0);
    return lines;
}

TEST(AddToTreeView, BuildsEachMissingLevelOnce)
{
    struct Case {
        const char* name;
        std::vector<std::u16string> paths;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {"a new path on an empty tree", {u"C:\\a\\b\\"}, {"C:(0)", "  a(0)", "    b(1)"}},
        {"a sibling reuses the levels above it", {u"C:\\a\\b\\", u"C:\\a\\c\\"}, {"C:(0)", "  a(0)", "    b(1)", "    c(1)"}},
        {"names match with their case", {u"C:\\a\\", u"C:\\A\\x\\"}, {"C:(0)", "  a(0)", "  A(1)", "    x(1)"}},
        {"a drive root adds nothing", {u"C:\\"}, {}},
        {"nothing after the drive adds nothing", {u"C:"}, {}},
        {"another drive gets its own top node", {u"C:\\a\\", u"D:\\a\\"}, {"C:(0)", "  a(0)", "D:(0)", "  a(0)"}},
    };
    const std::set<std::u16string> existing = {u"C:\\a\\", u"C:\\a\\c\\X"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFolderTree tree;
        std::vector<std::u16string> probed;
        for (const auto& path : c.paths)
            AddToTreeView(tree, path, u"C:", [&](const std::u16string& folder) {
                probed.push_back(folder);
                return existing.count(folder) != 0;
            });
        EXPECT_EQ(Render(tree), c.tree);
        // Top nodes are not probed, so one is taken off for each of the at most two drives in a
        // case: C:, a, b and c are four nodes and three probes.
        EXPECT_EQ(probed.size(), tree.NodeCount() - (tree.FirstTopNode() ? std::size_t{1} : 0) -
                                     (tree.FirstTopNode() && tree.NextSibling(tree.FirstTopNode()) ? 1u : 0u))
            << "the volume is probed once per new folder node";
    }
}

} // namespace
} // namespace velmora
