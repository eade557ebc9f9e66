#pragma once

#include <string>

namespace velmora {

// The folder of the running executable, without a trailing slash.
std::string ExecutableFolder();

// The WorkFolder, which holds find.ini, the Languages folder and the help: the executable's
// own folder when Languages/ lies beside it (a build folder), else the installed data folder
// (/usr/share/velmora beside /usr/bin), found relative to the executable so that an
// installed tree works wherever it was unpacked.
std::string WorkFolder();
std::string WorkFolderFor(const std::string& executableFolder);

} // namespace velmora
