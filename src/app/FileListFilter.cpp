#include "app/FileListFilter.h"

#include "app/FileListModel.h"
#include "scan/FileTime.h"

namespace velmora {

namespace {

// The verdicts from best to worst, the partly overwritten ones by their share.
int VerdictRank(const Recoverability& judged)
{
    switch (judged.verdict) {
    case Verdict::Intact: return 0;
    case Verdict::PartlyOverwritten: return 1 + static_cast<int>(judged.OverwrittenPercent());
    case Verdict::ContentMismatch: return 200;
    case Verdict::Overwritten: return 300;
    case Verdict::Damaged: return 400;
    case Verdict::Unknown: break;
    }
    return 500;
}

bool InSizeRange(SizeRange range, std::int64_t bytes)
{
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
    switch (range) {
    case AgeRange::LastWeek: return now.addDays(-7);
    case AgeRange::LastMonth: return now.addDays(-30);
    case AgeRange::LastYear:
    case AgeRange::Older: break;
    }
    return now.addYears(-1);
}

} // namespace

FileListFilter::FileListFilter(FileListModel& files, QObject* parent) : QSortFilterProxyModel(parent), files_(files)
{
    // Sorting and filtering run when asked: a check mark set on 150,000 rows must not
    // make the proxy look at each of them again.
    setDynamicSortFilter(false);
    setSourceModel(&files);
}

void FileListFilter::SetNamePattern(const QString& pattern)
{
    const QString text = pattern.trimmed();
    anyName_ = text.isEmpty();
    const bool wildcard = text.contains(u'*') || text.contains(u'?') || text.contains(u'[');
    namePattern_ = QRegularExpression(
        wildcard ? QRegularExpression::wildcardToRegularExpression(text)
                 : QRegularExpression::escape(text),
        QRegularExpression::CaseInsensitiveOption);
    namePattern_.optimize();
    invalidateFilter();
}

void FileListFilter::SetChoices(const FilterChoices& choices)
{
    choices_ = choices;
    if (choices_.Age) ageBoundary_ = FileTimeOfUnixMilliseconds(AgeBoundary(*choices_.Age, clock_()).toMSecsSinceEpoch());
    invalidateFilter();
}

bool FileListFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid()) return false;
    const ListedFile& file = files_.File(sourceRow);
    // Cheapest first: the verdict may decode the record.
    if (!anyName_ && !namePattern_.match(file.Name).hasMatch()) return false;
    if (choices_.Size && !InSizeRange(*choices_.Size, file.Bytes)) return false;
    if (choices_.Kind && kinds_.ForName(file.Name) != *choices_.Kind) return false;
    if (choices_.Age) {
        // Zero: the record holds no time.
        const std::uint64_t modified = files_.Times(sourceRow).Modified;
        if (modified == 0 || (*choices_.Age == AgeRange::Older) != (modified < ageBoundary_)) return false;
    }
    if (choices_.Verdicts && !Keeps(*choices_.Verdicts, files_.KnownVerdict(sourceRow).verdict)) return false;
    return true;
}

bool FileListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int a = left.row(), b = right.row();
    const ListedFile& first = files_.File(a);
    const ListedFile& second = files_.File(b);
    switch (left.column()) {
    case FileListModel::FolderColumn:
        if (first.Section != second.Section) return files_.FolderKey(a).compare(files_.FolderKey(b)) < 0;
        break;
    case FileListModel::SizeColumn:
        if (first.Bytes != second.Bytes) return first.Bytes < second.Bytes;
        break;
    case FileListModel::CreatedColumn:
        if (files_.Times(a).Created != files_.Times(b).Created) return files_.Times(a).Created < files_.Times(b).Created;
        break;
    case FileListModel::ModifiedColumn:
        if (files_.Times(a).Modified != files_.Times(b).Modified) return files_.Times(a).Modified < files_.Times(b).Modified;
        break;
    case FileListModel::VerdictColumn:
        if (const int ra = VerdictRank(files_.KnownVerdict(a)), rb = VerdictRank(files_.KnownVerdict(b)); ra != rb)
            return ra < rb;
        break;
    default: break;
    }
    // Equal in their column, or sorted by name: by name, in natural order.
    return files_.NameKey(a).compare(files_.NameKey(b)) < 0;
}

} // namespace velmora
