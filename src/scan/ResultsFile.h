#pragma once

#include "scan/ResultStore.h"

#include <string>

namespace velmora {

// How reading a results file ended.
enum class LoadStatus {
    Loaded,     // the file was read to its end (it may have held nothing usable)
    Missing,    // there is no file at that path
    Unreadable, // something is there but it could not be read: a folder, a device or
                // pipe, no permission, an I/O error
};

// The lines of a results file, and how reading it ended.
struct LoadedResults {
    ResultStore Store;
    LoadStatus Status = LoadStatus::Missing;
};

// Reads a results file once, from start to end; it is only ever opened for reading.
// The text is UTF-8 (a leading byte-order mark is skipped; ill-formed sequences in
// section names and keys become U+FFFD, values keep their bytes), its lines end in
// CR LF, LF or CR. A line that starts with "[" and holds a "]" starts a section
// named by the text between the first "[" and the last "]"; in a section, a line
// splits at its first "=" into key and value, each trimmed of spaces and tabs, and
// goes through Write. Lines before any section, blank lines and lines without "="
// are ignored, and so is a line over 1 MiB together with the lines after it up to
// the next section. The store is empty unless the status is Loaded.
LoadedResults LoadResultsFile(const std::string& path);

} // namespace velmora
