// Every reason is a text of the language file with its placeholders filled in, so the
// window says it in the chosen language and the command-line tool in English.

#include "language/ContainerMessages.h"
#include "language/SourceMessages.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Names the text a reason used and shows where each argument went: "[Key] %1|%2".
std::u16string Marked(const LanguageText& text)
{
    // Holds the highest placeholder number found, not how many there are: "%2 before %1" gives 2,
    // and a text with no placeholder leaves it at 0, so only the bracketed key comes back.
    int placeholders = 0;
    // The bound is written as i + 1 < size() because size() - 1 would wrap around for an empty
    // text. It also keeps a lone % at the end from being looked at together with a character past
    // it. A single digit from 1 to 9 counts, so "%10" is taken as %1.
    for (std::size_t i = 0; i + 1 < text.English.size(); ++i)
        if (text.English[i] == u'%' && text.English[i + 1] >= u'1' && text.English[i + 1] <= u'9')
            placeholders = std::max(placeholders, text.English[i + 1] - u'0');
    // Only the key goes into the mark, not the section, so texts with equal keys in different
    // sections would look the same here.
    std::u16string marked = u"[" + std::u16string(text.Key) + u"]";
    // A space stands before the first placeholder and a bar before each later one, so a highest
    // number of 3 gives "[Key] %1|%2|%3". They are written in the order of their numbers, wherever
    // the English puts them, and a number the English skips is written too. The sum with u'0' is
    // one digit only because the loop above finds nothing beyond 9.
    for (int n = 1; n <= placeholders; ++n) marked += (n == 1 ? u" %" : u"|%") + std::u16string(1, u'0' + n);
    // The placeholders are still unfilled here. The function that asked for the text puts its
    // arguments in afterwards, which is how an argument in the wrong place becomes visible.
    return marked;
}

