/*
 * Returns the first of two candidate paths that is a file; a folder of that name is passed over.
 */
#include "app/HelpFile.h"

#include <QFileInfo>

namespace velmora {

QUrl HelpUrl(const std::string& executableFolder, const std::string& workFolder)
{
    for (const QString& help : {QString::fromStdString(executableFolder) + "/Velmora.chm",
                                QString::fromStdString(workFolder) + "/help/index.html"})
        if (QFileInfo(help).isFile()) return QUrl::fromLocalFile(help);
    return {};
}

} // namespace velmora
