#include "ui/PreviewWindow.h"

#include "language/LanguageFile.h"
#include "ui/UiFont.h"

#include <QLabel>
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
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    strip->setPalette(white);
    strip->setAutoFillBackground(true);
    return strip;
}

} // namespace

PreviewWindow::PreviewWindow(const velmora::LanguageFile* language, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("PreviewWindow");
    const std::u16string caption =
        language ? language->ReadString(u"Velmora", u"Preview", u"Preview") : std::u16string(u"Preview");
    setWindowTitle(QString::fromStdU16String(caption));
    // With a standard frame of 6 × 29 this is the smallest outer size, 500 × 400.
    setMinimumSize(494, 371);
    resize(494, 371);
    setFont(UiFont(13, true));
    const QFont regular = UiFont(13);

    Panel1 = WhiteStrip(this, "Panel1");

    InfoList = new QPlainTextEdit(this);
    InfoList->setObjectName("InfoList");
    InfoList->setFont(regular);
    InfoList->setReadOnly(true);
    InfoList->setLineWrapMode(QPlainTextEdit::NoWrap);
    InfoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    InfoList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Read-only text still takes the keyboard so the arrows scroll it.
    InfoList->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    Panel2 = WhiteStrip(this, "Panel2");

    InfoLabel = new QLabel(Panel2);
    InfoLabel->setObjectName("InfoLabel");
    InfoLabel->setFont(regular);
    InfoLabel->setGeometry(4, 8, 380, 30);
    InfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    InfoLabel->setWordWrap(true);

    Button1 = new QPushButton("OK", Panel2);
    Button1->setObjectName("Button1");
    Button1->setFont(regular);
    Button1->setFocusPolicy(Qt::StrongFocus);
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    setTabOrder(InfoList, Button1);
    LayOut();
}

void PreviewWindow::AddText(const QString& text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(InfoList->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(lines);
}

void PreviewWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOut();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    InfoList->setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::LayOut()
{
    const int w = width();
    const int h = height();
    Panel1->setGeometry(0, 0, w, TopStripHeight);
    InfoList->setGeometry(0, TopStripHeight, w, h - TopStripHeight - BottomStripHeight);
    Panel2->setGeometry(0, h - BottomStripHeight, w, BottomStripHeight);
    Button1->setGeometry(w - ButtonRightGap, 12, 75, 25);
}

} // namespace velmora
