/*
 * Looks up an icon by a made-up file name: first the MIME type's own theme icon, then its generic
 * one, then the fallback, with the result cached under the lower-case extension.
 */
#include "app/FileTypeIcons.h"

#include <QMimeDatabase>

namespace velmora {

QIcon FileTypeIcons::ForExtension(const QString& extension)
{
    const QString key = extension.toLower();
    if (auto found = byExtension_.constFind(key); found != byExtension_.constEnd()) return *found;
    static const QMimeDatabase mimeTypes;
    // The extension has to bring its dot: ".TXT" is looked up as "file.txt".
    const QMimeType type = mimeTypes.mimeTypeForFile("file" + key, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull()) icon = fallback_;
    byExtension_.insert(key, icon);
    return icon;
}

} // namespace velmora
