#pragma once

#include "app/AppState.h"
#include "app/TimeText.h"
#include "scan/FileTime.h"
#include "scan/RecordTimes.h"
#include "scan/Recoverability.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QIcon>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class FileTypeIcons;
class FileVerdicts;

// The window's row of the file list: a FileRow of the core with its folder and its size read.
struct ListedFile {
    QString Section;         // its folder, such as C:\Users\Public\ (a section of the results)
    QString Name;
    QString SizeText;        // as the scan stored it; the preview reads it
    std::int64_t Bytes = -1; // the size, or -1 when the stored text is not a number
    QString Created;
    std::int64_t RecordOffset = 0; // tells versions of one name apart; 0 for none
    bool Existing = false;         // its record was in use when the scan read it
    bool Checked = false;
};

// The file list's rows: one folder's deleted files, or those of every folder for a search.
// Cells are made when the view asks for them, so a folder of 150,000 files costs no more
// than its rows; the verdict of a row is judged when it is first shown.
class FileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int { NameColumn, FolderColumn, SizeColumn, CreatedColumn, ModifiedColumn, VerdictColumn, ColumnCount };

    FileListModel(const AppState& state, FileVerdicts& verdicts, FileTypeIcons& icons, QObject* parent = nullptr);

    void ShowFolder(const std::u16string& section);
    void ShowAllFolders();
    void Clear();
    bool ShowsAllFolders() const { return allFolders_; }

    const ListedFile& File(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    void SetChecked(const std::vector<int>& rows, bool checked);

    // What the columns sort by: the name in natural order ("file2" before "file10"), the
    // times the record holds (zero when it holds none), the verdict known without reading
    // the volume.
    const QCollatorSortKey& NameKey(int row) const;
    const QCollatorSortKey& FolderKey(int row) const;
    const RecordTimes& Times(int row) const;
    const Recoverability& KnownVerdict(int row) const;

    // The column titles and words of the current language.
    void Retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void Load(std::vector<ListedFile> rows, bool allFolders);
    QVariant NameData(const ListedFile& file, int role) const;
    QVariant SizeData(const ListedFile& file, int role) const;
    QVariant VerdictData(const ListedFile& file, int role) const;
    QString ModifiedText(int row) const;

    const AppState& state_;
    FileVerdicts& verdicts_;
    FileTypeIcons& icons_;
    std::vector<ListedFile> rows_;
    bool allFolders_ = false;
    QStringList titles_;
    QString bytesWord_;
    QString existingWord_;
    QString existingTip_;
    std::array<QIcon, VerdictCount> marks_; // one per verdict
    QCollator collator_;
    // Made for every row at the first sort by name or folder, kept until the rows change.
    mutable std::vector<QCollatorSortKey> nameKeys_;
    mutable std::vector<QCollatorSortKey> folderKeys_;
    // Each row's times, read from its record when first asked for.
    struct KnownTimes {
        RecordTimes Times;
        bool Read = false;
    };
    mutable std::vector<KnownTimes> times_;
    mutable LocalTimeConverter localTimes_;
    mutable DateTimeText dateTimeText_;
};

} // namespace velmora
