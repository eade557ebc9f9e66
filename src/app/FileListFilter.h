#pragma once

#include "app/FileKinds.h"
#include "scan/Recoverability.h"

#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <optional>

namespace velmora {

class FileListModel;

// What the file list shows of its rows, and in which order: the search's name pattern,
// the type and verdict filters, and the column the user sorted by.
class FileListFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FileListFilter(FileListModel& files, QObject* parent = nullptr);

    // With "*", "?" or "[" a wildcard over the whole name, else any name holding the text;
    // letter case aside. Empty: every name.
    void SetNamePattern(const QString& pattern);
    void SetKind(std::optional<FileKind> kind);
    void SetVerdicts(std::optional<VerdictFilter> verdicts);
    bool FiltersVerdicts() const { return verdicts_.has_value(); }
    // Runs the filters again, after what they judge by has changed.
    void Refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    FileListModel& files_;
    QRegularExpression namePattern_;
    bool anyName_ = true;
    std::optional<FileKind> kind_;
    std::optional<VerdictFilter> verdicts_;
    mutable FileKinds kinds_;
};

} // namespace velmora
