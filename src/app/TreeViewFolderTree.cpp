/*
 * Keeps a scan's folder tree in a QTreeWidget, with each item's address serving as the node handed
 * to the scan. Adding a node updates the view and two indexes together: positions_ for stepping to
 * the next sibling, and children_ for finding a child by name. Sorting reorders the view and then
 * renumbers the positions, while clearing empties all three, after which nodes handed out earlier
 * must not be used.
 */
#include "app/TreeViewFolderTree.h"

#include "app/NaturalOrder.h"
#include "scan/DeletedScan.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int ImageRole = Qt::UserRole + 1;
}

std::u16string TreeViewFolderTree::SectionOf(const QTreeWidgetItem& node)
{
    QString folder;
    for (const QTreeWidgetItem* item = &node; item; item = item->parent()) folder.prepend(item->text(0) + '\\');
    return folder.toStdU16String();
}

int TreeViewFolderTree::ImageIndex(const QTreeWidgetItem* item) { return item->data(0, ImageRole).toInt(); }

FolderTree::Node TreeViewFolderTree::FirstTopNode() const
{
    return view_.topLevelItemCount() > 0 ? ToNode(view_.topLevelItem(0)) : None;
}

FolderTree::Node TreeViewFolderTree::NextSibling(Node node) const
{
    const QTreeWidgetItem* item = Item(node);
    // at() throws for an item with no recorded position, so each item has to enter the view
    // through AddTopNode or AddChild.
    const int next = positions_.at(item) + 1;
    QTreeWidgetItem* parent = item->parent();
    // Top-level items have no parent item; their siblings are found through the view itself.
    if (!parent) return next < view_.topLevelItemCount() ? ToNode(view_.topLevelItem(next)) : None;
    return next < parent->childCount() ? ToNode(parent->child(next)) : None;
}

FolderTree::Node TreeViewFolderTree::FirstChild(Node node) const
{
    const QTreeWidgetItem* item = Item(node);
    return item->childCount() > 0 ? ToNode(item->child(0)) : None;
}

std::u16string TreeViewFolderTree::Text(Node node) const { return Item(node)->text(0).toStdU16String(); }

std::size_t TreeViewFolderTree::ChildKeyHash::operator()(const ChildKey& key) const
{
    // The parent takes part in the hash so that a name common to many folders does not pile up in
    // one bucket. A collision only costs time, since ChildKey compares both fields.
    return std::hash<std::u16string>{}(key.Text) ^ (std::hash<Node>{}(key.Parent) * 0x9E3779B97F4A7C15ull);
}

FolderTree::Node TreeViewFolderTree::ChildNamed(Node parent, const std::u16string& text) const
{
    const auto found = children_.find(ChildKey{parent, text});
    return found == children_.end() ? None : found->second;
}

void TreeViewFolderTree::IndexName(Node parent, const std::u16string& text, Node node)
{
    // try_emplace leaves an existing entry alone, so with two children of the same name the first
    // one added stays the one found.
    children_.try_emplace(ChildKey{parent, text}, node);
}

FolderTree::Node TreeViewFolderTree::AddTopNode(const std::u16string& text)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdU16String(text)});
    item->setIcon(0, images_[ExistingFolderImage]);
    item->setData(0, ImageRole, ExistingFolderImage);
    // The count before the item is added is the index it is about to get.
    positions_[item] = view_.topLevelItemCount();
    view_.addTopLevelItem(item);
    IndexName(None, text, ToNode(item));
    return ToNode(item);
}

FolderTree::Node TreeViewFolderTree::AddChild(Node parent, const std::u16string& text, int imageIndex)
{
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdU16String(text)});
    // Any index other than the missing-folder one is stored as existing, which keeps the access to
    // images_ in range.
    const int image = imageIndex == MissingFolderImage ? MissingFolderImage : ExistingFolderImage;
    item->setIcon(0, images_[image]);
    item->setData(0, ImageRole, image);
    QTreeWidgetItem* parentItem = Item(parent);
    positions_[item] = parentItem->childCount();
    parentItem->addChild(item);
    IndexName(parent, text, ToNode(item));
    // Only the arrival of the first child opens the drive, so a user who closes it later does not
    // see it spring open with each new folder.
    if (parentItem->childCount() == 1 && parentItem == view_.topLevelItem(0)) parentItem->setExpanded(true);
    return ToNode(item);
}

void TreeViewFolderTree::ExpandFirstNode()
{
    if (QTreeWidgetItem* first = view_.topLevelItem(0); first && !first->isExpanded()) first->setExpanded(true);
}

void TreeViewFolderTree::Clear()
{
    // Clearing the view deletes its items. Both indexes are keyed by their addresses, which new
    // items may get again, so stale entries must go too.
    view_.clear();
    positions_.clear();
    children_.clear();
}

} // namespace velmora

namespace velmora {

namespace {

bool IsLostFolder(const QString& name)
{
    const QString prefix = QString::fromStdU16String(std::u16string(LostFolderPrefix));
    // The size check is needed because all_of is true for an empty range: the bare prefix, with no
    // number after it, is not a lost folder.
    if (!name.startsWith(prefix) || name.size() == prefix.size()) return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

// Sorts the children of each node, level by level; the top nodes themselves keep their order. The
// name index needs no update, as neither a child's parent nor its text changes.
void TreeViewFolderTree::SortByName()
{
    // The C locale collates by code point and knows no numbers; English then stands in.
    const QCollator collator = NaturalOrder();
    // A work list, not recursion: a damaged volume's folders nest thousands deep.
    std::vector<std::pair<QTreeWidgetItem*, bool>> pending;
    for (int i = 0; i < view_.topLevelItemCount(); ++i) pending.emplace_back(view_.topLevelItem(i), true);
    while (!pending.empty()) {
        // Copied rather than bound by reference, since pop_back destroys the entry.
        const auto [parent, driveLevel] = pending.back();
        pending.pop_back();
        QList<QTreeWidgetItem*> children = parent->takeChildren();
        std::stable_sort(children.begin(), children.end(), [&, driveLevel = driveLevel](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            const bool lostA = driveLevel && IsLostFolder(a->text(0));
            const bool lostB = driveLevel && IsLostFolder(b->text(0));
            // When just one of the two is a lost folder, the other goes first, whatever the names.
            // Below the drive level both flags are false and the names alone decide.
            if (lostA != lostB) return lostB;
            return collator.compare(a->text(0), b->text(0)) < 0;
        });
        parent->addChildren(children);
        // Without new numbers NextSibling would step by the positions from before the sort,
        // skipping or repeating folders.
        NumberChildren(*parent);
        for (QTreeWidgetItem* child : children) pending.emplace_back(child, false);
    }
}

void TreeViewFolderTree::NumberChildren(const QTreeWidgetItem& parent)
{
    for (int i = 0; i < parent.childCount(); ++i) positions_[parent.child(i)] = i;
}

} // namespace velmora
