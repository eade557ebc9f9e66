#pragma once

#include "language/Texts.h"
#include "source/Source.h"
#include "volume/Volume.h"

#include <string>
#include <vector>

namespace velmora {

// The texts below come from the language file through `lookup`; by default in English.

// The second line under a warning: why a source could not be opened, with the error's
// detail where it has one.
std::string SourceErrorReason(const SourceError& error, const std::string& path,
                              const TextLookup& lookup = EnglishText);

// Why `volume` of `source` is no NTFS volume to scan: BitLocker with the way to unlock
// it, the file system libblkid found, the partition table to pick from, or nothing found.
// Empty when the volume is NTFS.
std::string NotNTFSReason(const Source& source, const SourceVolume& volume, const TextLookup& lookup = EnglishText);

// Why the volume checks failed when the source and file system are fine: the problem
// the checks found, or nothing when they found none. `sizeBytes` is the volume's size.
std::string VolumeProblemReason(VolumeProblem problem, std::uint64_t sizeBytes,
                                const TextLookup& lookup = EnglishText);

// The same for a checked volume, naming what was wrong with its boot sector when that
// is why the checks failed.
std::string VolumeProblemReason(const Volume& volume, const TextLookup& lookup = EnglishText);

// Why the checks of `checked`, the volume `volume` of `source`, failed: what the volume
// holds when that is no NTFS, else what the checks found.
std::string CheckFailureReason(const Source& source, const SourceVolume& volume, const Volume& checked,
                               const TextLookup& lookup = EnglishText);

// What made a boot sector unusable: "its sector size is not a power of two ...".
std::string BootSectorProblemText(BootSectorProblem problem, const TextLookup& lookup = EnglishText);

// What the checks had to read instead of a damaged structure, one line each.
std::vector<std::string> VolumeRepairNotes(const Volume& volume, const TextLookup& lookup = EnglishText);

// What a partition table's reader found damaged and what it read instead.
std::string TableProblemText(const TableProblem& problem, const TextLookup& lookup = EnglishText);

// "NTFS", "BitLocker", "ext4", "none": the name the command-line tool's lists and JSON
// give, the same in every language.
std::string FileSystemText(const SourceVolume& volume);

// A volume's label as lists show it. Beside the label of an NTFS volume that also bears
// another file system's signature, that is said, so that nothing of the other one is
// taken for NTFS's: "Data (another file system's signature too: ext2)".
std::string LabelText(const SourceVolume& volume, const TextLookup& lookup = EnglishText);

// "disk.E01 #2" for a partition, "disk.img" for a whole source: the file name, not its folder.
std::string VolumeShortName(const std::string& sourcePath, int partitionNumber);

} // namespace velmora
