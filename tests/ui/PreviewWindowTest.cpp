/*
 * Checks the preview window: its layout at several sizes, its fonts, how text, hex and paths
 * appear in it, and how it closes. Content goes in through AddText, ShowHex or ShowPath, and the
 * tests read it back from the child widgets, found by object name. Tests that need real geometry
 * or painting show the window and wait until it is exposed. Only the closing test runs it modally,
 * with a ModalAnswer set up before exec().
 */
#include "ui/PreviewWindow.h"

#include "language/LanguageFile.h"
#include "ui/PreviewContent.h"

#include "DialogDriver.h"
#include "OneAdvance.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

namespace velmora {
namespace {

using test::Find;

QPlainTextEdit* TextView(const PreviewWindow& preview) { return Find<QPlainTextEdit>(preview, "textView"); }
QLabel* PathLabel(const PreviewWindow& preview) { return Find<QLabel>(preview, "pathLabel"); }

// Collects the text block by block, one block per line. Unlike splitting a string, this follows
// the document's own idea of a line, and an empty document still yields one empty line.
QStringList Lines(const QPlainTextEdit& text)
{
    QStringList lines;
    for (QTextBlock block = text.document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}

TEST(PreviewWindowTest, CaptionComesFromTheLanguage)
{
    // The window takes a pointer to the language, and null must give the same caption as a
    // language without entries.
    const velmora::LanguageFile english;
    EXPECT_EQ(PreviewWindow(&english).windowTitle(), "Preview");
    EXPECT_EQ(PreviewWindow(nullptr).windowTitle(), "Preview");
}

// The strips keep their heights and the text takes the rest, at any size.
TEST(PreviewWindowTest, ControlsFollowTheWindowSize)
{
    // The text gets the client height less 17 + 50 for the strips: 371 - 67 = 304 and 640 - 67 =
    // 573. The button keeps 92 pixels from its left edge to the right side, so 494 gives 402 and
    // 900 gives 808. Its y stays 12 while the strip moves, because geometry is relative to the
    // parent.
    const struct {
        QSize client;
        QRect topStrip, textView, bottomStrip, button;
    } sizes[] = {
        {{494, 371}, {0, 0, 494, 17}, {0, 17, 494, 304}, {0, 321, 494, 50}, {402, 12, 75, 25}},
        {{900, 640}, {0, 0, 900, 17}, {0, 17, 900, 573}, {0, 590, 900, 50}, {808, 12, 75, 25}},
        // Smaller than allowed: the window stays at its smallest size.
        {{300, 200}, {0, 0, 494, 17}, {0, 17, 494, 304}, {0, 321, 494, 50}, {402, 12, 75, 25}},
    };
    PreviewWindow preview(nullptr);
    EXPECT_EQ(preview.size(), QSize(494, 371));
    EXPECT_EQ(preview.minimumSize(), QSize(494, 371));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.client.width());
        preview.resize(size.client);
        EXPECT_EQ(Find<QWidget>(preview, "topStrip")->geometry(), size.topStrip);
        EXPECT_EQ(Find<QWidget>(preview, "textView")->geometry(), size.textView);
        EXPECT_EQ(Find<QWidget>(preview, "bottomStrip")->geometry(), size.bottomStrip);
        EXPECT_EQ(Find<QWidget>(preview, "okButton")->geometry(), size.button);
        // The path label does not follow the window: its rectangle is the same at each size.
        EXPECT_EQ(Find<QWidget>(preview, "pathLabel")->geometry(), QRect(4, 8, 380, 30));
    }
}

TEST(PreviewWindowTest, TextAreaScrollsBothWaysAndNeverWraps)
{
    PreviewWindow preview(nullptr);
    const QPlainTextEdit& text = *TextView(preview);
    EXPECT_TRUE(text.isReadOnly());
    EXPECT_EQ(text.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The mask leaves out the horizontal flags, which share the same value.
    EXPECT_EQ(PathLabel(preview)->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    EXPECT_TRUE(PathLabel(preview)->wordWrap());
}

// Child widgets inherit the window's font unless they set their own, so the bold would otherwise
// spread to the controls.
TEST(PreviewWindowTest, WindowIsBoldButItsControlsAreRegular)
{
    PreviewWindow preview(nullptr);
    EXPECT_TRUE(preview.font().bold());
    // The element type is spelled out because the three pointers have different types and none
    // could be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{TextView(preview), PathLabel(preview),
                                                                  Find<QPushButton>(preview, "okButton")}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->font().bold());
        EXPECT_EQ(control->font().pixelSize(), 13);
    }
}

