#include "app/TreeViewFolderTree.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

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
