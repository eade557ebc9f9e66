#pragma once

#include "app/FileKinds.h"
#include "scan/Recoverability.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <cstdint>
#include <functional>
#include <optional>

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
};

// What the file list shows of its rows, and in which order: the search's name pattern,
// the type, size, date and verdict filters, and the column the user sorted by. A file
// whose size or time is not known is kept only while that filter is off.
class FileListFilter final : public QSortFilterProxyModel {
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
    // Runs the filters again, after what they judge by has changed.
    void Refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    FileListModel& files_;
    QRegularExpression namePattern_;
    bool anyName_ = true;
    FilterChoices choices_;
    std::uint64_t ageBoundary_ = 0; // the FILETIME that divides kept from left out
    std::function<QDateTime()> clock_ = &QDateTime::currentDateTimeUtc;
    mutable FileKinds kinds_;
};

} // namespace velmora
