/*
 * Turns backslash-separated folder paths into tree nodes and holds such a tree in memory.
 * AddToTreeView descends one component at a time, reusing the child ChildNamed finds and adding
 * one only where none matches, so paths with a common prefix share its nodes. MemoryFolderTree
 * keeps its nodes in one vector, and a node's handle is its index plus one, which leaves 0 free
 * for None.
 */
#include "scan/FolderTree.h"

namespace velmora {

void AddToTreeView(FolderTree& tree, const std::u16string& pathName, const std::u16string& driveName,
                   const FolderProbe& probe)
{
    const auto firstSlash = pathName.find(u'\\');
    const std::u16string first = pathName.substr(0, firstSlash);
    std::u16string rest = firstSlash == std::u16string::npos ? std::u16string() : pathName.substr(firstSlash);
    if (rest == u"\\") return;
    if (!rest.empty() && rest.front() == u'\\') rest.erase(0, 1);
    // A path with nothing after its drive would only add an unnamed child.
    if (rest.empty()) return;

    FolderTree::Node current = tree.ChildNamed(FolderTree::None, first);
    if (current == FolderTree::None) current = tree.AddTopNode(first);

    std::u16string probePath = driveName + u"\\";
    std::size_t position = 0;
    while (position < rest.size()) {
        const auto slash = rest.find(u'\\', position);
        const auto end = slash == std::u16string::npos ? rest.size() : slash;
        const std::u16string component = rest.substr(position, end - position);
        // After a trailing backslash this equals rest.size(), so the loop ends without adding an
        // empty component.
        position = slash == std::u16string::npos ? rest.size() : slash + 1;
        probePath += component + u"\\";

        FolderTree::Node match = tree.ChildNamed(current, component);
        if (match == FolderTree::None) {
            // Only new nodes are probed; one already in the tree keeps its image. Without a probe
            // each new folder is marked missing.
            const int image = probe && probe(probePath) ? ExistingFolderImage : MissingFolderImage;
            match = tree.AddChild(current, component, image);
        }
        current = match;
    }
}

FolderTree::Node FolderTree::ChildNamed(Node parent, const std::u16string& text) const
{
    for (Node node = parent == None ? FirstTopNode() : FirstChild(parent); node != None; node = NextSibling(node))
        if (Text(node) == text) return node;
    return None;
}

FolderTree::Node MemoryFolderTree::Add(Node parent, const std::u16string& text, int image)
{
    entries_.push_back(Entry{text, image, parent, None, None, None});
    const Node node = entries_.size();
    // These references are taken after push_back, since growing the vector may move its entries
    // and would leave earlier ones dangling.
    Node& first = parent == None ? firstTop_ : entries_[parent - 1].FirstChild;
    Node& last = parent == None ? lastTop_ : entries_[parent - 1].LastChild;
    if (last != None) entries_[last - 1].NextSibling = node;
    else first = node;
    last = node;
    return node;
}

FolderTree::Node MemoryFolderTree::FirstTopNode() const { return firstTop_; }
FolderTree::Node MemoryFolderTree::NextSibling(Node node) const { return At(node).NextSibling; }
FolderTree::Node MemoryFolderTree::FirstChild(Node node) const { return At(node).FirstChild; }
std::u16string MemoryFolderTree::Text(Node node) const { return At(node).Text; }
FolderTree::Node MemoryFolderTree::AddTopNode(const std::u16string& text) { return Add(None, text, 0); }
FolderTree::Node MemoryFolderTree::AddChild(Node parent, const std::u16string& text, int imageIndex)
{
    return Add(parent, text, imageIndex);
}

void MemoryFolderTree::Clear()
{
    entries_.clear();
    // Numbering starts at 1 again, so handles from before the clear must not be used.
    firstTop_ = lastTop_ = None;
}

} // namespace velmora
