#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

namespace velmora {

// What the type filter of the file list tells apart.
enum class FileKind : std::uint8_t { Other, Picture, Document, Audio, Video, Archive };

// The kind of file a name says, by the type the shared MIME database gives its extension.
// Each extension is looked up once: a search may run over hundreds of thousands of names.
class FileKinds {
public:
    FileKind ForName(const QString& name);

private:
    QHash<QString, FileKind> byExtension_;
};

} // namespace velmora
