#pragma once

#include "scan/MFTLocator.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// A text of the language file: where it stands and what it says in English, the default
// when the file lacks it.
struct LanguageText {
    std::u16string_view Section;
    std::u16string_view Key;
    std::u16string_view English;
};

// A text in the chosen language: the window's reads the language file, EnglishText gives
// the built-in English the command-line tool prints.
using TextLookup = std::function<std::u16string(const LanguageText&)>;
std::u16string EnglishText(const LanguageText& text);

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
} // namespace Messages

// What the scan could not cover of the MFT, one line each, in UTF-8: that it was cut to
// fit memory, and the records that could not be read, with where they lie.
std::vector<std::string> MFTLoadNotes(const MFTLayout& mft, const TextLookup& lookup = EnglishText);

// The warning of a failed check before a scan; nullptr for Passed.
const LanguageText* VolumeCheckWarning(VolumeCheck check);
// The same, told by what the checks found: a source read whole that holds no NTFS was
// not refused, so it is not "Access to boot sector denied!".
const LanguageText* VolumeCheckWarning(VolumeCheck check, VolumeProblem problem);

// `text` with %1, %2, ... replaced by `arguments` in order, every time each stands; a
// number without its argument stays as it is.
std::u16string FillIn(std::u16string_view text, std::initializer_list<std::u16string_view> arguments);

} // namespace velmora
