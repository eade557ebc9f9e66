/*
 * Sorts the window program's arguments into volumes and options and holds its help text. main
 * parses twice: first on the raw arguments, where only help and version count, then after
 * QApplication has removed Qt's options, where an unknown option is refused.
 */
#include "app/WindowCommandLine.h"

namespace velmora {

// A const at namespace scope is local to its file unless declared extern before, so the header's
// declaration is what lets main.cpp link to it.
const std::string_view WindowUsage =
    "Usage: velmora [VOLUME...]\n"
    "   or: velmora --help | --version\n"
    "\n"
    "Velmora finds the files deleted from NTFS volumes and restores them. Its drive list shows\n"
    "the machine's fixed NTFS volumes (C:, D:, ...) followed by the volumes named here: block\n"
    "devices such as /dev/sdb1 or raw image files. It reads them read-only and never writes\n"
    "to them. It needs a desktop session; on a terminal, use velmora-cli.\n"
    "\n"
    "Options:\n"
    "  --help       show this help and end\n"
    "  --version    show the version and end\n"
    "\n"
    "Qt's own options, such as -platform offscreen, are understood as well.\n";

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& args)
{
    WindowCommandLine result;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // An empty argument and a lone "-" count as volumes, as does everything after "--", even
        // "--help".
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            result.Volumes.push_back(arg);
        } else if (arg == "--help" || arg == "-h") {
            result.What = WindowCommandLine::Action::ShowHelp;
            return result;
        } else if (arg == "--version") {
            result.What = WindowCommandLine::Action::ShowVersion;
            return result;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--quit-when-shown") {
            result.QuitWhenShown = true;
        } else if (result.UnknownOption.empty()) {
            // Parsing goes on after an unknown option, so in "--foo --help" the help still wins.
            result.UnknownOption = arg;
        }
    }
    if (!result.UnknownOption.empty()) result.What = WindowCommandLine::Action::Refuse;
    return result;
}

} // namespace velmora
