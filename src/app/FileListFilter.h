#pragma once

#include "app/FileKinds.h"
#include "scan/ListedFiles.h"
#include "scan/Recoverability.h"

#include <QAbstractProxyModel>
#include <QDateTime>
#include <QRegularExpression>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class FileListModel;

// The size filter's choices, bounded by the sizes below, in the units the Size column shows.
enum class SizeRange : std::uint8_t { Small, Medium, Large };
inline constexpr std::int64_t SmallFileLimit = 100 * 1024;        // 100 KB: Small below, Medium from it
inline constexpr std::int64_t LargeFileLimit = 10 * 1024 * 1024;  // 10 MB: Medium below, Large from it

// The date filter's choices, by the time the file was last written (its Modified column):
// that is the date a file manager shows, and it survives a copy, which gives the copy a new
// creation time. A time after now counts as recent.
enum class AgeRange : std::uint8_t { LastWeek, LastMonth, LastYear, Older };

// The filter boxes' choices; nothing keeps every file.
struct FilterChoices {
    std::optional<FileKind> Kind;
    std::optional<SizeRange> Size;
    std::optional<AgeRange> Age;
    std::optional<VerdictFilter> Verdicts;
    ListedFiles Listed = ListedFiles::All; // deleted files, existing ones, or both
};

// What the file list shows of its rows, and in which order: the search's name pattern,
// the type, size, date and verdict filters, and the column the user sorted by. A file
// whose size or time is not known is kept only while that filter is off.
// The order of all rows is worked out at each sort; a filter keeps the rows it lets
// through in that order, so a keystroke costs one pass over the rows and never a sort.
class FileListFilter final : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit FileListFilter(FileListModel& files, QObject* parent = nullptr);

    // With "*", "?" or "[" a wildcard over the whole name, else any name holding the text;
    // letter case aside. Empty: every name.
    void SetNamePattern(const QString& pattern);
    // The ages count from the clock's time now.
    void SetChoices(const FilterChoices& choices);
    // Where the date filter reads the time; the system clock unless a test sets another.
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    bool FiltersVerdicts() const { return choices_.Verdicts.has_value(); }
    // Runs the filters again, after a verdict they judge by has changed.
    void Refilter();

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool Accepts(int sourceRow) const;
    // Every row of the model in the sort order.
    void Order();
    // The rows the filters keep, in that order.
    void Keep();
    // The filters again, after a new order when `reorder`; the view's current row and
    // selection follow their files.
    void Update(bool reorder);
    void SourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    FileListModel& files_;
    QRegularExpression namePattern_;
    bool anyName_ = true;
    FilterChoices choices_;
    std::uint64_t ageBoundary_ = 0; // the FILETIME that divides kept from left out
    std::function<QDateTime()> clock_ = &QDateTime::currentDateTimeUtc;
    mutable FileKinds kinds_;

    int sortColumn_ = -1; // -1: the rows as the model holds them
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<int> namePlaces_; // made at the first sort after the rows changed
    std::vector<int> ordered_;    // every row of the model, in the sort order
    bool orderKept_ = false;      // ordered_ is still the order of the rows' keys
    std::vector<int> shown_;      // the rows kept, in that order: the proxy's rows
    std::vector<int> shownAt_;    // for each row of the model, its proxy row or -1
};

} // namespace velmora
