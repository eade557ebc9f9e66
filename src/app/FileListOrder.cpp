/*
 * Sorts row numbers and leaves the model's rows where they are. Each row gets one unsigned 64-bit
 * key for the chosen column, and the numbers are sorted by key, then by name place. NamePlaces has
 * to run first on the same rows, since RowsInOrder takes its result to break ties. Nothing is kept
 * between calls, so a change of rows calls for new name places.
 */
#include "app/FileListOrder.h"

#include "app/FileListModel.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace velmora {

namespace {

// The verdicts from best to worst, the partly overwritten ones by their share.
int VerdictRank(const Recoverability& judged)
{
    switch (judged.Verdict) {
    case Verdict::Intact: return 0;
    // A file overwritten to 37 percent ranks 38; even 100 percent gives 101, still below the 200
    // of a content mismatch.
    case Verdict::PartlyOverwritten: return 1 + static_cast<int>(judged.OverwrittenPercent());
    case Verdict::ContentMismatch: return 200;
    case Verdict::Overwritten: return 300;
    case Verdict::Damaged: return 400;
    case Verdict::Unreadable: return 450;
    case Verdict::Unknown: break;
    }
    // Unknown leaves the switch and ranks last, after the files that cannot be read.
    return 500;
}

std::vector<int> AllRows(const FileListModel& files)
{
    std::vector<int> rows(static_cast<std::size_t>(files.rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// Each row's folder's place among the folders in natural order. The rows of one folder
// follow each other, so each folder is compared once.
std::vector<std::uint64_t> FolderPlaces(const FileListModel& files)
{
    // Holds the first row of each run of equal folders. For the sections B, B, A it is {0, 2},
    // sorted by folder {2, 0}, so A has place 0, B has place 1 and the rows get {1, 1, 0}. If a
    // folder came in two runs, the `contains` check would keep its first place for both.
    std::vector<int> firstRows;
    for (int row = 0; row < files.rowCount(); ++row)
        if (row == 0 || files.File(row).Section != files.File(row - 1).Section) firstRows.push_back(row);
    std::stable_sort(firstRows.begin(), firstRows.end(),
                     [&](int a, int b) { return files.FolderKey(a).compare(files.FolderKey(b)) < 0; });
    QHash<QString, std::uint64_t> placeOf;
    for (std::size_t place = 0; place < firstRows.size(); ++place)
        if (const QString& section = files.File(firstRows[place]).Section; !placeOf.contains(section))
            placeOf.insert(section, place);
    std::vector<std::uint64_t> places(static_cast<std::size_t>(files.rowCount()));
    for (int row = 0; row < files.rowCount(); ++row)
        places[static_cast<std::size_t>(row)] = row > 0 && files.File(row).Section == files.File(row - 1).Section
                                                    ? places[static_cast<std::size_t>(row) - 1]
                                                    : placeOf.value(files.File(row).Section);
    return places;
}

std::vector<std::uint64_t> ColumnKeys(const FileListModel& files, int column)
{
    std::vector<std::uint64_t> keys(static_cast<std::size_t>(files.rowCount()));
    if (column == FileListModel::FolderColumn) return FolderPlaces(files);
    for (int row = 0; row < files.rowCount(); ++row) {
        std::uint64_t& key = keys[static_cast<std::size_t>(row)];
        switch (column) {
        // One more than the size, so that a size not known (-1) comes first.
        case FileListModel::SizeColumn: key = static_cast<std::uint64_t>(files.File(row).Bytes + 1); break;
        case FileListModel::CreatedColumn: key = files.Times(row).Created; break;
        case FileListModel::ModifiedColumn: key = files.Times(row).Modified; break;
        case FileListModel::VerdictColumn: key = static_cast<std::uint64_t>(VerdictRank(files.KnownVerdict(row))); break;
        default: key = 0; break; // by name alone
        }
    }
    return keys;
}

} // namespace

std::vector<int> NamePlaces(const FileListModel& files)
{
    std::vector<int> rows = AllRows(files);
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return files.NameKey(a).compare(files.NameKey(b)) < 0; });
    // Turns the sorted list round, from rows by place to places by row: sorted rows {2, 0, 1} give
    // the places {1, 2, 0}.
    std::vector<int> places(rows.size());
    for (std::size_t place = 0; place < rows.size(); ++place) places[static_cast<std::size_t>(rows[place])] = static_cast<int>(place);
    return places;
}

std::vector<int> RowsInOrder(const FileListModel& files, int column, Qt::SortOrder order,
                             const std::vector<int>& namePlaces)
{
    std::vector<int> rows = AllRows(files);
    // Too short a list of places would be read past its end in the comparison, so on a different
    // count the rows keep the model's order, whatever `order` asks for.
    if (namePlaces.size() != rows.size()) return rows;
    const std::vector<std::uint64_t> keys = ColumnKeys(files, column);
    // Name places differ for every row: the order is total, and descending is its reverse.
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        const auto i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b);
        return keys[i] != keys[j] ? keys[i] < keys[j] : namePlaces[i] < namePlaces[j];
    });
    // Reversing turns the ties round too: two files of equal size with name places 3 and 4 come
    // out as 4, 3.
    if (order == Qt::DescendingOrder) std::reverse(rows.begin(), rows.end());
    return rows;
}

} // namespace velmora
