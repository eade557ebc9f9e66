/*
 * Presents the file list filtered and sorted without changing its model. Order puts every model
 * row into ordered_, Keep then picks the rows Accepts lets through into shown_, and shownAt_ holds
 * the way back from model row to proxy row. Changes to pattern, choices or sorting go through
 * Update, which also carries the persistent indexes over, while a model reset rebuilds everything.
 * The mapping functions read only these tables, so Order has to run before Keep whenever the
 * number of rows changes.
 */
#include "app/FileListFilter.h"

#include "app/FileListModel.h"
#include "app/FileListOrder.h"
#include "scan/FileTime.h"

#include <algorithm>
#include <numeric>

namespace velmora {

namespace {

bool InSizeRange(SizeRange range, std::int64_t bytes)
{
    // A negative size means the size is not known, and no range takes it.
    if (bytes < 0) return false;
    switch (range) {
    case SizeRange::Small: return bytes < SmallFileLimit;
    case SizeRange::Medium: return bytes >= SmallFileLimit && bytes < LargeFileLimit;
    case SizeRange::Large: return bytes >= LargeFileLimit;
    }
    return false;
}

// Where a range of ages begins (or, for the older files, ends) seen from `now`.
QDateTime AgeBoundary(AgeRange range, const QDateTime& now)
{
    // LastYear and Older share one boundary, a calendar year back; Accepts decides which side of
    // it is kept. A month counts as 30 days.
    switch (range) {
    case AgeRange::LastWeek: return now.addDays(-7);
    case AgeRange::LastMonth: return now.addDays(-30);
    case AgeRange::LastYear:
    case AgeRange::Older: break;
    }
    return now.addYears(-1);
}

} // namespace

FileListFilter::FileListFilter(FileListModel& files, QObject* parent) : QAbstractProxyModel(parent), files_(files)
{
    QAbstractProxyModel::setSourceModel(&files);
    connect(&files, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The tables are rebuilt between the model's reset and the end of the proxy's own, so that no
    // view reads old row numbers against new rows. The name places are dropped explicitly because
    // a new list may have as many rows as the old one, which the size test in Order would not
    // notice.
    connect(&files, &QAbstractItemModel::modelReset, this, [this] {
        namePlaces_.clear();
        Order();
        Keep();
        endResetModel();
    });
    connect(&files, &QAbstractItemModel::dataChanged, this, &FileListFilter::SourceDataChanged);
    // Both models have the same columns, so the signal can pass on unchanged.
    connect(&files, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    Order();
    Keep();
}

void FileListFilter::SetNamePattern(const QString& pattern)
{
    const QString text = pattern.trimmed();
    // Nothing, or stars alone, match every name: no pattern need look at one.
    anyName_ = std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'*'; });
    const bool wildcard = text.contains(u'*') || text.contains(u'?') || text.contains(u'[');
    // The wildcard conversion anchors its expression to the whole name, while the escaped text may
    // match anywhere: "*.jpg" needs the name to end so, "jpg" finds it in the middle too.
    namePattern_ = QRegularExpression(
        wildcard ? QRegularExpression::wildcardToRegularExpression(text)
                 : QRegularExpression::escape(text),
        QRegularExpression::CaseInsensitiveOption);
    namePattern_.optimize();
    Update(false);
}

void FileListFilter::SetChoices(const FilterChoices& choices)
{
    choices_ = choices;
    // The boundary is fixed when the choice is made, and does not move with the clock until
    // SetChoices runs again.
    if (choices_.Age) ageBoundary_ = FileTimeOfUnixMilliseconds(AgeBoundary(*choices_.Age, clock_()).toMSecsSinceEpoch());
    Update(false);
}

// A changed verdict may move its row when the list is sorted by verdict.
void FileListFilter::Refilter()
{
    // Marks the order as possibly stale even when another column is sorted now. Sorting by the
    // same column again then works it out anew instead of returning early.
    orderKept_ = false;
    Update(sortColumn_ == FileListModel::VerdictColumn);
}

void FileListFilter::sort(int column, Qt::SortOrder order)
{
    // The view asks twice for one header click.
    if (column == sortColumn_ && order == sortOrder_ && orderKept_) return;
    sortColumn_ = column;
    sortOrder_ = order;
    Update(true);
}

bool FileListFilter::Accepts(int sourceRow) const
{
    const ListedFile& file = files_.File(sourceRow);
    // Cheapest first: the verdict may decode the record.
    if (!(file.Existing ? ListsExisting(choices_.Listed) : ListsDeleted(choices_.Listed))) return false;
    if (!anyName_ && !namePattern_.match(file.Name).hasMatch()) return false;
    if (choices_.Size && !InSizeRange(*choices_.Size, file.Bytes)) return false;
    if (choices_.Kind && kinds_.ForName(file.Name) != *choices_.Kind) return false;
    if (choices_.Age) {
        // Zero: the record holds no time.
        const std::uint64_t modified = files_.Times(sourceRow).Modified;
        // The two comparisons differ exactly when the file is on the wrong side. With the boundary
        // at 100, a time of 90 is left out for LastWeek (false != true) and kept for Older (true
        // != true is false); a time of exactly 100 counts as recent.
        if (modified == 0 || (*choices_.Age == AgeRange::Older) != (modified < ageBoundary_)) return false;
    }
    if (choices_.Verdicts && !Keeps(*choices_.Verdicts, files_.KnownVerdict(sourceRow).Verdict)) return false;
    return true;
}

void FileListFilter::Order()
{
    orderKept_ = true;
    const int count = files_.rowCount();
    // A column outside the model's, such as the initial -1, restores the model's own order: 0, 1,
    // 2 and so on.
    if (sortColumn_ < 0 || sortColumn_ >= FileListModel::ColumnCount) {
        ordered_.resize(static_cast<std::size_t>(count));
        std::iota(ordered_.begin(), ordered_.end(), 0);
        return;
    }
    // The name places do not depend on the sort column, so they serve later sorts until the rows
    // change.
    if (namePlaces_.size() != static_cast<std::size_t>(count)) namePlaces_ = NamePlaces(files_);
    ordered_ = RowsInOrder(files_, sortColumn_, sortOrder_, namePlaces_);
}

void FileListFilter::Keep()
{
    // The filters look at the rows as they lie in memory, which is faster than in the
    // sort order; the kept ones are then taken in that order.
    std::vector<char> kept(ordered_.size());
    for (std::size_t row = 0; row < kept.size(); ++row) kept[row] = Accepts(static_cast<int>(row));
    shown_.clear();
    // Indexed by model row, with -1 for a row left out. If ordered_ is 2, 0, 1 and row 0 is
    // rejected, shown_ becomes 2, 1 and shownAt_ becomes -1, 1, 0.
    shownAt_.assign(ordered_.size(), -1);
    for (const int row : ordered_) {
        if (!kept[static_cast<std::size_t>(row)]) continue;
        shownAt_[static_cast<std::size_t>(row)] = static_cast<int>(shown_.size());
        shown_.push_back(row);
    }
}

void FileListFilter::Update(bool reorder)
{
    const auto hint = reorder ? QAbstractItemModel::VerticalSortHint : QAbstractItemModel::NoLayoutChangeHint;
    // This has to come before the persistent indexes are read: selections and views may create
    // theirs in answer to the signal.
    emit layoutAboutToBeChanged({}, hint);
    // The view's current row and selection, by the model's rows, to find them again after.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(static_cast<std::size_t>(before.size()));
    // The model rows must be noted while shown_ still describes the old layout, since Keep
    // overwrites it.
    for (const QModelIndex& index : before) sourceRows.push_back(mapToSource(index).row());
    if (reorder || ordered_.size() != static_cast<std::size_t>(files_.rowCount())) Order();
    Keep();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = sourceRows[static_cast<std::size_t>(i)];
        // An index whose row is now filtered out becomes invalid, so a selection loses that row
        // rather than sliding to another file.
        const int shownRow = row < 0 ? -1 : shownAt_[static_cast<std::size_t>(row)];
        after.push_back(shownRow < 0 ? QModelIndex() : createIndex(shownRow, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, hint);
}

// A check mark set on many rows: one signal over the proxy rows they span.
void FileListFilter::SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Starts as an empty span, so if all the changed rows are filtered out, last stays -1 and
    // nothing is sent. Neighbouring model rows may lie apart here: at proxy rows 9 and 4 they give
    // one signal for 4 to 9, including unchanged rows between.
    int first = rowCount(), last = -1;
    for (int row = std::max(topLeft.row(), 0); row <= bottomRight.row() && row < static_cast<int>(shownAt_.size()); ++row) {
        const int shownRow = shownAt_[static_cast<std::size_t>(row)];
        if (shownRow < 0) continue;
        first = std::min(first, shownRow);
        last = std::max(last, shownRow);
    }
    if (last >= 0) emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}

QModelIndex FileListFilter::mapToSource(const QModelIndex& proxyIndex) const
{
    // Foreign indexes and rows past the end give an invalid index instead of reading outside
    // shown_.
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= rowCount()) return {};
    return files_.index(shown_[static_cast<std::size_t>(proxyIndex.row())], proxyIndex.column());
}

QModelIndex FileListFilter::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.row() >= static_cast<int>(shownAt_.size())) return {};
    const int shownRow = shownAt_[static_cast<std::size_t>(sourceIndex.row())];
    return shownRow < 0 ? QModelIndex() : createIndex(shownRow, sourceIndex.column());
}

QModelIndex FileListFilter::index(int row, int column, const QModelIndex& parent) const
{
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex FileListFilter::parent(const QModelIndex&) const { return {}; }

int FileListFilter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int FileListFilter::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : files_.columnCount();
}

bool FileListFilter::hasChildren(const QModelIndex& parent) const { return !parent.isValid() && !shown_.empty(); }

// The titles as the model gives them, with no row needed to map a column.
QVariant FileListFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Passed on by section number for both orientations, without going through shown_.
    return files_.headerData(section, orientation, role);
}

} // namespace velmora
