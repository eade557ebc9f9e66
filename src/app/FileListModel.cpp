/*
 * Holds the listed files of one folder or of all folders as a table, and answers a view's
 * questions about them. ShowFolder, ShowAllFolders and Clear all end in Load, which swaps the rows
 * and drops what was derived from the old ones. Sort keys and modification times are then worked
 * out on first use and kept per row until the next Load. Verdicts come from the shared
 * FileVerdicts by record offset and name, and words come from the language file through
 * Retranslate or at the time of asking.
 */
#include "app/FileListModel.h"

#include "app/FileTypeIcons.h"
#include "app/FileVerdicts.h"
#include "app/NaturalOrder.h"
#include "app/VerdictCell.h"
#include "language/FileListTexts.h"
#include "recovery/FileListRows.h"
#include "scan/RecordTimes.h"
#include "text/Decimal.h"
#include "ui/LanguageText.h"

#include <QColor>
#include <QLocale>

namespace velmora {

namespace {

void AddRows(const ScanState& scan, const std::u16string& section, std::vector<ListedFile>& rows)
{
    // Converted once, so that the rows of a folder can share one string's data instead of each
    // holding a copy.
    const QString folder = QString::fromStdU16String(section);
    for (FileRow& row : FileListRows(scan.Results, section)) {
        ListedFile file;
        file.Section = folder;
        file.Name = QString::fromStdU16String(row.Name);
        file.SizeText = QString::fromStdString(row.SizeText);
        // Text that is no number and negative numbers both become -1, the single mark for an
        // unknown size that SizeData and the size filter test for.
        file.Bytes = ParseDecimal<std::int64_t>(row.SizeText).value_or(-1);
        if (file.Bytes < 0) file.Bytes = -1;
        file.Created = QString::fromStdString(row.DateTimeText);
        file.RecordOffset = row.RecordOffset;
        file.Existing = scan.Existing.Contains(row.RecordOffset);
        rows.push_back(std::move(file));
    }
}

} // namespace

FileListModel::FileListModel(const AppState& state, FileVerdicts& verdicts, FileTypeIcons& icons, QObject* parent)
    : QAbstractTableModel(parent), state_(state), verdicts_(verdicts), icons_(icons), collator_(NaturalOrder())
{
    // Places each mark at its verdict's numeric value, which is how VerdictData looks it up.
    for (std::size_t i = 0; i < marks_.size(); ++i) marks_[i] = VerdictMark(static_cast<Verdict>(i));
    Retranslate();
}

void FileListModel::ShowFolder(const std::u16string& section)
{
    std::vector<ListedFile> rows;
    AddRows(state_.Scan, section, rows);
    Load(std::move(rows), false);
}

void FileListModel::ShowAllFolders()
{
    std::vector<ListedFile> rows;
    // Room for every line of the results, so that appending folder after folder need not move the
    // rows already made.
    rows.reserve(state_.Scan.Results.LineCount());
    for (const std::u16string& section : state_.Scan.Results.SectionNames()) AddRows(state_.Scan, section, rows);
    Load(std::move(rows), true);
}

void FileListModel::Clear() { Load({}, false); }

void FileListModel::Load(std::vector<ListedFile> rows, bool allFolders)
{
    // Everything kept per row is replaced inside the reset, because it is addressed by row number.
    // Check marks live in the rows and go with them. The empty key lists make NameKey and
    // FolderKey rebuild on demand, while times_ needs its full size at once, as Times indexes it
    // directly.
    beginResetModel();
    rows_ = std::move(rows);
    allFolders_ = allFolders;
    nameKeys_.clear();
    folderKeys_.clear();
    times_.assign(rows_.size(), {});
    endResetModel();
}

void FileListModel::SetChecked(const std::vector<int>& rows, bool checked)
{
    // Rows out of range are skipped, and one signal covers the span from the lowest to the highest
    // row set: rows 7 and 3 announce 3 to 7. If no row was valid, last stays -1 and no signal is
    // sent.
    int first = rowCount(), last = -1;
    for (int row : rows) {
        if (row < 0 || row >= rowCount()) continue;
        rows_[static_cast<std::size_t>(row)].Checked = checked;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    if (last >= 0) emit dataChanged(index(first, NameColumn), index(last, NameColumn), {Qt::CheckStateRole});
}

const QCollatorSortKey& FileListModel::NameKey(int row) const
{
    // A differing size means the keys were not yet made for these rows; then all are made at once,
    // since a sort needs every one. Comparing ready keys is cheaper than collating the names at
    // each comparison. The reference returned holds until the next Load.
    if (nameKeys_.size() != rows_.size()) {
        nameKeys_.clear();
        nameKeys_.reserve(rows_.size());
        for (const ListedFile& file : rows_) nameKeys_.push_back(collator_.sortKey(file.Name));
    }
    return nameKeys_[static_cast<std::size_t>(row)];
}

const QCollatorSortKey& FileListModel::FolderKey(int row) const
{
    if (folderKeys_.size() != rows_.size()) {
        // The rows of one folder follow each other: each folder's key is made once.
        folderKeys_.clear();
        folderKeys_.reserve(rows_.size());
        // While row n is handled, folderKeys_ has n keys, so size() - 1 is the row before it. For
        // the folders A, A, B the second row copies the first key and the third makes its own. A
        // folder met again later would only cost another key, not a wrong one.
        for (const ListedFile& file : rows_)
            if (folderKeys_.empty() || rows_[folderKeys_.size() - 1].Section != file.Section)
                folderKeys_.push_back(collator_.sortKey(file.Section));
            else
                folderKeys_.push_back(folderKeys_.back());
    }
    return folderKeys_[static_cast<std::size_t>(row)];
}

const RecordTimes& FileListModel::Times(int row) const
{
    KnownTimes& known = times_[static_cast<std::size_t>(row)];
    if (!known.Read) {
        // Set before the attempt, so that a record whose times cannot be had is not tried again at
        // each paint or filter pass.
        known.Read = true;
        // Offset 0 says the line holds no record; record 0 is the MFT's own.
        const std::int64_t offset = File(row).RecordOffset;
        if (const auto times = offset > 0 ? LoadedRecordTimes(state_.Scan, offset) : std::nullopt) known.Times = *times;
    }
    return known.Times;
}

// In the format of the scan's created dates; empty when the record holds no time.
QString FileListModel::ModifiedText(int row) const
{
    const std::uint64_t modified = Times(row).Modified;
    // A conversion that fails gives an empty cell, just as a missing time does.
    const auto local = modified != 0 ? localTimes_.Convert(modified) : std::nullopt;
    return local ? QString::fromStdString(dateTimeText_.Format(*local)) : QString();
}

const Recoverability& FileListModel::KnownVerdict(int row) const
{
    const ListedFile& file = File(row);
    return verdicts_.Known(file.RecordOffset, file.Name);
}

void FileListModel::Retranslate()
{
    const LanguageFile& language = state_.LanguageFile;
    // The order must follow the column numbers, as headerData uses the section as the index into
    // this list.
    titles_ = {Text(language, FileListTexts::FileTitle), Text(language, FileListTexts::FolderTitle),
               Text(language, FileListTexts::SizeTitle), Text(language, FileListTexts::CreatedTitle),
               Text(language, FileListTexts::ModifiedTitle), Text(language, FileListTexts::VerdictTitle)};
    bytesWord_ = Text(language, FileListTexts::Bytes);
    existingWord_ = Text(language, FileListTexts::ExistingMark);
    existingTip_ = Text(language, FileListTexts::ExistingTip);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ListedFile& file = File(index.row());
    switch (index.column()) {
    // The helpers get the file without its row number; the modified time needs the row, because it
    // is kept in times_ rather than in the file.
    case NameColumn: return NameData(file, role);
    case FolderColumn: return role == Qt::DisplayRole || role == Qt::ToolTipRole ? QVariant(file.Section) : QVariant();
    case SizeColumn: return SizeData(file, role);
    case CreatedColumn:
    case ModifiedColumn:
        if (role == Qt::DisplayRole) return index.column() == CreatedColumn ? file.Created : ModifiedText(index.row());
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
        return {};
    case VerdictColumn: return VerdictData(file, role);
    default: return {};
    }
}

QVariant FileListModel::NameData(const ListedFile& file, int role) const
{
    switch (role) {
    case Qt::DisplayRole: return file.Name;
    case Qt::CheckStateRole: return file.Checked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
        // The extension is passed with its dot, and a name without a dot asks for the icon of an
        // empty extension.
        const qsizetype dot = file.Name.lastIndexOf(u'.');
        return icons_.ForExtension(dot < 0 ? QString() : file.Name.mid(dot));
    }
    default: return {};
    }
}

// The size in the locale's units ("1.2 MB") with the exact bytes in its tooltip; a
// stored text that is no number is shown as it is.
QVariant FileListModel::SizeData(const ListedFile& file, int role) const
{
    const QLocale locale;
    switch (role) {
    case Qt::DisplayRole:
        // An unknown size shows the stored text and has no tooltip, as there is no byte count to
        // give.
        if (file.Bytes < 0) return file.SizeText;
        return locale.formattedDataSize(file.Bytes, 1, QLocale::DataSizeTraditionalFormat);
    case Qt::ToolTipRole:
        if (file.Bytes < 0) return {};
        return locale.toString(static_cast<qlonglong>(file.Bytes)) + ' ' + bytesWord_;
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant FileListModel::VerdictData(const ListedFile& file, int role) const
{
    // An existing file is told apart in grey: "existing" where a deleted one would say
    // "intact", its verdict word otherwise.
    if (role == Qt::ForegroundRole) return file.Existing ? QVariant(QColor(Qt::gray)) : QVariant();
    // Other roles leave before the verdict is asked for, so that a question about fonts or
    // alignment causes no work in FileVerdicts.
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ToolTipRole) return {};
    const Recoverability& judged = verdicts_.Shown(file.RecordOffset, file.Name);
    switch (role) {
    case Qt::DisplayRole:
        // Only the word is replaced: the mark still shows the intact verdict, and the tooltip puts
        // the existing file's explanation above the verdict's detail.
        if (file.Existing && judged.Verdict == Verdict::Intact) return existingWord_;
        return VerdictWord(judged, state_.LanguageFile);
    case Qt::DecorationRole: return marks_[static_cast<std::size_t>(judged.Verdict)];
    default: {
        const QString detail = VerdictDetail(judged, state_.Scan, state_.LanguageFile);
        return file.Existing ? existingTip_ + '\n' + detail : detail;
    }
    }
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The check mark is the one thing a view may edit. Returning false leaves the data alone and
    // tells the view that its edit was refused.
    if (!index.isValid() || index.column() != NameColumn || role != Qt::CheckStateRole) return false;
    // Anything but fully checked unchecks the row. SetChecked sends the change signal that setData
    // owes its views.
    SetChecked({index.row()}, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Tells views that they need not look for children under a row.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == NameColumn) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
    if (role == Qt::DisplayRole) return titles_.value(section);
    if (role == Qt::TextAlignmentRole) {
        // The titles are aligned like the cells below them, so a change here belongs in SizeData
        // or data as well.
        if (section == SizeColumn) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (section == CreatedColumn || section == ModifiedColumn) return QVariant::fromValue(Qt::AlignCenter);
    }
    return {};
}

} // namespace velmora
