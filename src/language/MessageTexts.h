#pragma once

#include "language/Texts.h"

namespace velmora {

// The messages the window shows in its information and confirmation boxes; the
// command-line tool prints the same English texts.
namespace Messages {
inline constexpr LanguageText DriveNotFound{u"Messages", u"Message1", u"Drive not found!"};
inline constexpr LanguageText BootSectorUnreadable{u"Messages", u"Message2", u"Access to boot sector denied!"};
inline constexpr LanguageText MFTUnreadable{u"Messages", u"Message3", u"Access to MFT denied!"};
// Instead of BootSectorUnreadable when the source was read and holds no NTFS.
inline constexpr LanguageText NotNTFS{u"Messages", u"NotNTFS", u"No NTFS volume found!"};
inline constexpr LanguageText ViewingImpossible{u"Messages", u"Message4", u"Viewing impossible!"};
// One key, two English wordings: the Stop question of a scan and that of a restore.
inline constexpr LanguageText CancelScan{u"Messages", u"Message5", u"Cancel operation?"};
inline constexpr LanguageText CancelRestore{u"Messages", u"Message5", u"Are you sure you wish to cancel the operation?"};
inline constexpr LanguageText WriteFailed{u"Messages", u"WriteFailed", u"The other files could not be written:"};
// %1: the device or image, %2: where it is mounted.
inline constexpr LanguageText MountedReadWrite{
    u"Messages", u"MountedReadWrite",
    u"%1 is mounted read-write on %2. Files written there may overwrite the deleted files you want back, and the "
    u"listing can change while it is read. Unmount it first (umount %2) or remount it read-only (mount -o remount,ro %2)."};
inline constexpr LanguageText ScanAnyway{u"Messages", u"ScanAnyway", u"Scan it anyway?"};
// %1: the records loaded, %2: the records of the whole MFT.
inline constexpr LanguageText MFTCut{u"Messages", u"MFTCut",
                                     u"Only the first %1 of the MFT's %2 records fit in memory; the records after them "
                                     u"were not scanned."};
// %1: the records not read, %2: the records loaded, %3: where they lie, as byte ranges of the volume.
inline constexpr LanguageText MFTRecordsUnreadable{
    u"Messages", u"MFTRecordsUnreadable",
    u"%1 of the MFT's %2 records could not be read (bytes %3 of the volume); deleted files among them are not listed."};
inline constexpr LanguageText MFTRecordsPastEnd{
    u"Messages", u"MFTRecordsPastEnd",
    u"%1 of the MFT's %2 records lie past the end of the image (bytes %3 of the volume); deleted files among them are "
    u"not listed."};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &DriveNotFound, &BootSectorUnreadable, &MFTUnreadable, &NotNTFS, &ViewingImpossible, &CancelScan, &CancelRestore,
    &WriteFailed, &MountedReadWrite, &ScanAnyway, &MFTCut, &MFTRecordsUnreadable, &MFTRecordsPastEnd,
};

} // namespace Messages

} // namespace velmora
