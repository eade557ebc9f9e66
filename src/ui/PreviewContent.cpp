/*
 * Turns a file's first bytes into text, hex lines or a picture. The text path looks for a byte
 * order mark, turns away bytes that seem binary, then tries UTF-8 and falls back to Latin-1, which
 * has a character for each byte value. The picture functions read the bytes from memory through a
 * QBuffer.
 */
#include "ui/PreviewContent.h"

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>

namespace velmora {

namespace {

constexpr int HexBytesPerLine = 16;
// One byte in this many may be a stray control character in a text.
constexpr qsizetype ControlShare = 20;

bool IsTextControl(unsigned char byte)
{
    return byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == 0x1b;
}

// Stateless makes a sequence left unfinished at the end an error instead of holding it back for a
// later call, so the callers trim a cut end first.
std::optional<QString> Decoded(const QByteArray& bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The bytes up to the last complete UTF-8 sequence: the preview may cut one in two.
QByteArray WholeUtf8Sequences(const QByteArray& bytes)
{
    qsizetype end = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte
        // The lead byte gives the length: bytes ending in E2 82 reach back = 2 with length 3, so
        // both are dropped, while a complete E2 82 AC stays because 3 > 3 is false.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) end = bytes.size() - back;
        break;
    }
    return bytes.left(end);
}

} // namespace

std::optional<QString> PreviewTextOf(const QByteArray& bytes)
{
    // A cut after an odd byte leaves half a character.
    const auto utf16 = [&] { return bytes.mid(2, (bytes.size() - 2) & ~qsizetype{1}); };
    // The marks are tested before the NUL check, because ASCII characters in UTF-16 carry a zero
    // byte each.
    if (bytes.startsWith("\xFF\xFE")) return Decoded(utf16(), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF")) return Decoded(utf16(), QStringConverter::Utf16BE);
    qsizetype controls = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) return std::nullopt;
        if ((byte < 0x20 && !IsTextControl(byte)) || byte == 0x7f) ++controls;
    }
    // In 100 bytes, 5 controls pass (100 > 100 is false) and 6 do not. Empty input passes and
    // gives an empty text.
    if (controls * ControlShare > bytes.size()) return std::nullopt;
    QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (auto utf8 = Decoded(WholeUtf8Sequences(text), QStringConverter::Utf8)) return utf8;
    return QString::fromLatin1(text);
}

QString HexLines(const QByteArray& bytes)
{
    QString lines;
    // A full line takes 79 characters: 9 for the offset, 48 for the hex, 1 for the middle gap and
    // 21 for the character column with its line break.
    lines.reserve(bytes.size() / HexBytesPerLine * 80 + 80);
    for (qsizetype line = 0; line < bytes.size(); line += HexBytesPerLine) {
        lines += QString::asprintf("%08llx ", static_cast<unsigned long long>(line));
        QString ascii;
        for (qsizetype i = line; i < line + HexBytesPerLine; ++i) {
            if (i - line == HexBytesPerLine / 2) lines += ' ';
            if (i >= bytes.size()) {
                // As wide as one hex cell, so the character column of a short last line stays
                // aligned.
                lines += QLatin1String("   ");
                continue;
            }
            const auto byte = static_cast<unsigned char>(bytes[i]);
            lines += QString::asprintf(" %02x", byte);
            ascii += byte >= 0x20 && byte < 0x7f ? QChar(byte) : QChar('.');
        }
        lines += QLatin1String("  |") + ascii + QLatin1String("|\n");
    }
    return lines;
}

bool LooksLikePicture(const QByteArray& start)
{
    QBuffer buffer;
    buffer.setData(start);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

QImage PictureOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Turns the picture as its orientation metadata says, such as the EXIF entry of a photo.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace velmora
