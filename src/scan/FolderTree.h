#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// Image indices of folder nodes: the folder still exists on the volume, or no longer does.
inline constexpr int ExistingFolderImage = 0;
inline constexpr int MissingFolderImage = 1;

// The folder tree as the scan sees it: top nodes for drives, one child per path component.
// The window implements it over its tree view; the command-line tool and the tests use
// MemoryFolderTree.
class FolderTree {
public:
    using Node = std::uintptr_t;
    static constexpr Node None = 0;

    virtual ~FolderTree() = default;

    virtual Node FirstTopNode() const = 0;
    virtual Node NextSibling(Node node) const = 0;
    virtual Node FirstChild(Node node) const = 0;
    virtual std::u16string Text(Node node) const = 0;
    virtual Node AddTopNode(const std::u16string& text) = 0;
    virtual Node AddChild(Node parent, const std::u16string& text, int imageIndex) = 0;
    virtual std::size_t NodeCount() const = 0;
    // The first child of `parent` whose text is `text`, or None; with `parent` None, the first
    // such top node. This walks the siblings; a tree with an index of its names answers at once.
    virtual Node ChildNamed(Node parent, const std::u16string& text) const;
};

// Answers whether a folder such as C:\a\b\ still exists on the scanned volume.
using FolderProbe = std::function<bool(const std::u16string& folderPath)>;

// Adds one folder path of the form C:\a\b\ to the tree, creating each missing level.
// Each new folder node gets the image of whether `probe` finds it on the volume. A drive
// root (C:\) adds nothing, not even the drive's node. Node texts match exactly.
void AddToTreeView(FolderTree& tree, const std::u16string& pathName, const std::u16string& driveName,
                   const FolderProbe& probe);

// A plain in-memory tree.
class MemoryFolderTree final : public FolderTree {
public:
    struct Entry {
        std::u16string Text;
        int Image = 0;
        Node Parent = None;
        Node FirstChild = None;
        Node LastChild = None;
        Node NextSibling = None;
    };

    Node FirstTopNode() const override;
    Node NextSibling(Node node) const override;
    Node FirstChild(Node node) const override;
    std::u16string Text(Node node) const override;
    Node AddTopNode(const std::u16string& text) override;
    Node AddChild(Node parent, const std::u16string& text, int imageIndex) override;
    std::size_t NodeCount() const override { return entries_.size(); }

    const Entry& At(Node node) const { return entries_.at(node - 1); }
    void Clear();

private:
    Node Add(Node parent, const std::u16string& text, int image);

    std::vector<Entry> entries_;
    Node firstTop_ = None;
    Node lastTop_ = None;
};

} // namespace velmora
