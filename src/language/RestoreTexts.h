/*
 * Holds the wordings of the restore step as compile-time constants, each a section, a key and the
 * English default. The section and key find a translation in the language file, and the English is
 * used when the file lacks them. RestoreMessages.cpp picks among many of these by enum and fills
 * the placeholders by position, so the numbering here and the argument lists there must change
 * together. Renaming a key cuts off existing translations without an error: the text simply turns
 * English. A new text must also be entered in All at the end.
 */
#pragma once

#include "language/Texts.h"

// The texts of the restore step: its options, the refusal of a destination, the progress
// line, the result box, and the outcome of each file with why. "%1", "%2", ... stand for
// the numbers and names filled in.

namespace velmora::RestoreTexts {
// The "&" marks the access key, here d. The two other options use n and s, so the three don't
// compete for one letter; a translation has to place its own marks.
inline constexpr LanguageText FlatLayout{u"Restore", u"FlatLayout", u"Put all files &directly into the folder"};
inline constexpr LanguageText Streams{u"Restore", u"Streams", u"Also restore &named streams"};
inline constexpr LanguageText FolderWithSubfolders{u"Restore", u"FolderWithSubfolders", u"Restore folder with &subfolders"};
inline constexpr LanguageText DestinationRefused{
    u"Restore", u"DestinationRefused",
    u"Please choose a folder on another drive: restoring onto the scanned volume could overwrite the very files "
    u"being recovered."};
// Both pairs are done and total, first in files, then in amount of data. A translation may reorder
// them, as the numbers and not the positions say which value goes where.
inline constexpr LanguageText Progress{u"Restore", u"Progress", u"%1 of %2 files, %3 of %4"};
// The unit is part of the text, so the caller chooses between this and MinutesLeft and passes a
// number that is already in that unit.
inline constexpr LanguageText SecondsLeft{u"Restore", u"SecondsLeft", u"about %1 s left"};
inline constexpr LanguageText MinutesLeft{u"Restore", u"MinutesLeft", u"about %1 min left"};
// The key is ResultCaption, unlike the name of the constant; a language file must use the key.
inline constexpr LanguageText Caption{u"Restore", u"ResultCaption", u"Restore finished"};
inline constexpr LanguageText CountExact{u"Restore", u"CountExact", u"Restored exactly: %1"};
inline constexpr LanguageText CountPartial{u"Restore", u"CountPartial", u"Restored in part: %1"};
inline constexpr LanguageText CountNotRestored{u"Restore", u"CountNotRestored", u"Not restored: %1"};
inline constexpr LanguageText Destination{u"Restore", u"Destination", u"Restored into %1"};
inline constexpr LanguageText OpenFolder{u"Restore", u"OpenFolder", u"&Open folder"};
inline constexpr LanguageText DetailsHeading{u"Restore", u"DetailsHeading", u"Files not restored exactly:"};
// %3 takes a phrase such as those of ZeroReasonText, which is why they start in lower case and
// have no full stop: "bytes 4096-8191 are zeros: unreadable sectors".
inline constexpr LanguageText Zeros{u"Restore", u"Zeros", u"bytes %1-%2 are zeros: %3"};
// Only "%1" is a placeholder; the percent sign after it is printed. A value of 38 gives "38% was
// overwritten".
inline constexpr LanguageText Overwritten{u"Restore", u"Overwritten",
                                          u"restored, but %1% was overwritten before the scan"};
inline constexpr LanguageText ContentMismatch{u"Restore", u"ContentMismatch",
                                              u"restored, but its first bytes are not of the type its name says"};
inline constexpr LanguageText Damaged{u"Restore", u"Damaged", u"restored, but its clusters could not all be judged"};
// %1 is the number of files, %2 the reason from VerdictReasonText, set in brackets and so worded
// as a phrase.
inline constexpr LanguageText Unjudged{
    u"Restore", u"Unjudged",
    u"%1 restored files could not be judged (%2): they hold what their clusters held at the scan, but those "
    u"clusters may belong to other files now."};
// Counts files for the whole restore, while Stopped below is the outcome of a single file.
// NotReachedFiles and NotReached are paired in the same way.
inline constexpr LanguageText StoppedFiles{u"Restore", u"StoppedFiles",
                                           u"%1 files were not restored: the restore was stopped"};
inline constexpr LanguageText NotReachedFiles{u"Restore", u"NotReachedFiles", u"%1 files were not reached"};

// Why a destination is refused, under DestinationRefused. %1: the folder, %2: the mount point.
inline constexpr LanguageText DestinationMissing{u"Restore", u"DestinationMissing", u"the folder %1 does not exist"};
// Gets the folder only. A translation that wants to name the mount point can do so in
// DestinationBelowMount, where %2 is filled.
inline constexpr LanguageText DestinationOnVolume{u"Restore", u"DestinationOnVolume",
                                                  u"the folder %1 lies on the volume being recovered"};
inline constexpr LanguageText DestinationBelowMount{u"Restore", u"DestinationBelowMount",
                                                    u"the folder %1 lies on the volume being recovered (mounted at %2)"};

// What became of one file.
inline constexpr LanguageText Exact{u"Restore", u"Exact", u"exact"};
// The outcome alone; which bytes are missing, and why, is told by Zeros.
inline constexpr LanguageText Partial{u"Restore", u"Partial", u"partial"};
inline constexpr LanguageText ChangedSinceScan{u"Restore", u"ChangedSinceScan", u"changed since the scan; scan again"};
// A file whose attributes don't fit in one MFT record continues in extension records. Once one of
// those is reused, that part of the file's description is gone.
inline constexpr LanguageText ExtensionReused{u"Restore", u"ExtensionReused",
                                              u"part of its record now belongs to another file"};
inline constexpr LanguageText Encrypted{u"Restore", u"Encrypted",
                                        u"encrypted (EFS); only Windows with the owner's key can read it"};
inline constexpr LanguageText NoEntry{u"Restore", u"NoEntry", u"the scan left no record of it"};
inline constexpr LanguageText NoName{u"Restore", u"NoName", u"no file could be created for it"};
inline constexpr LanguageText Unreadable{u"Restore", u"Unreadable",
                                         u"its record is damaged or lies outside the loaded Master File Table"};
inline constexpr LanguageText NoData{u"Restore", u"NoData", u"its record holds no data to restore"};
inline constexpr LanguageText Stopped{u"Restore", u"Stopped", u"stopped"};
// The short outcome of one file. Messages::WriteFailed has the same key in another section, so the
// two are translated separately; WritingFailed below adds the path and the system's reason.
inline constexpr LanguageText WriteFailed{u"Restore", u"WriteFailed", u"writing it failed"};
inline constexpr LanguageText NotReached{u"Restore", u"NotReached", u"not reached"};
inline constexpr LanguageText NoVolume{u"Restore", u"NoVolume", u"no volume to read its data from"};

// Why a stretch of a restored file is zeros, in Zeros and in the preview.
inline constexpr LanguageText UnreadableSectors{u"Restore", u"UnreadableSectors", u"unreadable sectors"};
// Here the volume may well include the bytes, but the source stops short of them, as with a
// truncated image. PastVolume is the other case: the clusters themselves lie outside the volume.
inline constexpr LanguageText PastDeviceEnd{u"Restore", u"PastDeviceEnd", u"the image or disk ends before these bytes"};
inline constexpr LanguageText BadCompressionUnit{u"Restore", u"BadCompressionUnit",
                                                 u"a compression unit that does not decompress"};
inline constexpr LanguageText PastVolume{u"Restore", u"PastVolume", u"clusters past the end of the volume"};
inline constexpr LanguageText MissingRuns{u"Restore", u"MissingRuns", u"the record no longer says where these bytes lie"};
inline constexpr LanguageText LargerThanVolume{u"Restore", u"LargerThanVolume", u"larger than the volume; not written"};

// What ended a restore early, after Messages::WriteFailed. %1: the folder, file or output,
// %2: the system's reason.
inline constexpr LanguageText FolderNotOpened{u"Restore", u"FolderNotOpened", u"Cannot open the folder %1: %2"};
// The path comes first and the system's reason second, as RestoreProblemText passes them: "Cannot
// create a.txt: No space left on device".
inline constexpr LanguageText CannotCreate{u"Restore", u"CannotCreate", u"Cannot create %1: %2"};
inline constexpr LanguageText WritingFailed{u"Restore", u"WritingFailed", u"Writing %1 failed: %2"};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &FlatLayout, &Streams, &FolderWithSubfolders, &DestinationRefused, &Progress, &SecondsLeft, &MinutesLeft,
    &Caption, &CountExact, &CountPartial, &CountNotRestored, &Destination, &OpenFolder, &DetailsHeading, &Zeros,
    &Overwritten, &ContentMismatch, &Damaged, &Unjudged, &StoppedFiles, &NotReachedFiles, &DestinationMissing,
    &DestinationOnVolume, &DestinationBelowMount, &Exact, &Partial, &ChangedSinceScan, &ExtensionReused, &Encrypted,
    &NoEntry, &NoName, &Unreadable, &NoData, &Stopped, &WriteFailed, &NotReached, &UnreadableSectors, &PastDeviceEnd,
    &BadCompressionUnit, &PastVolume, &MissingRuns, &LargerThanVolume, &FolderNotOpened, &CannotCreate,
    &WritingFailed, &NoVolume,
};

} // namespace velmora::RestoreTexts
