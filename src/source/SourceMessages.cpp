/*
 * Turns the results of opening, probing and checking a source into English text for the user. The
 * functions depend on their arguments alone and keep no state. In NotNTFSReason and
 * VolumeProblemReason an empty string means there is nothing to explain, and in VolumeRepairNotes
 * an empty list means the same.
 */
#include "source/SourceMessages.h"

#include <filesystem>

namespace velmora {

// error.Format is used just for the failures where OpenSource fills it in, an unreadable format
// and a damaged container; with the others it carries no meaning.
std::string SourceErrorReason(const SourceError& error, const std::string& path)
{
    switch (error.Failure) {
    case SourceFailure::NotFound: return "No such file or device: " + path;
    case SourceFailure::PermissionDenied:
        return "Permission denied: " + path + " may not be read by this user; run as root (sudo), or join the "
               "group that owns it (ls -l " + path + " shows it, often 'disk')";
    case SourceFailure::NotReadableFormat:
        return path + " is a " + std::string(FormatName(error.Format)) + " image, which Velmora does not read; " +
               ConversionAdvice(error.Format, path);
    case SourceFailure::ContainerDamaged:
        return path + " is a " + std::string(FormatName(error.Format)) + " image that could not be read (" +
               error.Detail + "); it may be damaged or incomplete";
    // Detail is the strerror text saved when the call failed.
    case SourceFailure::ReadFailed: return "Could not read " + path + ": " + error.Detail;
    }
    return {};
}

std::string NotNTFSReason(const Source& source, const SourceVolume& volume)
{
    switch (volume.FileSystem) {
    case FileSystemKind::NTFS: return {};
    case FileSystemKind::BitLocker:
        return "This is a BitLocker volume: unlock it with 'cryptsetup open --type bitlk DEVICE unlocked' (attach an "
               "image first with 'losetup --find --show --partscan IMAGE'), then open /dev/mapper/unlocked";
    case FileSystemKind::Other: return "Not NTFS: this volume holds a " + volume.FileSystemType + " file system";
    case FileSystemKind::None: break;
    }
    // Number 0 together with a table is the volume ChooseVolume builds when a partitioned disk has
    // no NTFS volume. It was not probed, so its kind is None and it gets here.
    if (volume.PartitionNumber == 0 && source.Table.Scheme != PartitionScheme::None) {
        std::size_t count = 0;
        // Extended partitions are left out, as in the volume list: two primary, one extended and
        // one logical partition count as 3.
        for (const Partition& partition : source.Table.Partitions) count += partition.Extended ? 0 : 1;
        std::string text = "Not NTFS: this is a disk with a partition table with " + std::to_string(count) +
                           (count == 1 ? " partition" : " partitions") + " (none of them NTFS): pick one with --partition";
        for (const std::string& problem : source.Table.Problems) text += "; " + problem;
        return text;
    }
    // Left for a partition, or a source without a table, in which neither the boot sector nor
    // libblkid named anything.
    return "Not NTFS: no file system was recognised on it";
}

// sizeBytes appears in the ImageShorterThanVolume text alone.
std::string VolumeProblemReason(VolumeProblem problem, std::uint64_t sizeBytes)
{
    switch (problem) {
    case VolumeProblem::BootSectorDamaged:
        return "The boot sector is damaged, and so is its backup in the volume's last sector (or the image ends "
               "before it)";
    case VolumeProblem::ImageShorterThanVolume:
        return "The image is shorter than its volume (" + std::to_string(sizeBytes) +
               " bytes): it was cut short, or it is one piece of a split image (name the .001 piece)";
    case VolumeProblem::MFTRecordDamaged:
        return "Record 0 of the Master File Table is damaged, and so is its copy in $MFTMirr";
    case VolumeProblem::None: break;
    }
    return {};
}

// The conditions are independent, so one volume can give up to three notes, in this order.
std::vector<std::string> VolumeRepairNotes(const Volume& volume)
{
    std::vector<std::string> notes;
    if (volume.UsedBackupBootSector)
        notes.push_back("The boot sector is damaged: its backup in the volume's last sector was used.");
    if (volume.UsedMFTMirror)
        notes.push_back("Record 0 of the Master File Table is damaged: its copy in $MFTMirr was used.");
    if (volume.ShorterThanItsVolume())
        notes.push_back("The image is shorter than its volume: what lies past its end reads as zeros.");
    return notes;
}

std::string FileSystemText(const SourceVolume& volume)
{
    switch (volume.FileSystem) {
    case FileSystemKind::NTFS: return "NTFS";
    case FileSystemKind::BitLocker: return "BitLocker";
    // Not empty after ProbeVolume, which sets Other just when libblkid gave a type.
    case FileSystemKind::Other: return volume.FileSystemType;
    case FileSystemKind::None: break;
    }
    return "none";
}

// "/home/disk.img" with partition 2 gives "disk.img #2"; with 0, the whole source, it gives
// "disk.img".
std::string VolumeShortName(const std::string& sourcePath, int partitionNumber)
{
    std::string name = std::filesystem::path(sourcePath).filename().string();
    // A path that ends in a slash has no file name, so the full path is used.
    if (name.empty()) name = sourcePath;
    // A block device keeps its path: /dev/sdb #2 reads better than sdb #2.
    if (sourcePath.rfind("/dev/", 0) == 0) name = sourcePath;
    return partitionNumber > 0 ? name + " #" + std::to_string(partitionNumber) : name;
}

} // namespace velmora
