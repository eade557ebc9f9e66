#pragma once

#include "recovery/FileListRows.h"
#include "recovery/RestoreEngine.h"
#include "scan/ResultStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Where a restore puts its files under the destination.
enum class RestoreLayout {
    Flat,        // every file straight into the destination
    KeepFolders, // each file in its folders below the drive's root (SectionFolders)
};

// The files of one restore, listed the one way for every command that restores: the
// window's checked rows, the folder tree's "with subfolders" and the command line.
class RestoreItemList {
public:
    // `drive` is the scanned volume's designator ("C:"): the folders kept start below it.
    RestoreItemList(std::u16string_view drive, RestoreLayout layout);

    // The listed file `name` of `folder` (a section such as C:\Users\), the version whose
    // record is at `recordOffset`. `position` is its row in the list it was chosen from
    // (from 0), which names the output when the file's own name cannot be used.
    void Add(std::u16string_view folder, std::u16string name, std::int64_t recordOffset, std::int64_t position);
    void Add(std::u16string_view folder, FileRow row, std::int64_t position);

    std::size_t Size() const { return items_.size(); }
    std::vector<RestoreItem> Take() { return std::move(items_); }

private:
    std::u16string drive_;
    RestoreLayout layout_;
    std::vector<RestoreItem> items_;
};

// What "restore this folder with its subfolders" writes: every listed file of `folder`
// (a section such as C:\Users\, ending in "\") and of every folder beneath it, folder by
// folder in the order the scan made them, each keeping its folders below the drive's root
// so the folder structure is kept under the destination. Sections match as names do,
// letter case aside. The items are numbered from 0 in that order.
std::vector<RestoreItem> FolderRestoreItems(const ResultStore& results, std::u16string_view folder,
                                            std::u16string_view drive);

// Whether FolderRestoreItems would write anything, found without making the items: the
// folder tree's menu asks on every right click.
bool FolderHasRestoreItems(const ResultStore& results, std::u16string_view folder);

} // namespace velmora
