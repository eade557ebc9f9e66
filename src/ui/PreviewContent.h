#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace velmora {

// What the preview makes of a file's first bytes.

// The bytes as text, or nothing when they look binary (a NUL, or more than one byte in
// twenty a control character other than tab, line breaks, form feed and escape). UTF-16
// after its byte order mark, UTF-8 when the bytes are valid UTF-8 (a sequence cut off at
// the end included), else one character per byte (Latin-1).
std::optional<QString> PreviewTextOf(const QByteArray& bytes);

// A hex view: a line per 16 bytes with the offset, the bytes in hex (a wider gap after
// the eighth) and the printable ASCII characters, "." for the others.
QString HexLines(const QByteArray& bytes);

// True when the bytes begin as a picture format Qt can read, told by content rather than
// by the file's name.
bool LooksLikePicture(const QByteArray& start);

// The picture the bytes hold; a null image when they hold none Qt can decode.
QImage PictureOf(const QByteArray& bytes);

} // namespace velmora
