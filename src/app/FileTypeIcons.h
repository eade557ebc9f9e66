#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

namespace velmora {

// The icons of the file list: a file type's icon by the extension of the file's name, from
// the shared MIME database and the icon theme. Each extension is looked up once, since a
// folder may hold tens of thousands of files of a few types.
class FileTypeIcons {
public:
    // `fallback`: the icon of a type the theme draws nothing for.
    explicit FileTypeIcons(QIcon fallback) : fallback_(std::move(fallback)) {}

    QIcon ForExtension(const QString& extension);

private:
    QIcon fallback_;
    QHash<QString, QIcon> byExtension_;
};

} // namespace velmora