// Marked is passed where a language's lookup would go, so an expected string pins the key that was
// chosen and the place of each argument without depending on any wording. A reason built from
// several texts shows each of them in its own brackets. The checks at the end leave the lookup out
// and pin the English sentences themselves.
TEST(SourceMessages, EachReasonIsItsLanguageTextFilledIn)
{
    Source disk;
    disk.Table.Scheme = PartitionScheme::GPT;
    // The extended partition is there to be left out: the expected reason counts 2 partitions and
    // lists #1 and #2, although the table holds three entries.
    disk.Table.Partitions = {Partition{.Number = 1, .TypeName = "Linux filesystem"},
                             Partition{.Number = 2, .TypeName = "EFI System"},
                             Partition{.Number = 5, .TypeName = "Extended", .Extended = true}};
    // Volumes are tied to partitions by number. The one for partition 2 names no file system, so
    // its place in the list reads [NothingRecognised], while partition 1 shows the type "ext4".
    disk.Volumes = {SourceVolume{.PartitionNumber = 1, .FileSystem = FileSystemKind::Other, .FileSystemType = "ext4"},
                    SourceVolume{.PartitionNumber = 2}};
    Source onePartition = disk;
    // Only the table is cut, and the volume of partition 2 stays in the copied source. The
    // expected reason still names #1 alone, so the list has to follow the table's partitions and
    // not the volumes.
    onePartition.Table.Partitions.resize(1);
    Source emptyTable;
    emptyTable.Table.Scheme = PartitionScheme::MBR;
    // The two problems differ in whether they carry a number: the first puts partition 6 into its
    // text, the second fills nothing in. Both follow the main reason in this order, separated by
    // semicolons.
    emptyTable.Table.Problems = {{.Fault = TableFault::ChainLoops, .Partition = 6}, {TableFault::GPTEntriesFromBackup}};
    // No partition table is set, so the reason depends on the volume passed with it: BitLocker, a
    // named other file system, or nothing recognised.
    Source oneRaw;
    SourceVolume ext4;
    ext4.FileSystem = FileSystemKind::Other;
    ext4.FileSystemType = "ext4";
    SourceVolume bitLocker;
    bitLocker.FileSystem = FileSystemKind::BitLocker;
    // The volume is NTFS and has a label, so the second signature is added behind "Data" and does
    // not replace it.
    SourceVolume twoSignatures;
    twoSignatures.FileSystem = FileSystemKind::NTFS;
    twoSignatures.Label = "Data";
    twoSignatures.SecondSignature = "ext2";
    Volume repaired;
    // Both flags are set so that one call yields both notes. The test takes them by position: the
    // boot sector's note at the front, the MFT mirror's at the back.
    repaired.UsedBackupBootSector = repaired.UsedMFTMirror = true;
    repaired.BootSectorFault = {BootSectorProblem::BadSectorSize, 0x0B};
    Volume damaged;
    damaged.Problem = VolumeProblem::BootSectorDamaged;
    // With a fault known, the reason is [BootSectorUnusable] with the fault's own text inside. The
    // overload that takes only the problem and a number has no fault to name and falls back to
    // [BootSectorDamaged].
    damaged.BootSectorFault = {BootSectorProblem::NoSectors, 0x28};
    Volume notNTFS;
    notNTFS.Problem = VolumeProblem::NotNTFS;
    // Here the fault adds nothing to the reason: the expected text is [NoNTFSBootSector] alone.
    notNTFS.BootSectorFault = {BootSectorProblem::NotNTFS, 0x03};
    // The data is mapped to byte 20480 of a file of 16384 bytes, so it lies past the end. Its
    // reason nests three texts: [MappedData] takes 4096, that result becomes the first argument of
    // [PastFileEnd] before 20480 and 16384, and the whole becomes the third argument of
    // [ContainerDamaged].
    const ContainerProblem cutQcow{
        .Fault = ContainerFault::PastFileEnd, .Part = MapPart::Data, .DiskByte = 4096, .At = 20480, .FileBytes = 16384};

    struct Case {
        const char* what;
        std::string reason;
        std::string expected;
    };
    // The reasons are computed while this array is built, so all the calls have run before the
    // first comparison. Cases that differ in one input stand together: the udisks2 message appears
    // in parentheses only when there is one, and a library is named only when it gave no message
    // of its own.
    const Case cases[] = {
        {"no such file", SourceErrorReason({SourceFailure::NotFound}, "/a.img", Marked), "[NotFound] /a.img"},
        {"no rights", SourceErrorReason({SourceFailure::PermissionDenied}, "/dev/sdb", Marked),
         "[PermissionDenied] /dev/sdb"},
        {"no rights, and udisks2 refused too",
         SourceErrorReason({SourceFailure::PermissionDenied, SourceFormat::RawImage, "udisks2: Not authorized"}, "/dev/sdb",
                           Marked),
         "[PermissionDenied] /dev/sdb (udisks2: Not authorized)"},
        {"a format to convert", SourceErrorReason({SourceFailure::NotReadableFormat, SourceFormat::VDI}, "/d.vdi", Marked),
         "[ConvertFirst] /d.vdi|VDI (VirtualBox)|qemu-img convert -f vdi -O raw /d.vdi disk.img"},
        {"a container its library refused",
         SourceErrorReason({SourceFailure::ContainerDamaged, SourceFormat::E01, {}, LibraryRefusal("libewf", "bad chunk")},
                           "/d.E01", Marked),
         "[ContainerDamaged] /d.E01|E01 (Expert Witness)|bad chunk"},
        {"a container its library refused without a word",
         SourceErrorReason({SourceFailure::ContainerDamaged, SourceFormat::VMDK, {}, LibraryRefusal("libvmdk", "")},
                           "/d.vmdk", Marked),
         "[ContainerDamaged] /d.vmdk|VMDK|[LibraryGaveNoReason] libvmdk"},
        {"a container the checks refused",
         SourceErrorReason({SourceFailure::ContainerDamaged, SourceFormat::QCOW2, {}, cutQcow}, "/d.qcow2", Marked),
         "[ContainerDamaged] /d.qcow2|QCOW2|[PastFileEnd] [MappedData] 4096|20480|16384"},
        {"a failed read", SourceErrorReason({SourceFailure::ReadFailed, SourceFormat::RawImage, "I/O error"}, "/x", Marked),
         "[ReadFailed] /x|I/O error"},
        {"a folder", SourceErrorReason({SourceFailure::NotFileOrDevice}, "/tmp", Marked), "[NotFileOrDevice] /tmp"},
        {"BitLocker", NotNTFSReason(oneRaw, bitLocker, Marked), "[BitLocker]"},
        {"another file system", NotNTFSReason(oneRaw, ext4, Marked), "[OtherFileSystem] ext4"},
        {"a partitioned disk", NotNTFSReason(disk, SourceVolume{}, Marked),
         "[Partitions] 2|#1 Linux filesystem: ext4, #2 EFI System: [NothingRecognised]"},
        {"a disk of one partition", NotNTFSReason(onePartition, SourceVolume{}, Marked),
         "[OnePartition] #1 Linux filesystem: ext4"},
        {"a table of no partition, damaged", NotNTFSReason(emptyTable, SourceVolume{}, Marked),
         "[NoPartitions]; [ChainLoops] 6; [GPTEntriesFromBackup]"},
        {"nothing recognised", NotNTFSReason(oneRaw, SourceVolume{}, Marked), "[NoFileSystem]"},
        {"an image cut short", VolumeProblemReason(VolumeProblem::ImageShorterThanVolume, 4096, Marked),
         "[ImageShorterThanVolume] 4096"},
        {"what the checks read instead", VolumeRepairNotes(repaired, Marked).back(), "[UsedMFTMirror]"},
        {"the boot sector the backup stood in for", VolumeRepairNotes(repaired, Marked).front(),
         "[UsedBackupBootSector] [BootSectorSize]"},
        {"both boot sectors unusable", VolumeProblemReason(damaged, Marked), "[BootSectorUnusable] [BootNoSectors]"},
        {"both unusable, nothing known of why", VolumeProblemReason(VolumeProblem::BootSectorDamaged, 0, Marked),
         "[BootSectorDamaged]"},
        {"no NTFS in either", VolumeProblemReason(notNTFS, Marked), "[NoNTFSBootSector]"},
        {"a label beside another file system's signature", LabelText(twoSignatures, Marked), "Data [SecondSignature] ext2"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong reason, each
    // with its name.
    for (const Case& c : cases) EXPECT_EQ(c.reason, c.expected) << c.what;

    // Without a lookup, the English the command-line tool prints.
    EXPECT_EQ(SourceErrorReason({SourceFailure::NotFound}, "/a.img"), "No such file or device: /a.img");
    // The fault's phrase is set in parentheses inside the sentence, so it has to read as a clause,
    // without a capital or a full stop.
    EXPECT_EQ(VolumeProblemReason(damaged), "The boot sector cannot be used (it gives the volume no sectors), and neither "
                                            "can its backup in the volume's last sector (or the image ends before it)");
    // The same disk as above: the count of 2 leaves out the extended partition, and "none" is the
    // English for [NothingRecognised].
    EXPECT_EQ(NotNTFSReason(disk, SourceVolume{}),
              "Not NTFS: this is a disk whose partition table holds 2 partitions, none of them NTFS: #1 Linux filesystem: "
              "ext4, #2 EFI System: none");
    EXPECT_EQ(LabelText(twoSignatures), "Data (another file system's signature too: ext2)");
}

// Each damage of a partition table in the English the command-line tool prints, with its
// numbers in their places.
TEST(SourceMessages, TableProblemsInEnglish)
{
    // Values given by position are the fault, the partition, the byte where it starts and the
    // disk's size, as the first case shows. Swapping the last two would still compile but would
    // exchange the numbers in the sentence. Cases with named members leave the others at their
    // defaults.
    const std::pair<TableProblem, const char*> cases[] = {
        {{TableFault::PartitionPastDiskEnd, 1, 1099511627264, 83886080},
         "partition 1 starts at byte 1099511627264, past the disk's end (83886080 bytes); it is left out"},
        {{.Fault = TableFault::ChainLoops, .Partition = 6},
         "the chain of logical partitions loops back on itself; it is read up to partition 6"},
        {{TableFault::ChainPastDiskEnd}, "the chain of logical partitions leads past the disk's end"},
        {{.Fault = TableFault::ChainLinkDamaged, .Partition = 5},
         "a link in the chain of logical partitions is damaged; it is read up to partition 5"},
        {{TableFault::ChainOutsideExtended}, "the chain of logical partitions leads outside its extended partition"},
        {{TableFault::GPTEntriesFromBackup}, "the GPT's partition entries are damaged; their backup copy is used"},
        {{TableFault::GPTHeaderFromBackup}, "the GPT header is damaged; its backup copy at the disk's end is used"},
        {{TableFault::GPTEntriesDamaged}, "the GPT's partition entries and their backup copy are both damaged"},
        {{TableFault::NoProtectiveMBR}, "sector 0 holds no protective MBR; the GPT is read without it"},
        {{TableFault::GPTHeadersDamaged}, "the GPT header and its backup copy are both damaged"},
    };
    for (const auto& [problem, english] : cases) EXPECT_EQ(TableProblemText(problem), english);
}

// Each fault a container image is refused for, in English: the library's own message as it
// gave it, our words around the numbers otherwise, offsets the format's documents write in
// hexadecimal in both forms.
TEST(ContainerMessages, EachFaultInEnglish)
{
    using enum ContainerFault;
    // The numbers are chosen to break the rule each text states. Value 22 is an exponent: 2^22
    // bytes is 4 MiB, above the 2 MiB limit. 5000000 L1 entries of 8 bytes take 40000000 bytes,
    // more than 32 MiB. 196616 is 3 × 65536 + 8 and 12800 is 3 × 4096 + 512, so neither is
    // aligned. The range of the zero mark ends at 4096 + 4096 - 1 = 8191. End changes its meaning
    // with the fault: for SharedL2Table it is the second disk byte, not an end.
    const std::pair<ContainerProblem, const char*> cases[] = {
        {LibraryRefusal("libqcow", "libqcow_file_open: unable to open file"), "libqcow_file_open: unable to open file"},
        {LibraryRefusal("libvhdi", ""), "libvhdi could not read the image"},
        {{.Fault = NoLibrary, .Name = "VDI (VirtualBox)"}, "no container library reads VDI (VirtualBox)"},
        {{SegmentsIncomplete},
         "libewf finds its segment files incomplete: the image was cut short, or a segment file is missing"},
        {{.Fault = SegmentEndsInHeader, .Name = "disk.E02", .At = 1000, .FileBytes = 1050},
         "segment file disk.E02 ends at byte 1050, before the end of the section that begins at byte 1000: the image "
         "was cut short"},
        {{.Fault = SegmentEndsInSection, .Name = "cut.E01", .Detail = "sectors", .End = 996012, .FileBytes = 678677},
         "segment file cut.E01 ends at byte 678677, inside its \"sectors\" section, which reaches byte 996012: the image "
         "was cut short"},
        {{.Fault = SegmentMissing, .Name = "disk.E03"},
         "segment file disk.E03 names one after it, and there is none: a segment file is missing"},
        {{.Fault = DifferencingImage, .Name = "/i/child.vhd"},
         "a differencing image holds only changes to its parent: convert the chain to a raw image first (qemu-img "
         "convert -O raw /i/child.vhd disk.img)"},
        {{.Fault = OverlayImage, .Name = "/i/top.qcow2"},
         "an overlay image holds only changes to its backing file: convert the chain to a raw image first (qemu-img "
         "convert -O raw /i/top.qcow2 disk.img)"},
        {{MapUnopened}, "the image could not be opened again to check its cluster map"},
        {{HeaderUnreadable}, "the image's header could not be read"},
        {{.Fault = UnknownVersion, .Value = 7}, "the header says QCOW version 7; only versions 2 and 3 are read"},
        {{.Fault = ClusterSizeOutOfRange, .Value = 22},
         "the header gives clusters of 2^22 bytes; QCOW2 allows 512 bytes to 2 MiB"},
        {{.Fault = L1TableTooLarge, .Value = 5000000},
         "the header gives an L1 table of 5000000 entries; QCOW2 allows 32 MiB of them"},
        {{.Fault = L1TableTooShort, .End = 2097152, .DiskBytes = 3145728},
         "the disk is 3145728 bytes, but its L1 table maps only 2097152"},
        {{.Fault = Unaligned, .Part = MapPart::L1Table, .At = 196616, .ClusterBytes = 65536},
         "the L1 table at byte 196616 (0x30008) is not aligned to the 65536-byte clusters"},
        {{.Fault = Unaligned, .Part = MapPart::ZeroedCluster, .DiskByte = 0, .At = 12800, .ClusterBytes = 4096},
         "the zeroed cluster of disk byte 0 at byte 12800 (0x3200) is not aligned to the 4096-byte clusters"},
        {{.Fault = ReservedBits, .Part = MapPart::Data, .DiskByte = 0, .Value = 0x8100000000003000},
         "the data of disk byte 0 sets reserved bits of its entry (0x8100000000003000)"},
        {{.Fault = PastFileEnd, .Part = MapPart::L2Table, .DiskByte = 2097152, .At = 20480, .FileBytes = 16384},
         "the L2 table of disk byte 2097152 at byte 20480 lies past the end of the file (16384 bytes): the image is cut "
         "short"},
        {{.Fault = CompressedPastFileEnd,
          .Part = MapPart::CompressedData,
          .DiskByte = 4096,
          .At = 16519,
          .End = 24576,
          .FileBytes = 20480},
         "the compressed data of disk byte 4096 at byte 16519 runs to byte 24576, past the end of the file (20480 "
         "bytes): the image is cut short"},
        {{.Fault = TableUnreadable, .Part = MapPart::L1Table, .At = 8192}, "the L1 table at byte 8192 could not be read"},
        {{.Fault = ZeroMarkInVersion2, .DiskByte = 4096, .ClusterBytes = 4096, .Value = 1},
         "its cluster map marks disk bytes 4096 to 8191 as zeros (0x1), a mark only version 3 images have: the map is "
         "damaged"},
        {{.Fault = SharedL2Table, .DiskByte = 0, .At = 8192, .End = 2097152},
         "the L2 tables of disk bytes 0 and 2097152 are one table, at byte 8192: the map is damaged"},
    };
    // No lookup is passed, so the built-in English is compared. The cases carry no names because
    // the sentences printed on a failure already tell them apart.
    for (const auto& [problem, english] : cases) EXPECT_EQ(ContainerProblemText(problem), english);
}

} // namespace
} // namespace velmora
