/*
 * Lays out and fills the preview window. The constructor creates the controls, the Add and Show
 * methods put in the content, and LayOut places everything from the window's current size. LayOut
 * runs at the end of construction, on each resize and whenever the note on unread bytes changes,
 * and it calls FitPicture so the picture follows the new size. The text and the picture share one
 * rectangle, and showing a picture hides the text.
 */
#include "ui/PreviewWindow.h"

#include "language/LanguageFile.h"
#include "language/WindowTexts.h"
#include "text/ShortenPath.h"
#include "ui/FixedBox.h"
#include "ui/LanguageText.h"
#include "ui/UiFont.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace velmora {

namespace {

constexpr int TopStripHeight = 17;
constexpr int BottomStripHeight = 50;
// OK keeps its distance from the right edge: 402 in the 494 wide window.
constexpr int ButtonRightGap = 494 - 402;

QWidget* WhiteStrip(QWidget* parent, const char* name)
{
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    PaintWhite(*strip);
    return strip;
}

} // namespace

PreviewWindow::PreviewWindow(const velmora::LanguageFile* language, QWidget* parent)
    : QDialog(parent, BoxWindowFlags)
{
    setObjectName("PreviewWindow");
    setWindowTitle(language ? WithoutMnemonic(Text(*language, WindowTexts::Preview)) : QString("Preview"));
    // With a standard frame of 6 × 29 this is the smallest outer size, 500 × 400.
    setMinimumSize(494, 371);
    // Qt holds back the resize event of a hidden window until it is about to be shown, so LayOut
    // does not run here, where the control pointers are still unset.
    resize(494, 371);
    setFont(UiFont(13, true));
    const QFont regular = UiFont(13);

    topStrip = WhiteStrip(this, "topStrip");

    notReadLabel = new QLabel(this);
    notReadLabel->setObjectName("notReadLabel");
    notReadLabel->setFont(regular);
    notReadLabel->setWordWrap(true);
    notReadLabel->setContentsMargins(4, 2, 4, 2);
    // Keeps characters such as "<" in a line from being taken for markup.
    notReadLabel->setTextFormat(Qt::PlainText);
    PaintWhite(*notReadLabel);
    notReadLabel->hide();

    textView = new QPlainTextEdit(this);
    textView->setObjectName("textView");
    textView->setFont(regular);
    textView->setReadOnly(true);
    textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only text still takes the keyboard so the arrows scroll it.
    textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    pictureView = new QLabel(this);
    pictureView->setObjectName("pictureView");
    pictureView->setAlignment(Qt::AlignCenter);
    pictureView->hide();

    bottomStrip = WhiteStrip(this, "bottomStrip");

    pathLabel = new QLabel(bottomStrip);
    pathLabel->setObjectName("pathLabel");
    pathLabel->setFont(regular);
    pathLabel->setGeometry(4, 8, 380, 30);
    pathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pathLabel->setWordWrap(true);

    okButton = new QPushButton("OK", bottomStrip);
    okButton->setObjectName("okButton");
    okButton->setFont(regular);
    okButton->setFocusPolicy(Qt::StrongFocus);
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);

    setTabOrder(textView, okButton);
    LayOut();
}

void PreviewWindow::AddText(const QString& text)
{
    QString lines = text;
    // A NUL would end the text in the view; it shows as a blank like other control bytes.
    lines.replace(QChar(u'\0'), QChar(u' '));
    // The pairs go first; with the single "\r" replaced before them, each "\r\n" would become two
    // line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(textView->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already holds one block, so the first call leaves that line blank and the
    // text starts below it.
    cursor.insertBlock();
    cursor.insertText(lines);
}

void PreviewWindow::ShowHex(const QString& lines)
{
    // The font stays fixed-pitch for text added later, and setPlainText drops whatever AddText had
    // put in.
    textView->setFont(FixedPitchFont(13));
    textView->setPlainText(lines);
}

void PreviewWindow::ShowPicture(const QImage& picture)
{
    // The full-size picture is kept so that each later fit scales from it and not from a copy
    // already reduced.
    picture_ = picture;
    textView->hide();
    pictureView->show();
    FitPicture();
}

void PreviewWindow::ShowNotRead(const QStringList& lines)
{
    notReadLabel->setText(lines.join('\n'));
    // Visibility is set before LayOut, which reads it: an empty list hides the note and gives its
    // height back to the view below.
    notReadLabel->setVisible(!lines.isEmpty());
    LayOut();
}

void PreviewWindow::FitPicture()
{
    // LayOut calls this for text and hex previews too, where no picture has been set.
    if (picture_.isNull()) return;
    const QSize room = pictureView->size();
    const bool larger = picture_.width() > room.width() || picture_.height() > room.height();
    // Only shrinks: in a 494 x 304 view a 988 x 304 picture shows at 494 x 152, while a 100 x 100
    // one keeps its size. A view without area leaves the picture unscaled.
    const QImage shown = larger && !room.isEmpty() ? picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                                   : picture_;
    pictureView->setPixmap(QPixmap::fromImage(shown));
}

void PreviewWindow::ShowPath(std::u16string_view folderAndName)
{
    const QFontMetrics metrics(pathLabel->font());
    const int width = pathLabel->width();
    // A candidate fits when its pixel width in the label's own font is at most the label's width.
    // That width is fixed in the constructor and LayOut leaves it alone, so the shortened path
    // still fits after a resize.
    const std::u16string path = ShortenPath(folderAndName, [&](std::u16string_view candidate) {
        return metrics.horizontalAdvance(QString::fromStdU16String(std::u16string(candidate))) <= width;
    });
    pathLabel->setText(QString::fromStdU16String(path));
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOut();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    textView->setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::LayOut()
{
    const int w = width();
    const int h = height();
    topStrip->setGeometry(0, 0, w, TopStripHeight);
    // isVisible would be false for each child until the window is shown; isVisibleTo tells whether
    // the note will appear with the window, so the layout is right before the first showing.
    const int note = notReadLabel->isVisibleTo(this) ? notReadLabel->heightForWidth(w) : 0;
    notReadLabel->setGeometry(0, TopStripHeight, w, note);
    // At the smallest size without a note the view is 371 - 17 - 0 - 50 = 304 pixels high.
    textView->setGeometry(0, TopStripHeight + note, w, h - TopStripHeight - note - BottomStripHeight);
    pictureView->setGeometry(textView->geometry());
    // Comes after pictureView has its new geometry, which is the room the picture is fitted to.
    FitPicture();
    bottomStrip->setGeometry(0, h - BottomStripHeight, w, BottomStripHeight);
    okButton->setGeometry(w - ButtonRightGap, 12, 75, 25);
}

} // namespace velmora
