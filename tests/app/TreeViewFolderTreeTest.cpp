#include "app/TreeViewFolderTree.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

QStringList ChildTexts(const QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i) texts << parent->child(i)->text(0);
    return texts;
}

// What the scan's own sibling walk sees.
QStringList WalkedTexts(const TreeViewFolderTree& tree, FolderTree::Node parent)
{
    QStringList texts;
    for (FolderTree::Node node = tree.FirstChild(parent); node != FolderTree::None; node = tree.NextSibling(node))
        texts << QString::fromStdU16String(tree.Text(node));
    return texts;
}

TEST(TreeViewFolderTree, SortsEveryLevelInNaturalOrderWithLostFoldersLast)
{
    struct Case {
        const char* name;
        QStringList scanOrder;
        QStringList underDrive;
        QStringList nested;
        QStringList nestedSorted;
    };
    const Case cases[] = {
        {"numbers by value", {"dir10", "dir0008", "dir2", "dir0000"}, {"dir0000", "dir2", "dir0008", "dir10"}, {}, {}},
        {"letter case aside", {"beta", "Alpha", "alpha2", "Gamma"}, {"Alpha", "alpha2", "beta", "Gamma"}, {}, {}},
        {"lost folders after the others, by number",
         {"Folder 10", "zeta", "Folder 2", "Folder 1", "Folders", "Folder x"},
         {"Folder x", "Folders", "zeta", "Folder 1", "Folder 2", "Folder 10"},
         {},
         {}},
        {"below the drive a lost folder's name is a name", {"top"}, {"top"}, {"Folder 2", "b", "a"}, {"a", "b", "Folder 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidget view;
        TreeViewFolderTree tree(view, QIcon(), QIcon());
        const FolderTree::Node drive = tree.AddTopNode(u"C:");
        FolderTree::Node last = FolderTree::None;
        for (const QString& name : c.scanOrder) last = tree.AddChild(drive, name.toStdU16String(), 0);
        for (const QString& name : c.nested) tree.AddChild(last, name.toStdU16String(), 1);

        tree.SortByName();
        EXPECT_EQ(ChildTexts(view.topLevelItem(0)), c.underDrive);
        EXPECT_EQ(WalkedTexts(tree, drive), c.underDrive);
        EXPECT_EQ(WalkedTexts(tree, last), c.nestedSorted);

        // A folder added later still comes last in the walk.
        tree.AddChild(drive, u"added", 0);
        EXPECT_EQ(WalkedTexts(tree, drive).last(), "added");
        EXPECT_EQ(tree.NodeCount(), std::size_t(2 + c.scanOrder.size() + c.nested.size()));
    }
}

// Every node below `node` (None: the top nodes) as "text:image" lines, indented by depth,
// through the scan's own walk.
void Dump(const FolderTree& tree, FolderTree::Node parent, int depth, QStringList& lines,
          const std::function<int(FolderTree::Node)>& image)
{
    for (FolderTree::Node node = parent == FolderTree::None ? tree.FirstTopNode() : tree.FirstChild(parent);
         node != FolderTree::None; node = tree.NextSibling(node)) {
        lines << QString(depth, ' ') + QString::fromStdU16String(tree.Text(node)) + ':' + QString::number(image(node));
        Dump(tree, node, depth + 1, lines, image);
    }
}

// The tree view finds a folder's levels by name in its own index; the tree it builds from
// the scan's paths is the one the plain walk over names builds, level for level.
TEST(TreeViewFolderTree, FolderPathsBuildTheSameTreeAsTheWalkOverNames)
{
    struct Case {
        const char* name;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {"levels shared and added", {u"C:\\a\\b\\", u"C:\\a\\", u"C:\\a\\b\\c\\", u"C:\\a\\d\\", u"C:\\e\\"}},
        {"folders gone and kept", {u"C:\\gone\\b\\", u"C:\\a\\gone\\", u"C:\\gone\\c\\"}},
        {"one name under two parents", {u"C:\\a\\x\\", u"C:\\b\\x\\", u"C:\\b\\x\\a\\", u"C:\\x\\"}},
        {"names that differ in case only", {u"C:\\Docs\\", u"C:\\docs\\", u"C:\\DOCS\\old\\", u"C:\\Docs\\old\\"}},
        {"two drives", {u"C:\\a\\", u"D:\\a\\", u"D:\\a\\b\\", u"C:\\a\\b\\"}},
        {"a drive root adds nothing", {u"C:\\", u"D:\\a\\", u"C:\\"}},
        {"a parent's own name below it", {u"C:\\a\\a\\a\\", u"C:\\a\\a\\"}},
    };
    // Folders named "gone" no longer exist on the volume.
    const FolderProbe probe = [](const std::u16string& path) { return path.find(u"gone") == std::u16string::npos; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTreeWidget view;
        TreeViewFolderTree tree(view, QIcon(), QIcon());
        MemoryFolderTree walked;
        for (const std::u16string& path : c.paths) {
            AddToTreeView(tree, path, path.substr(0, 2), probe);
            AddToTreeView(walked, path, path.substr(0, 2), probe);
            // The same again finds every level and adds nothing.
            AddToTreeView(tree, path, path.substr(0, 2), probe);
        }
        QStringList expected, built;
        Dump(walked, FolderTree::None, 0, expected, [&](FolderTree::Node node) { return walked.At(node).Image; });
        Dump(tree, FolderTree::None, 0, built, [](FolderTree::Node node) {
            return TreeViewFolderTree::ImageIndex(reinterpret_cast<const QTreeWidgetItem*>(node));
        });
        EXPECT_EQ(built, expected);
        EXPECT_EQ(tree.NodeCount(), walked.NodeCount());
    }
}

// Sorting moves the nodes but keeps them found by name, and a cleared tree knows none.
TEST(TreeViewFolderTree, NamesAreFoundAfterSortingAndForgottenWhenCleared)
{
    QTreeWidget view;
    TreeViewFolderTree tree(view, QIcon(), QIcon());
    const FolderProbe none;
    for (const char16_t* path : {u"C:\\zeta\\", u"C:\\beta\\one\\", u"C:\\alpha\\"})
        AddToTreeView(tree, path, u"C:", none);
    tree.SortByName();
    AddToTreeView(tree, u"C:\\beta\\two\\", u"C:", none);
    AddToTreeView(tree, u"C:\\zeta\\", u"C:", none);
    EXPECT_EQ(ChildTexts(view.topLevelItem(0)), (QStringList{"alpha", "beta", "zeta"}));
    EXPECT_EQ(ChildTexts(view.topLevelItem(0)->child(1)), (QStringList{"one", "two"}));
    EXPECT_EQ(tree.NodeCount(), 6u);

    tree.Clear();
    EXPECT_EQ(tree.ChildNamed(FolderTree::None, u"C:"), FolderTree::None);
    AddToTreeView(tree, u"C:\\zeta\\", u"C:", none);
    EXPECT_EQ(view.topLevelItemCount(), 1);
    EXPECT_EQ(ChildTexts(view.topLevelItem(0)), QStringList{"zeta"});
}

// The scan's folders show as they are found: the drive opens with its first folder. What
// lies deeper, and a second top node, stay closed.
TEST(TreeViewFolderTree, TheFirstDriveOpensWithItsFirstFolder)
{
    QTreeWidget view;
    TreeViewFolderTree tree(view, QIcon(), QIcon());
    const FolderTree::Node drive = tree.AddTopNode(u"C:");
    EXPECT_FALSE(view.topLevelItem(0)->isExpanded());
    const FolderTree::Node first = tree.AddChild(drive, u"Users", 0);
    tree.AddChild(first, u"Public", 1);
    tree.AddChild(drive, u"Data", 0);
    EXPECT_TRUE(view.topLevelItem(0)->isExpanded());
    EXPECT_FALSE(view.topLevelItem(0)->child(0)->isExpanded());

    tree.AddChild(tree.AddTopNode(u"D:"), u"Other", 0);
    EXPECT_FALSE(view.topLevelItem(1)->isExpanded());
}

} // namespace
} // namespace velmora
