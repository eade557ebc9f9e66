#pragma once

#include "language/Messages.h"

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

} // namespace velmora::SourceTexts
