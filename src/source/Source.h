#pragma once

#include "source/ContainerProblem.h"
#include "source/PartitionTable.h"
#include "source/SourceFormat.h"
#include "source/VolumeSearch.h"
#include "volume/VolumeDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmora {

enum class FileSystemKind { NTFS, BitLocker, Other, None };

// One volume a source holds: a partition, or the whole source when it has no table.
struct SourceVolume {
    int PartitionNumber = 0; // 0: the whole source
    std::uint64_t StartByte = 0;
    std::uint64_t SizeBytes = 0;
    std::string PartitionType; // "Microsoft basic data", "NTFS/exFAT", ...; empty for the whole source
    std::string PartitionName; // a GPT partition's name
    FileSystemKind FileSystem = FileSystemKind::None;
    std::string FileSystemType; // libblkid's TYPE for Other ("ext4", "vfat", ...)
    std::string Label;          // an NTFS volume's from its $Volume record, the others' from libblkid
    // On an NTFS volume: another file system libblkid also finds there ("ext2", "vfat"),
    // most often one it held before it was formatted. Its label is not NTFS's.
    std::string SecondSignature;
    std::shared_ptr<const VolumeDevice> Device; // reads from the volume's first byte
    // A volume no table lists, found by a search of the source for its boot sectors; it is
    // numbered after the table's partitions.
    bool FoundBySearch = false;
    VolumeFind HowFound = VolumeFind::BootSectorAndBackup;
    // For a found volume: the number of the first volume listed before it that it overlaps
    // (an old volume inside a newer one, or one a partition now covers in part); 0 for none.
    int Overlaps = 0;
};

// What a user points at: a block device or an image file, with the volumes inside it.
struct Source {
    std::string Path;
    SourceFormat Format = SourceFormat::RawImage;
    std::uint64_t SizeBytes = 0;
    std::shared_ptr<const VolumeDevice> Device;
    PartitionTable Table;
    std::vector<SourceVolume> Volumes; // partitions in table order, extended containers left out, then found ones
    // How the search for volumes no table lists went, once it was run.
    std::optional<VolumeSearchResult> Search;
};

enum class SourceFailure {
    NotFound,          // no such file or device
    PermissionDenied,  // it exists but may not be read
    NotReadableFormat, // recognised, but no library here reads it (Format says which)
    ContainerDamaged,  // the container library refused it (Detail says why)
    ReadFailed,        // an input/output error
    NotFileOrDevice,   // it exists but is neither a regular file nor a block device
};

struct SourceError {
    SourceFailure Failure = SourceFailure::NotFound;
    SourceFormat Format = SourceFormat::RawImage;
    std::string Detail;           // the system's own message (strerror, udisks2's refusal)
    ContainerProblem Container{}; // for ContainerDamaged
};

using SourceOpening = std::variant<Source, SourceError>;

// How closely the volumes of a source are looked at.
enum class VolumeProbing {
    Signatures, // NTFS and BitLocker by their boot sectors; libblkid only for the others
    Labels,     // also every label libblkid can read (slower: for lists shown to people)
};

// Opens `path` read-only, tells its format by content, reads its partition table and
// probes each volume's first bytes.
SourceOpening OpenSource(const std::string& path, VolumeProbing probing = VolumeProbing::Labels);

// The same over a device already open (tests, fuzzing): `format` is what it was taken for.
Source DescribeSource(std::string path, SourceFormat format, std::shared_ptr<const VolumeDevice> device,
                      std::uint64_t sizeBytes, VolumeProbing probing = VolumeProbing::Labels);

// What lies at the start of a volume: NTFS, BitLocker, something libblkid names, or nothing.
void ProbeVolume(SourceVolume& volume, VolumeProbing probing = VolumeProbing::Labels);

// Where volumes no table lists may lie: the whole source when it has no table and is no
// NTFS or BitLocker volume itself, else each stretch of more than 1 MiB that no partition
// covers. Empty when there is nothing to search.
std::vector<ByteStretch> UnlistedStretches(const Source& source);

// Searches UnlistedStretches for NTFS volumes and appends each found, numbered after the
// table's partitions and probed as `probing` says; Source::Search keeps how it went.
const VolumeSearchResult& SearchUnlistedVolumes(Source& source, const VolumeSearchControl& control = {},
                                                VolumeProbing probing = VolumeProbing::Labels);

// The bytes of `volume` its source really holds: fewer than the partition's size when the
// source, a disk image cut short, ends inside the partition.
std::uint64_t HeldBytes(const Source& source, const SourceVolume& volume);

} // namespace velmora
