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
inline constexpr LanguageText OnePartition{
    u"Sources", u"OnePartition",
    u"Not NTFS: this is a disk with a partition table with 1 partition (none of them NTFS): pick one with --partition"};
// %1: the number of partitions.
inline constexpr LanguageText Partitions{
    u"Sources", u"Partitions",
    u"Not NTFS: this is a disk with a partition table with %1 partitions (none of them NTFS): pick one with --partition"};
inline constexpr LanguageText NoFileSystem{u"Sources", u"NoFileSystem", u"Not NTFS: no file system was recognised on it"};
inline constexpr LanguageText BootSectorDamaged{
    u"Sources", u"BootSectorDamaged",
    u"The boot sector is damaged, and so is its backup in the volume's last sector (or the image ends before it)"};
// %1: the image's size in bytes.
inline constexpr LanguageText ImageShorterThanVolume{
    u"Sources", u"ImageShorterThanVolume",
    u"The image is shorter than its volume (%1 bytes): it was cut short, or it is one piece of a split image "
    u"(name the .001 piece)"};
inline constexpr LanguageText MFTRecordDamaged{
    u"Sources", u"MFTRecordDamaged", u"Record 0 of the Master File Table is damaged, and so is its copy in $MFTMirr"};
inline constexpr LanguageText UsedBackupBootSector{
    u"Sources", u"UsedBackupBootSector",
    u"The boot sector is damaged: its backup in the volume's last sector was used."};
inline constexpr LanguageText UsedMFTMirror{
    u"Sources", u"UsedMFTMirror", u"Record 0 of the Master File Table is damaged: its copy in $MFTMirr was used."};
inline constexpr LanguageText ReadPastImageEnd{
    u"Sources", u"ReadPastImageEnd",
    u"The image is shorter than its volume: files whose data lies past its end are unreadable and come back only in part."};

} // namespace velmora::SourceTexts
