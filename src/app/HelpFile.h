#pragma once

#include <QUrl>

#include <string>

namespace velmora {

// The help F1 opens: Velmora.chm beside the executable when someone put one there, else
// the HTML help in the WorkFolder (help/index.html, installed with the program). Empty
// when neither is there.
QUrl HelpUrl(const std::string& executableFolder, const std::string& workFolder);

} // namespace velmora
