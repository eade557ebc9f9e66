#pragma once

#include <Qt>

#include <vector>

namespace velmora {

class FileListModel;

// Each row's place among the rows sorted by name in natural order ("file2" before
// "file10"); rows of one name keep the order they came in. A sort by any column breaks
// its ties with it.
std::vector<int> NamePlaces(const FileListModel& files);

// Every row of `files` in the order of `column`, equal keys by name (`namePlaces` from
// NamePlaces). Each row's key is worked out once before the sort: a verdict or a record's
// times must not be looked up again in each comparison.
std::vector<int> RowsInOrder(const FileListModel& files, int column, Qt::SortOrder order,
                             const std::vector<int>& namePlaces);

} // namespace velmora
