/*
 * Collects the files of a folder and its subfolders by comparing section names, since the store
 * keeps sections in a flat list. Matching sections go through FileListRows, so the items and the
 * yes-or-no answer rest on the same rows.
 */
#include "recovery/FolderRestoreItems.h"

#include "recovery/FileListRows.h"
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

std::vector<RestoreItem> FolderRestoreItems(const ResultStore& results, std::u16string_view folder,
                                            std::u16string_view drive)
{
    std::vector<RestoreItem> items;
    // The closing backslash is what makes the prefix test in IsWithin stop at a folder boundary;
    // without it C:\Docs would take in C:\Docs2\.
    if (folder.empty() || folder.back() != u'\\') return items;
    for (const std::u16string& section : results.SectionNames()) {
        if (!IsWithin(section, folder)) continue;
        const std::vector<std::u16string> subFolders = SectionFolders(section, drive);
        // The position is the item count before the push, so numbering runs on across sections:
        // after 3 files in the first, the next section starts at 3.
        for (FileRow& row : FileListRows(results, section))
            items.push_back({section, std::move(row.Name), static_cast<std::int64_t>(items.size()), subFolders,
                             row.RecordOffset});
    }
    return items;
}

bool FolderHasRestoreItems(const ResultStore& results, std::u16string_view folder)
{
    if (folder.empty() || folder.back() != u'\\') return false;
    for (const std::u16string& section : results.SectionNames())
        if (IsWithin(section, folder) && !FileListRows(results, section).empty()) return true;
    return false;
}

} // namespace velmora
