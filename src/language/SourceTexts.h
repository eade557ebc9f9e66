#pragma once

#include "language/Texts.h"

// Why a source or a volume in it cannot be scanned, and what the checks read instead of a
// damaged structure: the second line under a warning, in the window and on stderr.
namespace velmora::SourceTexts {

// %1: the path.
inline constexpr LanguageText NotFound{u"Sources", u"NotFound", u"No such file or device: %1"};
inline constexpr LanguageText PermissionDenied{
    u"Sources", u"PermissionDenied",
    u"Permission denied: %1 may not be read by this user; run as root (sudo), or join the group that owns it "
    u"(ls -l %1 shows it, often 'disk')"};
// %1: the path, %2: the format, %3: the command that converts it.
inline constexpr LanguageText ConvertFirst{
    u"Sources", u"ConvertFirst",
    u"%1 is a %2 image, which Velmora does not read; convert it to a raw image first: %3"};
// %1: the path, %2: the format.
inline constexpr LanguageText NotReadable{u"Sources", u"NotReadable", u"%1 is a %2 image, which Velmora does not read"};
// %1: the path, %2: the format, %3: the container library's reason.
inline constexpr LanguageText ContainerDamaged{
    u"Sources", u"ContainerDamaged",
    u"%1 is a %2 image that could not be read (%3); it may be damaged or incomplete"};
// %1: the path, %2: the system's reason.
inline constexpr LanguageText ReadFailed{u"Sources", u"ReadFailed", u"Could not read %1: %2"};
// %1: the path.
inline constexpr LanguageText NotFileOrDevice{u"Sources", u"NotFileOrDevice",
                                              u"Could not read %1: neither a file nor a block device"};
inline constexpr LanguageText BitLocker{
    u"Sources", u"BitLocker",
    u"This is a BitLocker volume: unlock it with 'cryptsetup open --type bitlk DEVICE unlocked' (attach an image "
    u"first with 'losetup --find --show --partscan IMAGE'), then open /dev/mapper/unlocked"};
// %1: the file system libblkid names.
inline constexpr LanguageText OtherFileSystem{u"Sources", u"OtherFileSystem",
                                              u"Not NTFS: this volume holds a %1 file system"};
// %1: each partition with its type and file system ("#1 Linux filesystem: ext4").
inline constexpr LanguageText OnePartition{
    u"Sources", u"OnePartition", u"Not NTFS: this is a disk whose partition table holds 1 partition, not NTFS: %1"};
// %1: the number of partitions, %2: each with its type and file system ("#1 Linux filesystem: ext4, #2 ...").
inline constexpr LanguageText Partitions{
    u"Sources", u"Partitions",
    u"Not NTFS: this is a disk whose partition table holds %1 partitions, none of them NTFS: %2"};
inline constexpr LanguageText NoPartitions{u"Sources", u"NoPartitions",
                                           u"Not NTFS: this is a disk whose partition table lists no partition"};
inline constexpr LanguageText NoFileSystem{u"Sources", u"NoFileSystem", u"Not NTFS: no file system was recognised on it"};
// What a partition holds in the lists above when nothing was recognised on it.
inline constexpr LanguageText NothingRecognised{u"Sources", u"NothingRecognised", u"none"};
// Beside the label of an NTFS volume that bears another file system's signature. %1: that file system.
inline constexpr LanguageText SecondSignature{u"Sources", u"SecondSignature", u"(another file system's signature too: %1)"};
inline constexpr LanguageText BootSectorDamaged{
    u"Sources", u"BootSectorDamaged",
    u"The boot sector cannot be used, and neither can its backup in the volume's last sector (or the image ends "
    u"before it)"};
// %1: what is wrong with the boot sector, one of the Boot... texts below.
inline constexpr LanguageText BootSectorUnusable{
    u"Sources", u"BootSectorUnusable",
    u"The boot sector cannot be used (%1), and neither can its backup in the volume's last sector (or the image "
    u"ends before it)"};
inline constexpr LanguageText NoNTFSBootSector{
    u"Sources", u"NoNTFSBootSector", u"Neither the volume's first sector nor its last holds an NTFS boot sector"};
// What makes a boot sector unusable, in the brackets of the texts above and below.
inline constexpr LanguageText BootUnreadable{u"Sources", u"BootUnreadable", u"it could not be read"};
inline constexpr LanguageText BootNotNTFS{u"Sources", u"BootNotNTFS", u"it lacks the NTFS signature"};
inline constexpr LanguageText BootSectorSize{u"Sources", u"BootSectorSize",
                                             u"its sector size is not a power of two from 512 to 4096 bytes"};
inline constexpr LanguageText BootSectorsPerCluster{u"Sources", u"BootSectorsPerCluster",
                                                    u"its sectors per cluster are not a power of two"};
inline constexpr LanguageText BootClusterSize{u"Sources", u"BootClusterSize", u"its clusters would be larger than 2 MiB"};
inline constexpr LanguageText BootNoSectors{u"Sources", u"BootNoSectors", u"it gives the volume no sectors"};
inline constexpr LanguageText BootTooManySectors{u"Sources", u"BootTooManySectors",
                                                 u"it gives the volume more sectors than a disk can hold"};
inline constexpr LanguageText BootMFTAtZero{u"Sources", u"BootMFTAtZero",
                                            u"it places the Master File Table at cluster 0, over itself"};
inline constexpr LanguageText BootMFTPastEnd{u"Sources", u"BootMFTPastEnd",
                                             u"it places the Master File Table past the volume's end"};
inline constexpr LanguageText BootMirrorPastEnd{u"Sources", u"BootMirrorPastEnd",
                                                u"it places $MFTMirr past the volume's end"};
inline constexpr LanguageText BootFileRecordSize{
    u"Sources", u"BootFileRecordSize", u"its file record size is not a power of two from 512 bytes to 64 KiB"};
inline constexpr LanguageText BootIndexRecordSize{
    u"Sources", u"BootIndexRecordSize", u"its index record size is not a power of two from 512 bytes to 64 KiB"};
// %1: the image's size in bytes.
inline constexpr LanguageText ImageShorterThanVolume{
    u"Sources", u"ImageShorterThanVolume",
    u"The image is shorter than its volume (%1 bytes): it was cut short, or it is one piece of a split image "
    u"(name the .001 piece)"};
inline constexpr LanguageText MFTRecordDamaged{
    u"Sources", u"MFTRecordDamaged", u"Record 0 of the Master File Table is damaged, and so is its copy in $MFTMirr"};
// %1: what is wrong with the boot sector, one of the Boot... texts above.
inline constexpr LanguageText UsedBackupBootSector{
    u"Sources", u"UsedBackupBootSector",
    u"The boot sector cannot be used (%1): its backup in the volume's last sector was used."};
inline constexpr LanguageText UsedMFTMirror{
    u"Sources", u"UsedMFTMirror", u"Record 0 of the Master File Table is damaged: its copy in $MFTMirr was used."};
inline constexpr LanguageText ReadPastImageEnd{
    u"Sources", u"ReadPastImageEnd",
    u"The image is shorter than its volume: files whose data lies past its end are unreadable and come back only in part."};

// What was damaged in a partition table and what was read instead, after the reasons above.
// %1: the partition, %2: where it starts, %3: the disk's size in bytes.
inline constexpr LanguageText PartitionPastDiskEnd{
    u"Sources", u"PartitionPastDiskEnd", u"partition %1 starts at byte %2, past the disk's end (%3 bytes); it is left out"};
// %1: the last partition read.
inline constexpr LanguageText ChainLoops{
    u"Sources", u"ChainLoops", u"the chain of logical partitions loops back on itself; it is read up to partition %1"};
inline constexpr LanguageText ChainPastDiskEnd{u"Sources", u"ChainPastDiskEnd",
                                               u"the chain of logical partitions leads past the disk's end"};
// %1: the last partition read.
inline constexpr LanguageText ChainLinkDamaged{
    u"Sources", u"ChainLinkDamaged",
    u"a link in the chain of logical partitions is damaged; it is read up to partition %1"};
inline constexpr LanguageText ChainOutsideExtended{u"Sources", u"ChainOutsideExtended",
                                                   u"the chain of logical partitions leads outside its extended partition"};
inline constexpr LanguageText GPTEntriesFromBackup{u"Sources", u"GPTEntriesFromBackup",
                                                   u"the GPT's partition entries are damaged; their backup copy is used"};
inline constexpr LanguageText GPTHeaderFromBackup{u"Sources", u"GPTHeaderFromBackup",
                                                  u"the GPT header is damaged; its backup copy at the disk's end is used"};
inline constexpr LanguageText GPTEntriesDamaged{u"Sources", u"GPTEntriesDamaged",
                                                u"the GPT's partition entries and their backup copy are both damaged"};
inline constexpr LanguageText NoProtectiveMBR{u"Sources", u"NoProtectiveMBR",
                                              u"sector 0 holds no protective MBR; the GPT is read without it"};
inline constexpr LanguageText GPTHeadersDamaged{u"Sources", u"GPTHeadersDamaged",
                                                u"the GPT header and its backup copy are both damaged"};
// Beside a volume no partition table lists, found by its boot sectors.
inline constexpr LanguageText FoundBySearch{u"Sources", u"FoundBySearch", u"found by search"};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &NotFound, &PermissionDenied, &ConvertFirst, &NotReadable, &ContainerDamaged, &ReadFailed, &NotFileOrDevice,
    &BitLocker, &OtherFileSystem, &OnePartition, &Partitions, &NoPartitions, &NoFileSystem, &NothingRecognised,
    &SecondSignature, &BootSectorDamaged, &BootSectorUnusable, &NoNTFSBootSector, &BootUnreadable, &BootNotNTFS,
    &BootSectorSize, &BootSectorsPerCluster, &BootClusterSize, &BootNoSectors, &BootTooManySectors, &BootMFTAtZero,
    &BootMFTPastEnd, &BootMirrorPastEnd, &BootFileRecordSize, &BootIndexRecordSize, &ImageShorterThanVolume,
    &MFTRecordDamaged, &UsedBackupBootSector, &UsedMFTMirror, &ReadPastImageEnd, &PartitionPastDiskEnd, &ChainLoops,
    &ChainPastDiskEnd, &ChainLinkDamaged, &ChainOutsideExtended, &GPTEntriesFromBackup, &GPTHeaderFromBackup,
    &GPTEntriesDamaged, &NoProtectiveMBR, &GPTHeadersDamaged, &FoundBySearch,
};

} // namespace velmora::SourceTexts
