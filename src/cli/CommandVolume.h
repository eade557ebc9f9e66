#pragma once

#include "scan/MFTLocator.h"
#include "source/Source.h"
#include "volume/Volume.h"

#include <cstdio>
#include <optional>
#include <string>
#include <variant>

namespace velmora::cli {

// The volume a command works on: the source named on the command line and the volume
// picked inside it.
struct CommandVolume {
    Source Opened;
    SourceVolume Chosen;
};

// Opens SOURCE. When it cannot be read, the warning and the reason are appended to
// `messages`, as is any damage found in its partition table; each message ends in a newline.
std::optional<Source> OpenSourceArgument(const std::string& path, std::string& messages,
                                         VolumeProbing probing = VolumeProbing::Signatures);

// Searches `source` for the volumes its table does not list (all of it when it has none),
// with a progress line on `progress` when that is a terminal. What ended the search early
// is appended to `messages`, and, when `sayNoneFound`, that a search of a source without a
// table found no volume; each message ends in a newline.
void SearchForVolumes(Source& source, std::string& messages, std::FILE* progress, VolumeProbing probing,
                      bool sayNoneFound);

// Opens SOURCE and picks its volume: partition `partition` when given, else the one NTFS
// volume. When that is not in the table and the table is missing or leaves stretches
// uncovered, the volumes found there by search are picked from too (numbered after the
// table's, as `volumes` lists them). On failure the warning and the reason are appended to
// `messages` and the exit code comes back: 2 when the source cannot be read, 64 when a
// partition must be named.
std::variant<CommandVolume, int> OpenCommandVolume(const std::string& path, std::optional<int> partition,
                                                   std::string& messages, std::FILE* progress = stderr);

// OpenCommandVolume for the commands that read files: its messages, and the warning of a
// volume mounted read-write, go to `err` before the command goes on.
std::variant<CommandVolume, int> OpenVolumeToRead(const std::string& path, std::optional<int> partition,
                                                  std::FILE* err);

// The volume the scan reads, designated C:.
Volume ScanVolume(const CommandVolume& volume);

// The warning of a failed check and, on a second line, why it failed.
std::string CheckFailureText(VolumeCheck check, VolumeProblem problem, const CommandVolume& volume);

// Notes on what a passed check had to read instead of damaged structures, one a line.
std::string RepairNotesText(const Volume& scanned);

// A warning for a volume mounted read-write, or nothing.
std::string MountedWarning(const CommandVolume& volume);

} // namespace velmora::cli
