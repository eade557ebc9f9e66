/*
 * Explains in words why a source or volume can't be scanned, what had to be worked around to read
 * it, and how volumes are named in lists. CheckFailureReason joins the parts: it asks
 * NotNTFSReason what the volume holds and, if that has no answer, VolumeProblemReason what is
 * wrong with the NTFS structures. An empty string means "no reason here" and is what moves it on
 * to the next step, so these functions must not return filler text. Wordings come from SourceTexts
 * through the lookup; nothing is stored between calls.
 */
#include "language/SourceMessages.h"

#include "language/ContainerMessages.h"
#include "language/SourceTexts.h"

#include <algorithm>
#include <filesystem>

namespace velmora {

namespace {

// What a partition of a table holds, in the list of a reason.
std::string FileSystemWords(const SourceVolume* volume, const TextLookup& lookup)
{
    // A null volume means that the partition has no entry among the source's volumes. It reads the
    // same as one where nothing was recognised, and the "none" of FileSystemText doesn't get into
    // the list.
    if (volume == nullptr || volume->FileSystem == FileSystemKind::None) return Say(lookup, SourceTexts::NothingRecognised);
    return FileSystemText(*volume);
}

} // namespace

std::string SourceErrorReason(const SourceError& error, const std::string& path, const TextLookup& lookup)
{
    const std::string format(FormatName(error.Format));
    switch (error.Failure) {
    case SourceFailure::NotFound: return Say(lookup, SourceTexts::NotFound, {path});
    case SourceFailure::PermissionDenied:
        // The detail, where there is one, says who else refused: udisks2, say.
        return Say(lookup, SourceTexts::PermissionDenied, {path}) + (error.Detail.empty() ? "" : " (" + error.Detail + ")");
    case SourceFailure::NotReadableFormat: {
        // An empty command means there is no conversion to suggest for this format, so the text
        // only says that it can't be read. Otherwise the command is shown with the path already in
        // it.
        const std::string command = ConversionCommand(error.Format, path);
        return command.empty() ? Say(lookup, SourceTexts::NotReadable, {path, format})
                               : Say(lookup, SourceTexts::ConvertFirst, {path, format, command});
    }
    case SourceFailure::ContainerDamaged:
        return Say(lookup, SourceTexts::ContainerDamaged, {path, format, ContainerProblemText(error.Container, lookup)});
    case SourceFailure::ReadFailed: return Say(lookup, SourceTexts::ReadFailed, {path, error.Detail});
    case SourceFailure::NotFileOrDevice: return Say(lookup, SourceTexts::NotFileOrDevice, {path});
    }
    return {};
}

// Returns an empty string for NTFS alone, which CheckFailureReason relies on to go on to the
// checks' own findings.
std::string NotNTFSReason(const Source& source, const SourceVolume& volume, const TextLookup& lookup)
{
    switch (volume.FileSystem) {
    case FileSystemKind::NTFS: return {};
    case FileSystemKind::BitLocker: return Say(lookup, SourceTexts::BitLocker);
    case FileSystemKind::Other: return Say(lookup, SourceTexts::OtherFileSystem, {volume.FileSystemType});
    case FileSystemKind::None: break;
    }
    // Partition number 0 stands for the whole source. If that has a partition table, a missing
    // file system at its start is no surprise, and the partitions are the useful answer.
    if (volume.PartitionNumber == 0 && source.Table.Scheme != PartitionScheme::None) {
        // No pick among them would help: each is named with what it holds.
        std::string partitions;
        std::size_t count = 0;
        for (const Partition& partition : source.Table.Partitions) {
            // An extended partition is only a container for logical ones, which have their own
            // entries; listing it would count the same space twice.
            if (partition.Extended) continue;
            // Matched by number and not by position, so the two lists need not have the same
            // length or order.
            const auto probed = std::find_if(source.Volumes.begin(), source.Volumes.end(),
                                             [&](const SourceVolume& v) { return v.PartitionNumber == partition.Number; });
            // The old value of count decides the separator, so only the first entry goes without a
            // comma. Partitions 1 and 5 of types A and B give "#1 A: NTFS, #5 B: ext4".
            partitions += (count++ == 0 ? "#" : ", #") + std::to_string(partition.Number) + " " + partition.TypeName +
                          ": " + FileSystemWords(probed == source.Volumes.end() ? nullptr : &*probed, lookup);
        }
        // Zero, one and several partitions have separate wordings; only the last needs the number.
        // A table that holds nothing but extended partitions counts as zero.
        std::string text = count == 0   ? Say(lookup, SourceTexts::NoPartitions)
                           : count == 1 ? Say(lookup, SourceTexts::OnePartition, {partitions})
                                        : Say(lookup, SourceTexts::Partitions, {count, partitions});
        // What the partition reader found wrong with the table.
        for (const TableProblem& problem : source.Table.Problems) text += "; " + TableProblemText(problem, lookup);
        return text;
    }
    // Reached for a single partition, or for a source without a table, in which nothing was
    // recognised.
    return Say(lookup, SourceTexts::NoFileSystem);
}

// Gives a phrase to be set into BootSectorUnusable or UsedBackupBootSector, not a message of its
// own. None gives an empty phrase.
std::string BootSectorProblemText(BootSectorProblem problem, const TextLookup& lookup)
{
    using enum BootSectorProblem;
    switch (problem) {
    case Unreadable: return Say(lookup, SourceTexts::BootUnreadable);
    case NotNTFS: return Say(lookup, SourceTexts::BootNotNTFS);
    case BadSectorSize: return Say(lookup, SourceTexts::BootSectorSize);
    case BadSectorsPerCluster: return Say(lookup, SourceTexts::BootSectorsPerCluster);
    case ClusterTooLarge: return Say(lookup, SourceTexts::BootClusterSize);
    case NoSectors: return Say(lookup, SourceTexts::BootNoSectors);
    case VolumeTooLarge: return Say(lookup, SourceTexts::BootTooManySectors);
    case NoMFTCluster: return Say(lookup, SourceTexts::BootMFTAtZero);
    case MFTOutsideVolume: return Say(lookup, SourceTexts::BootMFTPastEnd);
    case MFTMirrorOutsideVolume: return Say(lookup, SourceTexts::BootMirrorPastEnd);
    case BadFileRecordSize: return Say(lookup, SourceTexts::BootFileRecordSize);
    case BadIndexRecordSize: return Say(lookup, SourceTexts::BootIndexRecordSize);
    case None: break;
    }
    return {};
}

// sizeBytes is used for ImageShorterThanVolume alone; with the other problems its value has no
// effect.
std::string VolumeProblemReason(VolumeProblem problem, std::uint64_t sizeBytes, const TextLookup& lookup)
{
    switch (problem) {
    case VolumeProblem::BootSectorDamaged: return Say(lookup, SourceTexts::BootSectorDamaged);
    case VolumeProblem::NotNTFS: return Say(lookup, SourceTexts::NoNTFSBootSector);
    case VolumeProblem::ImageShorterThanVolume:
        return Say(lookup, SourceTexts::ImageShorterThanVolume, {sizeBytes});
    case VolumeProblem::MFTRecordDamaged: return Say(lookup, SourceTexts::MFTRecordDamaged);
    case VolumeProblem::None: break;
    }
    return {};
}

std::string VolumeProblemReason(const Volume& volume, const TextLookup& lookup)
{
    if (volume.Problem == VolumeProblem::BootSectorDamaged && !volume.BootSectorFault)
        return Say(lookup, SourceTexts::BootSectorUnusable, {BootSectorProblemText(volume.BootSectorFault.Problem, lookup)});
    // DeviceBytes is the size of what was actually there to read, the figure that the text about a
    // short image quotes.
    return VolumeProblemReason(volume.Problem, volume.DeviceBytes, lookup);
}

std::string CheckFailureReason(const Source& source, const SourceVolume& volume, const Volume& checked,
                               const TextLookup& lookup)
{
    // What the volume holds comes first: a damaged boot sector is no news on ext4. Where
    // nothing was recognised but the backup boot sector bears NTFS's name (or sector 0
    // could not be read), the volume is NTFS with a damaged boot sector, and that is the news.
    const bool wholeDisk = volume.PartitionNumber == 0 && source.Table.Scheme != PartitionScheme::None;
    // A whole disk with a table is left out, so that it still gets the list of its partitions
    // instead of a complaint about its boot sector.
    const bool damagedNTFS =
        checked.Problem == VolumeProblem::BootSectorDamaged && volume.FileSystem == FileSystemKind::None && !wholeDisk;
    // For such a volume NotNTFSReason would answer that no file system was found. That text is not
    // empty and would hide the damage, so the call is skipped and the empty reason leads to
    // VolumeProblemReason.
    const std::string reason = damagedNTFS ? std::string() : NotNTFSReason(source, volume, lookup);
    return reason.empty() ? VolumeProblemReason(checked, lookup) : reason;
}

// The notes are independent: a volume can give up to three, in this order, or an empty list if
// nothing had to be worked around.
std::vector<std::string> VolumeRepairNotes(const Volume& volume, const TextLookup& lookup)
{
    std::vector<std::string> notes;
    if (volume.UsedBackupBootSector)
        notes.push_back(
            Say(lookup, SourceTexts::UsedBackupBootSector, {BootSectorProblemText(volume.BootSectorFault.Problem, lookup)}));
    if (volume.UsedMFTMirror) notes.push_back(Say(lookup, SourceTexts::UsedMFTMirror));
    if (volume.ShorterThanItsVolume()) notes.push_back(Say(lookup, SourceTexts::ReadPastImageEnd));
    return notes;
}

// Takes no lookup: file system names are the same in every language, and "none" is fixed English.
std::string FileSystemText(const SourceVolume& volume)
{
    switch (volume.FileSystem) {
    case FileSystemKind::NTFS: return "NTFS";
    case FileSystemKind::BitLocker: return "BitLocker";
    case FileSystemKind::Other: return volume.FileSystemType;
    case FileSystemKind::None: break;
    }
    return "none";
}

// The note about a second signature follows the label after a space, or stands alone if there is
// no label, so no stray space appears. Without a second signature the label is returned as it is,
// even when empty.
std::string LabelText(const SourceVolume& volume, const TextLookup& lookup)
{
    if (volume.SecondSignature.empty()) return volume.Label;
    const std::string note = Say(lookup, SourceTexts::SecondSignature, {volume.SecondSignature});
    return volume.Label.empty() ? note : volume.Label + " " + note;
}

// Values are passed only where the text has a place for them. The result is a phrase that
// NotNTFSReason appends after "; ", once for each problem.
std::string TableProblemText(const TableProblem& problem, const TextLookup& lookup)
{
    using enum TableFault;
    switch (problem.Fault) {
    case PartitionPastDiskEnd:
        return Say(lookup, SourceTexts::PartitionPastDiskEnd, {problem.Partition, problem.StartByte, problem.DiskBytes});
    case ChainLoops: return Say(lookup, SourceTexts::ChainLoops, {problem.Partition});
    case ChainPastDiskEnd: return Say(lookup, SourceTexts::ChainPastDiskEnd);
    case ChainLinkDamaged: return Say(lookup, SourceTexts::ChainLinkDamaged, {problem.Partition});
    case ChainOutsideExtended: return Say(lookup, SourceTexts::ChainOutsideExtended);
    case GPTEntriesFromBackup: return Say(lookup, SourceTexts::GPTEntriesFromBackup);
    case GPTHeaderFromBackup: return Say(lookup, SourceTexts::GPTHeaderFromBackup);
    case GPTEntriesDamaged: return Say(lookup, SourceTexts::GPTEntriesDamaged);
    case NoProtectiveMBR: return Say(lookup, SourceTexts::NoProtectiveMBR);
    case GPTHeadersDamaged: return Say(lookup, SourceTexts::GPTHeadersDamaged);
    }
    return {};
}

// "/home/disk.img" with partition 2 gives "disk.img #2"; "/dev/sdb" with 2 gives "/dev/sdb #2".
// The test for "/dev/" looks at the start of the path only, so an image in "/data/dev/" is still
// shortened.
std::string VolumeShortName(const std::string& sourcePath, int partitionNumber)
{
    std::string name = std::filesystem::path(sourcePath).filename().string();
    // A path that ends in a slash has an empty file name; the full path then keeps the result from
    // being blank.
    if (name.empty()) name = sourcePath;
    // A block device keeps its path: /dev/sdb #2 reads better than sdb #2.
    if (sourcePath.rfind("/dev/", 0) == 0) name = sourcePath;
    // Numbers start at 1; 0 means the whole source and adds nothing.
    return partitionNumber > 0 ? name + " #" + std::to_string(partitionNumber) : name;
}

} // namespace velmora
