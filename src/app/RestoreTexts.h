/*
 * Holds the restore step's texts as compile-time constants, each made of a section, a key and the
 * English words. Code passes them to Text together with the language file. The summary looks up
 * outcomes and zero reasons in the same section under keys of its own, such as "Partial" or
 * "NoData", so a new key here must differ from those too.
 */
#pragma once

#include "language/Messages.h"

// The texts of the restore step: its options, the refusal of a destination, the progress
// line and the result box. "%1", "%2", ... stand for the numbers and names filled in.

namespace velmora::RestoreTexts {
// In the captions of check boxes, buttons and menu commands, "&" marks the letter that serves as
// keyboard shortcut.
inline constexpr LanguageText FlatLayout{u"Restore", u"FlatLayout", u"Put all files &directly into the folder"};
inline constexpr LanguageText Streams{u"Restore", u"Streams", u"Also restore &named streams"};
inline constexpr LanguageText FolderWithSubfolders{u"Restore", u"FolderWithSubfolders", u"Restore folder with &subfolders"};
inline constexpr LanguageText DestinationRefused{
    u"Restore", u"DestinationRefused",
    u"Please choose a folder on another drive: restoring onto the scanned volume could overwrite the very files "
    u"being recovered."};
// Filled in this order: files done, files in total, size written, total size.
inline constexpr LanguageText Progress{u"Restore", u"Progress", u"%1 of %2 files, %3 of %4"};
inline constexpr LanguageText SecondsLeft{u"Restore", u"SecondsLeft", u"about %1 s left"};
// Used above 90 seconds and rounded up, so 91 seconds reads as 2 min.
inline constexpr LanguageText MinutesLeft{u"Restore", u"MinutesLeft", u"about %1 min left"};
inline constexpr LanguageText Caption{u"Restore", u"ResultCaption", u"Restore finished"};
inline constexpr LanguageText CountExact{u"Restore", u"CountExact", u"Restored exactly: %1"};
inline constexpr LanguageText CountPartial{u"Restore", u"CountPartial", u"Restored in part: %1"};
inline constexpr LanguageText CountNotRestored{u"Restore", u"CountNotRestored", u"Not restored: %1"};
inline constexpr LanguageText Destination{u"Restore", u"Destination", u"Restored into %1"};
inline constexpr LanguageText OpenFolder{u"Restore", u"OpenFolder", u"&Open folder"};
inline constexpr LanguageText DetailsHeading{u"Restore", u"DetailsHeading", u"Files not restored exactly:"};
// Both byte numbers are inclusive.
inline constexpr LanguageText Zeros{u"Restore", u"Zeros", u"bytes %1-%2 are zeros: %3"};
// Only the first "%1" is a placeholder; the "%" after it is the percent sign shown to the user.
inline constexpr LanguageText Overwritten{u"Restore", u"Overwritten",
                                          u"restored, but %1% was overwritten before the scan"};
inline constexpr LanguageText ContentMismatch{u"Restore", u"ContentMismatch",
                                              u"restored, but its first bytes are not of the type its name says"};
inline constexpr LanguageText Damaged{u"Restore", u"Damaged", u"restored, but its clusters could not all be judged"};
// "%1" is the number of files, "%2" the reason they could not be judged.
inline constexpr LanguageText Unjudged{
    u"Restore", u"Unjudged",
    u"%1 restored files could not be judged (%2): they hold what their clusters held at the scan, but those "
    u"clusters may belong to other files now."};
inline constexpr LanguageText StoppedFiles{u"Restore", u"StoppedFiles",
                                           u"%1 files were not restored: the restore was stopped"};
inline constexpr LanguageText NotReachedFiles{u"Restore", u"NotReachedFiles", u"%1 files were not reached"};
} // namespace velmora::RestoreTexts
