#pragma once

#include "recovery/RestoreEngine.h"
#include "scan/ResultStore.h"

#include <string_view>
#include <vector>

namespace velmora {

// What "restore this folder with its subfolders" writes: every listed file of `folder`
// (a section such as C:\Users\, ending in "\") and of every folder beneath it, folder by
// folder in the order the scan made them, each keeping its folders below the drive's root
// (SectionFolders) so the folder structure is kept under the destination. Sections match
// as names do, letter case aside. RowPosition counts the items from 0.
std::vector<RestoreItem> FolderRestoreItems(const ResultStore& results, std::u16string_view folder,
                                            std::u16string_view drive);

// Whether FolderRestoreItems would write anything, found without making the items: the
// folder tree's menu asks on every right click.
bool FolderHasRestoreItems(const ResultStore& results, std::u16string_view folder);

} // namespace velmora
