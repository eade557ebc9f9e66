/*
 * Builds the ordered list of RestoreItem entries that a restore works through. Both Add overloads
 * end in the same append, which also settles the destination subfolders when the layout keeps
 * folders. The folder-wide functions walk the result sections and pick those whose name begins
 * with the requested folder; one turns their rows into items, the other stops at the first
 * matching section that has rows.
 */
#include "recovery/RestoreItems.h"

#include "recovery/SectionFolders.h"
#include "text/NameCase.h"

namespace velmora {

namespace {

// The folder itself or one beneath it: its name starts with the folder's, "\" included,
// so C:\Docs\ does not take in C:\Docs2\.
bool IsWithin(std::u16string_view section, std::u16string_view folder)
{
    return section.size() >= folder.size() && NamesEqual(section.substr(0, folder.size()), folder);
}

} // namespace

RestoreItemList::RestoreItemList(std::u16string_view drive, RestoreLayout layout) : drive_(drive), layout_(layout) {}

void RestoreItemList::Add(std::u16string_view folder, std::u16string name, std::int64_t recordOffset,
                          std::int64_t position)
{
    // SubFolders starts empty and stays so for Flat, which puts the file directly into the
    // destination.
    RestoreItem item{std::u16string(folder), std::move(name), position, {}, recordOffset};
    // The files of one folder come one after another: its folders are worked out once.
    if (layout_ == RestoreLayout::KeepFolders)
        item.SubFolders = !items_.empty() && items_.back().Folder == folder ? items_.back().SubFolders
                                                                            : SectionFolders(folder, drive_);
    items_.push_back(std::move(item));
}

void RestoreItemList::Add(std::u16string_view folder, FileRow row, std::int64_t position)
{
    Add(folder, std::move(row.Name), row.RecordOffset, position);
}

std::vector<RestoreItem> FolderRestoreItems(const ResultStore& results, std::u16string_view folder,
                                            std::u16string_view drive)
{
    RestoreItemList items(drive, RestoreLayout::KeepFolders);
    // Without the closing backslash the prefix test would let C:\Docs take in C:\Docs2\, so such a
    // folder yields no items.
    if (folder.empty() || folder.back() != u'\\') return items.Take();
    for (const std::u16string& section : results.SectionNames()) {
        if (!IsWithin(section, folder)) continue;
        // Size() is read before the append, so positions start at 0 and run on across sections.
        for (FileRow& row : FileListRows(results, section))
            items.Add(section, std::move(row), static_cast<std::int64_t>(items.Size()));
    }
    return items.Take();
}

bool FolderHasRestoreItems(const ResultStore& results, std::u16string_view folder)
{
    if (folder.empty() || folder.back() != u'\\') return false;
    for (const std::u16string& section : results.SectionNames())
        if (IsWithin(section, folder) && !FileListRows(results, section).empty()) return true;
    return false;
}

} // namespace velmora
