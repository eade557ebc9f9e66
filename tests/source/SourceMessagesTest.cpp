// Every reason is a text of the language file with its placeholders filled in, so the
// window says it in the chosen language and the command-line tool in English.

#include "source/SourceMessages.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Names the text a reason used and shows where each argument went.
std::u16string Marked(const LanguageText& text)
{
    // The reason functions fill in %1 to %3, and a slot without an argument comes out empty, so a
    // reason with one argument ends in "||". A reason used as an argument of another carries its
    // own two bars with it: "[BootSectorSize] ||" put into %1 gives "[UsedBackupBootSector]
    // [BootSectorSize] ||||".
    return u"[" + std::u16string(text.Key) + u"] %1|%2|%3";
}

TEST(SourceMessages, EachReasonIsItsLanguageTextFilledIn)
{
    // Partition 5 is an extended one, a container for others, so the expected text counts 2
    // partitions and leaves it out. Partition 2 has a volume with no file system set, which must
    // read as "none".
    Source disk;
    disk.Table.Scheme = PartitionScheme::GPT;
    disk.Table.Partitions = {Partition{.Number = 1, .TypeName = "Linux filesystem"},
                             Partition{.Number = 2, .TypeName = "EFI System"},
                             Partition{.Number = 5, .TypeName = "Extended", .Extended = true}};
    disk.Volumes = {SourceVolume{.PartitionNumber = 1, .FileSystem = FileSystemKind::Other, .FileSystemType = "ext4"},
                    SourceVolume{.PartitionNumber = 2}};
    // Just the table is cut to one row; the volume of partition 2 stays in the list. The expected
    // text names partition 1 alone, so the table decides what is listed.
    Source onePartition = disk;
    onePartition.Table.Partitions.resize(1);
    // A table with a scheme but no rows: its problem must follow the filled-in text after "; ".
    Source emptyTable;
    emptyTable.Table.Scheme = PartitionScheme::MBR;
    emptyTable.Table.Problems = {"the table is damaged"};
    // With no partitions to list, the volume's own file system decides the reason.
    Source oneRaw;
    SourceVolume ext4;
    ext4.FileSystem = FileSystemKind::Other;
    ext4.FileSystemType = "ext4";
    SourceVolume bitLocker;
    bitLocker.FileSystem = FileSystemKind::BitLocker;
    Volume repaired;
    // Both repairs at once give two notes, the boot sector's first and the MFT mirror's last,
    // which is why the cases read front() and back().
    repaired.UsedBackupBootSector = repaired.UsedMFTMirror = true;
    repaired.BootSectorFault = {BootSectorProblem::BadSectorSize, 0x0B};
    Volume damaged;
    damaged.Problem = VolumeProblem::BootSectorDamaged;
    // The second value is the boot sector offset of the field at fault, here the total sectors at
    // 0x28. No expected text shows it.
    damaged.BootSectorFault = {BootSectorProblem::NoSectors, 0x28};
    Volume notNTFS;
    notNTFS.Problem = VolumeProblem::NotNTFS;
    notNTFS.BootSectorFault = {BootSectorProblem::NotNTFS, 0x03};

    struct Case {
        const char* what;
        std::string reason;
        std::string expected;
    };
    // The detail of a failure goes to a different place in different reasons: the second slot for
    // a failed read, the third for a damaged container, and parentheses after the text for refused
    // rights. A known boot sector fault also changes which text is used: BootSectorDamaged is
    // expected when no fault is passed, BootSectorUnusable or NoNTFSBootSector when there is one.
    const Case cases[] = {
        {"no such file", SourceErrorReason({SourceFailure::NotFound}, "/a.img", Marked), "[NotFound] /a.img||"},
        {"no rights", SourceErrorReason({SourceFailure::PermissionDenied}, "/dev/sdb", Marked),
         "[PermissionDenied] /dev/sdb||"},
        {"no rights, and udisks2 refused too",
         SourceErrorReason({SourceFailure::PermissionDenied, SourceFormat::RawImage, "udisks2: Not authorized"}, "/dev/sdb",
                           Marked),
         "[PermissionDenied] /dev/sdb|| (udisks2: Not authorized)"},
        {"a format to convert", SourceErrorReason({SourceFailure::NotReadableFormat, SourceFormat::VDI}, "/d.vdi", Marked),
         "[ConvertFirst] /d.vdi|VDI (VirtualBox)|qemu-img convert -f vdi -O raw /d.vdi disk.img"},
        {"a damaged container",
         SourceErrorReason({SourceFailure::ContainerDamaged, SourceFormat::E01, "bad chunk"}, "/d.E01", Marked),
         "[ContainerDamaged] /d.E01|E01 (Expert Witness)|bad chunk"},
        {"a failed read", SourceErrorReason({SourceFailure::ReadFailed, SourceFormat::RawImage, "I/O error"}, "/x", Marked),
         "[ReadFailed] /x|I/O error|"},
        {"BitLocker", NotNTFSReason(oneRaw, bitLocker, Marked), "[BitLocker] ||"},
        {"another file system", NotNTFSReason(oneRaw, ext4, Marked), "[OtherFileSystem] ext4||"},
        {"a partitioned disk", NotNTFSReason(disk, SourceVolume{}, Marked),
         "[Partitions] 2|#1 Linux filesystem: ext4, #2 EFI System: none|"},
        {"a disk of one partition", NotNTFSReason(onePartition, SourceVolume{}, Marked),
         "[OnePartition] #1 Linux filesystem: ext4||"},
        {"a table of no partition", NotNTFSReason(emptyTable, SourceVolume{}, Marked),
         "[NoPartitions] ||; the table is damaged"},
        {"nothing recognised", NotNTFSReason(oneRaw, SourceVolume{}, Marked), "[NoFileSystem] ||"},
        {"an image cut short", VolumeProblemReason(VolumeProblem::ImageShorterThanVolume, 4096, Marked),
         "[ImageShorterThanVolume] 4096||"},
        {"what the checks read instead", VolumeRepairNotes(repaired, Marked).back(), "[UsedMFTMirror] ||"},
        {"the boot sector the backup stood in for", VolumeRepairNotes(repaired, Marked).front(),
         "[UsedBackupBootSector] [BootSectorSize] ||||"},
        {"both boot sectors unusable", VolumeProblemReason(damaged, Marked), "[BootSectorUnusable] [BootNoSectors] ||||"},
        {"both unusable, nothing known of why", VolumeProblemReason(VolumeProblem::BootSectorDamaged, 0, Marked),
         "[BootSectorDamaged] ||"},
        {"no NTFS in either", VolumeProblemReason(notNTFS, Marked), "[NoNTFSBootSector] ||"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run shows the other wrong texts too.
    for (const Case& c : cases) EXPECT_EQ(c.reason, c.expected) << c.what;

    // Without a lookup, the English the command-line tool prints.
    EXPECT_EQ(SourceErrorReason({SourceFailure::NotFound}, "/a.img"), "No such file or device: /a.img");
    // The same volume gave "[BootSectorUnusable] [BootNoSectors]" above; here the fault's text
    // stands inside the parentheses. The wording is compared in full, so a change to the English
    // text must be made here too.
    EXPECT_EQ(VolumeProblemReason(damaged), "The boot sector cannot be used (it gives the volume no sectors), and neither "
                                            "can its backup in the volume's last sector (or the image ends before it)");
}

} // namespace
} // namespace velmora
