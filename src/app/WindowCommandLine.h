#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// What `velmora [OPTION...] [VOLUME...]` asks for.
struct WindowCommandLine {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action What = Action::OpenWindow;
    std::vector<std::string> Volumes; // images or devices, listed after the machine's own volumes
    // Hidden: show the first screen, print what it shows and end; the installed-program check uses it.
    bool QuitWhenShown = false;
    std::string UnknownOption; // the first one, when What is Refuse
};

// --help and --version win wherever they stand; "--" ends the options, so a volume may be
// named "-x". Qt's own options must be taken out first (QApplication does that).
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args);

extern const std::string_view WindowUsage;

} // namespace velmora
