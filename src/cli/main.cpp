#include "cli/InfoCommand.h"
#include "cli/ScanCommand.h"

#include <cstdio>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage =
    "Usage: velmora-cli COMMAND VOLUME\n"
    "\n"
    "Velmora reads an NTFS volume (a block device such as /dev/sdb1, or a raw image file)\n"
    "read-only and finds the files deleted from it.\n"
    "\n"
    "Commands:\n"
    "  info VOLUME          show the volume's geometry and where its Master File Table lies\n"
    "  scan VOLUME [--json] list the deleted files: folder, name, size and creation time\n"
    "                       (TAB-separated) and a closing count line, or one JSON object\n"
    "\n"
    "Exit codes: 0 done, 2 the volume could not be read (the reason on stderr), 64 usage.\n";

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << Usage;
        return args.empty() ? 64 : 0;
    }
    if (args[0] == "info" && args.size() == 2) return velmora::cli::RunInfo(args[1], std::cout, std::cerr);
    if (args[0] == "scan") {
        std::vector<std::string> volumes;
        bool json = false;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--json") json = true;
            else volumes.push_back(args[i]);
        }
        if (volumes.size() == 1) return velmora::cli::RunScan(volumes[0], json, stdout, stderr);
    }

    std::cerr << Usage;
    return 64;
}