TEST(PreviewWindowTest, FileTextStartsOnTheSecondLineAndKeepsItsLineBreaks)
{
    // Each addition starts a new line after the empty first one, so "first" and "second" give
    // three lines. A closing line break leaves an empty line at the end, and "\r\n" counts as one
    // break, not two.
    const struct {
        const char* name;
        QStringList added;
        QStringList lines;
    } cases[] = {
        {"nothing", {}, {""}},
        {"one line", {"hello"}, {"", "hello"}},
        {"Windows breaks", {"one\r\ntwo\r\n"}, {"", "one", "two", ""}},
        {"Unix and old Mac breaks", {"a\nb\rc"}, {"", "a", "b", "c"}},
        {"two additions", {"first", "second"}, {"", "first", "second"}},
        {"a NUL shows as a blank", {QString::fromUtf16(u"a\0b", 3)}, {"", "a b"}},
        {"empty text", {""}, {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewWindow preview(nullptr);
        for (const QString& text : c.added) preview.AddText(text);
        EXPECT_EQ(Lines(*TextView(preview)), c.lines);
    }
}

// Every byte value in hex: the offsets, the bytes and the character column line up, in the
// window's regular 13 px.
TEST(PreviewWindowTest, HexShowsInColumns)
{
    QByteArray bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
    PreviewWindow preview(nullptr);
    preview.ShowHex(HexLines(bytes));
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QPlainTextEdit& text = *TextView(preview);
    // ShowHex shows the dump exactly as it is, without the empty first line that comes before text
    // from AddText.
    ASSERT_EQ(text.toPlainText(), HexLines(bytes));
    EXPECT_EQ(test::OutOfColumn(text.font(), text.toPlainText()), "");
    EXPECT_EQ(text.font().pixelSize(), 13);
    EXPECT_FALSE(text.font().bold());
}

TEST(PreviewWindowTest, LongLinesShowWithoutFreezing)
{
    PreviewWindow preview(nullptr);
    const QString longLine(8192, QLatin1Char('W'));
    QElapsedTimer clock;
    clock.start();
    // Sixteen lines of 8192 characters, 131072 in all, each far wider than the window.
    for (int i = 0; i < 16; ++i) preview.AddText(longLine);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // Scrolling to the far end and grabbing the window forces the ends of the lines to be laid out
    // and painted while the clock still runs.
    TextView(preview)->horizontalScrollBar()->setValue(TextView(preview)->horizontalScrollBar()->maximum());
    preview.grab();
    EXPECT_LT(clock.elapsed(), 5000);

    EXPECT_EQ(Lines(*TextView(preview)).at(1), longLine) << "the line must stay whole";
    EXPECT_GT(TextView(preview)->horizontalScrollBar()->maximum(), 0);
}

TEST(PreviewWindowTest, LongPathKeepsTheLabelsFixedSize)
{
    PreviewWindow preview(nullptr);
    // 3 + 20 * 22 + 10 = 453 characters, far more than the 380 pixel label can show on one line.
    const std::u16string path = u"C:\\" + (QString("Very Long Folder Name\\").repeated(20) + "report.txt").toStdU16String();
    // Set before the window is first shown, so the shortening cannot rely on a later resize.
    preview.ShowPath(path);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QLabel* label = PathLabel(preview);
    EXPECT_EQ(label->geometry(), QRect(4, 8, 380, 30));
    // Shortened in the middle to one line of the label: the drive, "...", the last folders.
    EXPECT_TRUE(label->text().startsWith("C:\\...\\Very Long Folder Name\\")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("\\report.txt"));
    // The label may wrap, so its fixed rectangle alone would not prove that the text fits on one
    // line.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
}

TEST(PreviewWindowTest, OpensOnTheTextAndEveryWayOfClosingEndsIt)
{
    const struct {
        const char* name;
        void (*close)(PreviewWindow&);
    } ways[] = {
        {"OK", [](PreviewWindow& preview) { test::ClickButton(Find<QPushButton>(preview, "okButton")); }},
        {"Escape", [](PreviewWindow& preview) { test::PressEscape(preview); }},
        {"close box", [](PreviewWindow& preview) { test::ClickCloseBox(preview); }},
    };
    QWidget mainWindow;
    mainWindow.show();
    // A new window for each way, so the starting focus is not affected by an earlier click on OK.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        PreviewWindow preview(nullptr, &mainWindow);
        preview.AddText("Dear Anna,");
        QWidget* focused = nullptr;
        test::ModalAnswer<PreviewWindow> answer([&](PreviewWindow& shown) {
            focused = QApplication::focusWidget();
            way.close(shown);
        });
        preview.exec();
        EXPECT_TRUE(answer.Answered());
        // The text view has the focus at the start, not the button. PressEscape therefore sends
        // its key to the text view, and the window must still close.
        EXPECT_EQ(focused, TextView(preview));
        EXPECT_FALSE(preview.isVisible());
    }
}

} // namespace
} // namespace velmora
