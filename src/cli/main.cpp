/*
 * Turns the command line into one call of a command, and passes that command's result on as the
 * process's exit code. Help, version and volumes are answered first; then the --partition pair is
 * taken out of the arguments, so that the other commands parse only what remains and get the
 * number separately. A command whose arguments do not fit falls through to the end of Run, which
 * prints the usage and returns 64. main wraps it all to turn a failed allocation into a message
 * and code 1.
 */
#include "cli/InfoCommand.h"
#include "cli/RestoreCommand.h"
#include "cli/ScanCommand.h"
#include "cli/VolumesCommand.h"
#include "text/Decimal.h"
#include "Version.h"

#include <cstdio>
#include <new>
#include <optional>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed whole, both for --help and after a malformed command line. The adjacent literals join
// into one string, so each piece needs its own "\n". The options and exit codes listed here are
// plain text that nothing ties to the parsers: a change to either has to be repeated here by hand.
constexpr std::string_view Usage =
    "Usage: velmora-cli COMMAND SOURCE [--partition N]\n"
    "   or: velmora-cli --help | --version\n"
    "\n"
    "Velmora reads an NTFS volume read-only and finds the files deleted from it. SOURCE is a\n"
    "block device (/dev/sdb1, or a whole disk /dev/sdb), a raw image of a volume or of a whole\n"
    "disk, the first piece of a split raw image (disk.001), or an E01, VHD, VHDX, VMDK or QCOW2\n"
    "image. In a source with several NTFS volumes, --partition N picks one (numbered as\n"
    "Linux numbers partitions: see `volumes`).\n"
    "\n"
    "Commands:\n"
    "  volumes SOURCE [--json]\n"
    "                       list what SOURCE holds: partition number, start and size in bytes,\n"
    "                       partition type, file system (NTFS, BitLocker, other, none), label\n"
    "  info VOLUME          show the volume's geometry and where its Master File Table lies\n"
    "  scan VOLUME [--all | --existing] [--json] [--only intact|recoverable]\n"
    "          [--check-content] [--deep [--filesystem K]]\n"
    "                       list the deleted files: folder, name, size, creation time and\n"
    "                       recoverability (TAB-separated) and closing count lines, or one\n"
    "                       JSON object. Recoverability says whether the file's clusters\n"
    "                       still hold it: intact, partly overwritten (with the share),\n"
    "                       overwritten, content does not match, damaged, unreadable or\n"
    "                       unknown.\n"
    "                       --only lists the intact files, or the recoverable ones (intact\n"
    "                       or partly overwritten); --check-content reads each file's first\n"
    "                       bytes and compares them with the type its name says;\n"
    "                       --existing lists the files that still exist instead of the\n"
    "                       deleted ones, --all lists both: each line then ends in a column\n"
    "                       \"existing\" or \"deleted\" (in JSON, \"existing\": true or false)\n"
    "                       --mft FILE [VOLUME] lists what FILE, an extracted $MFT, holds; the\n"
    "                       files' data comes from VOLUME (the volume, or the disk with\n"
    "                       --partition, the MFT came from). Without VOLUME every file is\n"
    "                       listed with no data\n"
    "                       --deep reads every byte of the volume (or of the whole disk when\n"
    "                       no volume can be placed in it) for FILE records, for a volume\n"
    "                       that was formatted or whose boot sector or MFT is damaged; it\n"
    "                       lists existing and deleted files unless --existing or --deleted\n"
    "                       narrows it. stderr names each file system the read found and\n"
    "                       the one listed (the likeliest); --filesystem K lists another;\n"
    "                       with --partition 0 the whole source is read, whatever its table.\n"
    "                       Ctrl-C stops the read and lists what was found so far\n"
    "  restore VOLUME --out DIR [--all | --existing] [--folder FOLDER [--name NAME]...]\n"
    "          [--flat] [--streams] [--report FILE] [--mft FILE] [--deep [--filesystem K]]\n"
    "                       restore deleted files into the existing folder DIR, which must not\n"
    "                       lie on VOLUME: every listed file in its folder path below DIR\n"
    "                       (C:\\Users\\a.doc to DIR/Users/a.doc; --flat: straight into DIR), or\n"
    "                       the files of one listed FOLDER (such as C:\\Users\\Public\\), or only\n"
    "                       those of its files named, flat into DIR. An existing file is never\n"
    "                       replaced: the new one becomes \"name (2).ext\". --streams adds named\n"
    "                       streams as \"name.ext:stream\"; --report writes one JSON object per\n"
    "                       file asked for (path, outcome, reason, size, SHA-256 of what was\n"
    "                       written), those a failed write left unreached included;\n"
    "                       --existing and --all restore from the listing scan gives with them\n"
    "                       --mft FILE restores the files FILE, an extracted $MFT, lists, their\n"
    "                       data read from VOLUME; --deep restores what scan --deep lists\n"
    "\n"
    "Exit codes: 0 done, 1 out of memory or the output could not be written, 2 the volume\n"
    "could not be read (the reason on stderr), 64 usage or a partition to pick (the list on\n"
    "stderr).\n"
    "scan: 3 when the listing leaves part of the MFT out: records that could not be read, an\n"
    "MFT cut to fit memory, an MFT file that ends before its MFT does, or, with --deep, bytes\n"
    "that could not be read or a read stopped by Ctrl-C (stderr says which).\n"
    "restore: 3 when a file asked for was not restored exactly, or was restored but had\n"
    "been overwritten before the scan (stderr says which) or could not be judged for want\n"
    "of $Bitmap, or when the scan left part of the MFT out; 2 also when DIR is no folder or\n"
    "lies on VOLUME.\n";

