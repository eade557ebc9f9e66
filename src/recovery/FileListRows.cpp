#include "recovery/FileListRows.h"

#include "text/Decimal.h"

namespace velmora {

std::vector<FileRow> FileListRows(const ResultStore& results, std::u16string_view currentFolder)
{
    std::vector<FileRow> rows;
    for (auto& line : results.Lines(currentFolder)) {
        if (line.Value.empty()) continue;
        FileRow row{std::move(line.Key), {}, {}};
        const std::string_view value = line.Value;
        if (const auto first = value.find('#'); first != std::string_view::npos) {
            row.RecordOffset = ParseDecimal<decltype(row.RecordOffset)>(value.substr(0, first)).value_or(0);
            const std::string_view rest = value.substr(first + 1);
            const auto second = rest.find('#');
            row.SizeText = rest.substr(0, second);
            if (second != std::string_view::npos) row.DateTimeText = rest.substr(second + 1);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::u16string FileExtension(std::u16string_view name)
{
    const auto dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(dot));
}

} // namespace velmora
