/*
 * Checks the functions that decide how file bytes are previewed: as decoded text, as a hex dump or
 * as a picture. They work on byte arrays alone, so no window is needed.
 */
#include "ui/PreviewContent.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// Takes the size explicitly because a QByteArray made from a plain C string ends at the first NUL.
QByteArray Raw(const char* bytes, qsizetype size) { return QByteArray(bytes, size); }

TEST(PreviewContent, TextIsToldFromBinaryAndDecodedByItsEncoding)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QString> text;
    };
    // No value means binary, which differs from the empty string that empty input gives.
    // Incomplete characters at the end are dropped: the 7 bytes of the first UTF-16 case are a
    // mark, two characters and a lone "!", giving "hi". Four control bytes out of 17 make the data
    // binary, one out of 41 does not.
    const Case cases[] = {
        {"plain lines", "one\r\ntwo\n\tthree", QString("one\r\ntwo\n\tthree")},
        {"UTF-8", "caf\xC3\xA9 \xE6\x97\xA5", QString::fromUtf8("café 日")},
        {"UTF-8 after its mark", "\xEF\xBB\xBFna\xC3\xAFve", QString::fromUtf8("naïve")},
        {"UTF-8 cut inside a character", "caf\xC3\xA9 \xE6\x97", QString::fromUtf8("café ")},
        {"not UTF-8: one character a byte", "caf\xE9 cr\xE8me", QString::fromLatin1("caf\xE9 cr\xE8me")},
        {"UTF-16 with its mark", Raw("\xFF\xFEh\0i\0!", 7), QString("hi")},
        {"UTF-16 big-endian", Raw("\xFE\xFF\0o\0k", 6), QString("ok")},
        {"a NUL", Raw("text\0more", 9), std::nullopt},
        {"many control bytes", "ab\x01\x02\x03\x04 some words", std::nullopt},
        {"a stray control byte in a long text", QByteArray(40, 'x') + "\x07", QString(QByteArray(40, 'x') + "\x07")},
        {"nothing", "", QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(PreviewTextOf(c.bytes), c.text) << c.what;
}

TEST(PreviewContent, HexLinesShowOffsetBytesAndAscii)
{
    // 17 bytes fill one row of 16 and start a second, which checks the next offset and the padding
    // of a short row.
    const QByteArray bytes = Raw("RIFF\x10\0\0\0WAVEfmt \xff", 17);
    EXPECT_EQ(HexLines(bytes), "00000000  52 49 46 46 10 00 00 00  57 41 56 45 66 6d 74 20  |RIFF....WAVEfmt |\n"
                               "00000010  ff                                                |.|\n");
    EXPECT_EQ(HexLines({}), "");
}

TEST(PreviewContent, PicturesAreToldByContentAndDecoded)
{
    QImage original(3, 2, QImage::Format_RGB32);
    original.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(original.save(&buffer, "PNG"));

    EXPECT_TRUE(LooksLikePicture(png.left(64)));
    EXPECT_EQ(PictureOf(png).size(), QSize(3, 2));
    // PNG is lossless, so the last pixel of the 3 by 2 picture must match exactly.
    EXPECT_EQ(PictureOf(png).pixelColor(2, 1), QColor(Qt::red));
    EXPECT_FALSE(LooksLikePicture("just some text that is no picture"));
    EXPECT_TRUE(PictureOf("just some text").isNull());
}

} // namespace
} // namespace velmora