// Takes "--partition N" out of `args`. False when it is malformed.
bool TakePartition(std::vector<std::string>& args, std::optional<int>& partition)
{
    // The pair may stand anywhere among the arguments. From scan disk.img --partition 2 --json it
    // sets partition to 2 and leaves scan disk.img --json. With no pair, partition stays empty and
    // the result is still true, which lets a command tell "not given" from 0.
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != "--partition") continue;
        // A second --partition fails here, as does one with no number after it. By then the first
        // pair is already gone from args, so after false the caller must not go on with them.
        if (partition || it + 1 == args.end()) return false;
        const std::string& number = *(it + 1);
        const auto value = velmora::ParseDecimal<int>(number);
        // Zero is accepted, because scan --deep gives --partition 0 a meaning of its own: read the
        // whole source.
        if (!value || *value < 0) return false;
        partition = *value;
        it = args.erase(it, it + 2) - 1;
    }
    return true;
}

int Run(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help that was asked for goes to stdout with code 0; a bare call gets the same text on stderr
    // with code 64, so a script can tell the two apart. Only the first argument is looked at.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << Usage;
        return args.empty() ? 64 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "velmora-cli " << velmora::Version << '\n';
        return 0;
    }
    if (args[0] == "volumes") {
        // The count includes the command word, so just `volumes SOURCE` and `volumes SOURCE
        // --json` run. It is tested before --partition is taken out, and no later branch takes
        // volumes: `volumes disk.img --partition 1` has four words here and ends in the usage with
        // 64.
        const bool json = args.size() == 3 && args[2] == "--json";
        if (args.size() == 2 || json) return velmora::cli::RunVolumes(args[1], json, stdout, stderr);
    }
    std::optional<int> partition;
    if (!TakePartition(args, partition)) {
        std::cerr << Usage;
        return 64;
    }
    if (args[0] == "info" && args.size() == 2) return velmora::cli::RunInfo(args[1], partition, std::cout, std::cerr);
    // ParseScanArguments gets the words after "scan", with the partition already gone, so the
    // number has to be put into the options afterwards. When it returns nothing, control drops
    // past the remaining branches to the usage.
    if (args[0] == "scan")
        if (auto options = velmora::cli::ParseScanArguments({args.begin() + 1, args.end()})) {
            options->Partition = partition;
            return velmora::cli::RunScan(*options, stdout, stderr);
        }
    // Unlike scan, ParseRestoreArguments is handed the whole list, the command word included.
    if (args[0] == "restore")
        if (auto options = velmora::cli::ParseRestoreArguments(args)) {
            options->Partition = partition;
            return velmora::cli::RunRestore(*options, stdout, stderr);
        }

    std::cerr << Usage;
    return 64;
}

} // namespace

// Returns Run's code unchanged. Only std::bad_alloc is caught here; an exception of another type
// still leaves main.
int main(int argc, char** argv)
{
    // The scan cuts a load that does not fit; whatever else the system refuses ends here,
    // with a word, rather than in an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // A fixed literal sent through fputs, so no string has to be built at a moment when memory
        // has just been refused.
        std::fputs("velmora-cli: out of memory: the system refused the memory this needs (see ulimit -v and "
                   "free memory)\n",
                   stderr);
        // The same code the usage text gives for out of memory.
        return 1;
    }
}
