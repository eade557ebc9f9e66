#include "app/MainWindow.h"

#include "app/RestoreSummaryText.h"
#include "language/Messages.h"
#include "recovery/FileStart.h"
#include "ui/PreviewContent.h"
#include "ui/PreviewWindow.h"

#include <QLocale>

// The preview of one listed file.

namespace velmora {

namespace {

// Text and hex show this much of a file's start.
constexpr std::int64_t PreviewBytes = 64 * 1024;
// A picture is decoded whole up to this size; a larger one shows its start in hex.
constexpr std::int64_t PictureBytes = 8 * 1024 * 1024;

QByteArray Bytes(const FileStart& start)
{
    return QByteArray(reinterpret_cast<const char*>(start.Bytes.data()), static_cast<qsizetype>(start.Bytes.size()));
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
    QByteArray bytes = Bytes(start);
    QImage picture;
    if (start.FileSize <= PictureBytes && LooksLikePicture(bytes)) {
        if (start.FileSize > bytes.size())
            bytes = Bytes(ReadFileStart(state_.Scan, section, name, recordOffset, PictureBytes));
        picture = PictureOf(bytes);
    }

    PreviewWindow preview(&state_.LanguageFile, this);
    preview.ShowPath(section + name);
    const QByteArray shown = bytes.left(PreviewBytes);
    // A longer file says so below what is shown, so its end is not taken for the file's.
    QString cut;
    if (start.FileSize > shown.size()) {
        const QLocale locale;
        cut = Text(u"Velmora", u"PreviewCut", u"... the first %1 of %2 are shown")
                  .arg(locale.formattedDataSize(shown.size(), 1, QLocale::DataSizeTraditionalFormat),
                       locale.formattedDataSize(start.FileSize, 1, QLocale::DataSizeTraditionalFormat));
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
