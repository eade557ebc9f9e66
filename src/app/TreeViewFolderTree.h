#pragma once

#include "scan/FolderTree.h"

#include <QIcon>
#include <QTreeWidget>
#include <string>
#include <unordered_map>

namespace velmora {

// The scan's folder tree over the window's tree view. Sibling steps are kept O(1) with
// each item's position, since the view itself only finds a child's index by searching,
// and a child is found by its name in an index, so a folder's levels cost no walk over
// their siblings and no copy of their texts out of the view.
// The first top node (the drive) opens with its first folder, so the scan's folders show
// as they are found.
class TreeViewFolderTree final : public FolderTree {
public:
    TreeViewFolderTree(QTreeWidget& view, QIcon existing, QIcon missing)
        : view_(view), images_{std::move(existing), std::move(missing)}
    {
    }

    Node FirstTopNode() const override;
    Node NextSibling(Node node) const override;
    Node FirstChild(Node node) const override;
    std::u16string Text(Node node) const override;
    Node AddTopNode(const std::u16string& text) override;
    Node AddChild(Node parent, const std::u16string& text, int imageIndex) override;
    std::size_t NodeCount() const override { return positions_.size(); }
    Node ChildNamed(Node parent, const std::u16string& text) const override;
    // Expands the first top node by one level, when there is one.
    void ExpandFirstNode();
    void Clear();
    // Every level by name in natural order (dir2 before dir10, as the user's language
    // sorts), the lost folders under the drive after the others. For after the scan:
    // the scan's sibling walk relies on insertion order no more once it is done.
    void SortByName();

    // The results section of a node's folder, such as C:\Users\Public\.
    static std::u16string SectionOf(const QTreeWidgetItem& node);
    // The image index a node was given (0 folder exists, 1 folder gone).
    static int ImageIndex(const QTreeWidgetItem* item);

private:
    void NumberChildren(const QTreeWidgetItem& parent);
    static QTreeWidgetItem* Item(Node node) { return reinterpret_cast<QTreeWidgetItem*>(node); }
    static Node ToNode(const QTreeWidgetItem* item) { return reinterpret_cast<Node>(item); }

    struct ChildKey {
        Node Parent;
        std::u16string Text;
        bool operator==(const ChildKey&) const = default;
    };
    struct ChildKeyHash {
        std::size_t operator()(const ChildKey& key) const;
    };
    void IndexName(Node parent, const std::u16string& text, Node node);

    QTreeWidget& view_;
    QIcon images_[2];
    std::unordered_map<const QTreeWidgetItem*, int> positions_;
    // (parent, text) -> the first child of that name; the top nodes under None.
    std::unordered_map<ChildKey, Node, ChildKeyHash> children_;
};

} // namespace velmora
