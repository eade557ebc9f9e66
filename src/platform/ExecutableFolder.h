#pragma once

#include <string>

namespace velmora {

// The folder of the running executable, without a trailing slash (the WorkFolder: it
// holds find.ini, the Languages folder and the help file).
std::string ExecutableFolder();

} // namespace velmora
