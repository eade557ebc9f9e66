#include "app/MainWindow.h"

#include "app/RestoreSummaryText.h"
#include "language/Messages.h"
#include "recovery/FileStart.h"
#include "ui/LanguageText.h"
#include "ui/PreviewContent.h"
#include "ui/PreviewWindow.h"

#include <QLocale>

#include <algorithm>

// The preview of one listed file.

namespace velmora {

namespace {

// Text and hex show this much of a file's start.
constexpr std::int64_t PreviewBytes = 64 * 1024;
// A picture is decoded whole up to this size; a larger one shows its start in hex.
constexpr std::int64_t PictureBytes = 8 * 1024 * 1024;

// Stretches not read that are named above the preview; more would push the file out of view.
constexpr std::size_t NotReadLinesShown = 3;

QByteArray Bytes(const FileStart& start)
{
    return QByteArray(reinterpret_cast<const char*>(start.Bytes.data()), static_cast<qsizetype>(start.Bytes.size()));
}

// A line for each stretch of the first `shown` bytes that stands for data not read.
QStringList NotReadLines(const std::vector<ZeroRange>& zeros, std::int64_t shown, const LanguageFile& language)
{
    QStringList lines;
    std::size_t stretches = 0;
    for (const ZeroRange& zero : zeros) {
        if (zero.Offset >= shown) break;
        if (++stretches > NotReadLinesShown) continue;
        lines << Text(language, WindowTexts::PreviewNotRead,
                      {QString::number(zero.Offset), QString::number(std::min(zero.Offset + zero.Length, shown) - 1),
                       ZeroReasonWords(zero.Why, language)});
    }
    if (stretches > NotReadLinesShown) lines << QStringLiteral("…");
    return lines;
}

// True when not one of the first `shown` bytes was read: zeros are all there is to show.
bool NoneRead(const std::vector<ZeroRange>& zeros, std::int64_t shown)
{
    std::int64_t covered = 0;
    for (const ZeroRange& zero : zeros) {
        if (zero.Offset > covered) break;
        covered = std::max(covered, zero.Offset + zero.Length);
    }
    return covered >= shown;
}

} // namespace

void MainWindow::ShowPreview(const std::u16string& section, const std::u16string& name, std::int64_t recordOffset)
{
    const FileStart start = ReadFileStart(state_.Scan, section, name, recordOffset, PreviewBytes);
    if (start.Problem != ItemOutcome::Exact) {
        ItemReport why;
        why.Outcome = start.Problem;
        ShowWarning(Messages::ViewingImpossible, RestoreReasonText(why, state_.LanguageFile).toStdString());
        return;
    }
    if (NoneRead(start.Zeros, static_cast<std::int64_t>(start.Bytes.size()))) {
        const QStringList why = NotReadLines(start.Zeros, static_cast<std::int64_t>(start.Bytes.size()), state_.LanguageFile);
        ShowWarning(Messages::ViewingImpossible, why.join('\n').toStdString());
        return;
    }
    QByteArray bytes = Bytes(start);
    std::vector<ZeroRange> zeros = start.Zeros;
    QImage picture;
    if (start.FileSize <= PictureBytes && LooksLikePicture(bytes)) {
        if (start.FileSize > bytes.size()) {
            const FileStart whole = ReadFileStart(state_.Scan, section, name, recordOffset, PictureBytes);
            bytes = Bytes(whole);
            zeros = whole.Zeros;
        }
        picture = PictureOf(bytes);
    }

    PreviewWindow preview(&state_.LanguageFile, this);
    preview.ShowPath(section + name);
    const QByteArray shown = picture.isNull() ? bytes.left(PreviewBytes) : bytes;
    preview.ShowNotRead(NotReadLines(zeros, shown.size(), state_.LanguageFile));
    // A longer file says so below what is shown, so its end is not taken for the file's.
    QString cut;
    if (start.FileSize > shown.size()) {
        const QLocale locale;
        cut = Text(WindowTexts::PreviewCut, {locale.formattedDataSize(shown.size(), 1, QLocale::DataSizeTraditionalFormat),
                                             locale.formattedDataSize(start.FileSize, 1, QLocale::DataSizeTraditionalFormat)});
    }
    if (!picture.isNull()) {
        preview.ShowPicture(picture);
    } else if (const auto text = PreviewTextOf(shown)) {
        preview.AddText(*text);
        if (!cut.isEmpty()) preview.AddText(cut);
    } else {
        preview.ShowHex(HexLines(shown) + cut);
    }
    preview.exec();
    ShowNewHint();
}

} // namespace velmora
