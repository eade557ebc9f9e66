/*
 * Builds the display rows of one folder section by splitting each stored value into its texts; a
 * value that cannot be split still gives a row, with the name alone.
 */
#include "recovery/FileListRows.h"

#include "scan/ResultEntry.h"
#include "text/Decimal.h"

namespace velmora {

std::vector<FileRow> FileListRows(const ResultStore& results, std::u16string_view currentFolder)
{
    std::vector<FileRow> rows;
    for (auto& line : results.Lines(currentFolder)) {
        if (line.Value.empty()) continue;
        FileRow row{std::move(line.Key), {}, {}};
        if (const auto texts = SplitEntryValue(line.Value)) {
            row.RecordOffset = ParseDecimal<decltype(row.RecordOffset)>(texts->RecordOffset).value_or(0);
            row.SizeText = texts->Size;
            row.DateTimeText = texts->DateTime;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::u16string FileExtension(std::u16string_view name)
{
    const auto dot = name.rfind(u'.');
    // The dot stays in the result: a.tar.gz gives .gz, and a name ending in a dot gives just the
    // dot.
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(dot));
}

} // namespace velmora
