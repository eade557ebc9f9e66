#pragma once

#include "scan/ListedFiles.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

struct RestoreOptions {
    std::string Volume;
    std::string OutputFolder;
    // A section such as C:\Users\Public\ (the trailing backslash may be left out). Its
    // files go flat into OutputFolder: all of them, or only those in Names.
    std::optional<std::string> Folder;
    std::vector<std::string> Names;
    bool Flat = false;       // every file straight into OutputFolder, without its folders
    bool Streams = false;    // named streams beside their file as "name.ext:stream"
    std::optional<std::string> Report; // one JSON object per file, a line each
    std::optional<int> Partition; // --partition N, taken out before the other arguments
    std::optional<std::string> MFTFile; // --mft FILE: the records from an extracted $MFT
    ListedFiles Listing = ListedFiles::Deleted; // --all, --existing: what the scan lists
    // --deep [--filesystem K]: the scan is scan --deep's, all files unless narrowed.
    bool Deep = false;
    std::optional<std::size_t> FileSystem;
};

// restore's arguments after the command word (args[0] is "restore"), or nothing when
// they do not make a valid command: one VOLUME and one --out are required, --name only
// goes with --folder.
std::optional<RestoreOptions> ParseRestoreArguments(const std::vector<std::string>& args);

// `velmora-cli restore VOLUME --out DIR [--all | --existing] [--folder FOLDER [--name NAME]...]
// [--flat] [--streams] [--report FILE]`: scans VOLUME as `scan` does (with the same
// choice of files) and restores files into DIR.
// Without --folder every listed file is restored below DIR in its folder path, the drive
// left out (C:\Users\Public\a.doc goes to DIR/Users/Public/a.doc, a lost folder's files
// to DIR/Folder 1/), or flat into DIR with --flat. Prints the counts per outcome and the
// destination; each file that is not exact gets a line on `err` saying why. Returns the
// exit code: 0 when every file asked for was restored exactly, 3 when some are partial
// or not restored, 2 when DIR is no folder, lies on the volume, or the volume cannot be
// read. With `--mft FILE` the records come from FILE, an extracted $MFT, and the data
// from VOLUME; without VOLUME there is nothing to restore from (64). With --deep the scan
// is the deep scan's, and a read that left bytes out makes the exit code 3.
int RunRestore(const RestoreOptions& options, std::FILE* out, std::FILE* err);

} // namespace velmora::cli
