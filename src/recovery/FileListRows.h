#pragma once

#include "scan/ResultStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The core's row of the file list, made from a ResultLine: the name and the texts of the
// size and date columns, as the scan stored them.
struct FileRow {
    std::u16string Name;
    std::string SizeText;
    std::string DateTimeText;
    std::int64_t RecordOffset = 0; // 0 when the value holds none; tells versions of one name apart
    bool operator==(const FileRow&) const = default;
};

// The rows of the file list for `currentFolder` (a section such as C:\Users\Public\),
// in the store's key order. A key whose value is empty is left out. The value's text
// before its first "#" is the record offset (0 when it is not a number); the size text is what precedes
// the next "#", the rest is the date and time text. A value without "#" gives empty
// texts; one with a single "#" gives the size text only.
std::vector<FileRow> FileListRows(const ResultStore& results, std::u16string_view currentFolder);

// The name's extension from its last dot on (".jpg"), or empty when it has no dot. The
// window picks a file's icon by it, and restore keeps it on a substitute name.
std::u16string FileExtension(std::u16string_view name);

} // namespace velmora
