#pragma once

#include "language/Texts.h"

// The texts of the deep scan in the window: its command, when it is offered and why, its
// progress, the choice among the file systems found and what the status bar says after it.

namespace velmora::DeepScanTexts {

inline constexpr LanguageText Command{u"DeepScan", u"DeepScan", u"D&eep scan"};
inline constexpr LanguageText CommandTip{
    u"DeepScan", u"DeepScanTip",
    u"Reads every byte of the volume (or of the whole image or disk) for the records of its files (Ctrl+D)"};
// Under the warning of a Find whose checks failed.
inline constexpr LanguageText OfferAfterFailure{
    u"DeepScan", u"OfferAfterFailure",
    u"The records of the files may still lie on the disk: a deep scan reads every byte for them and needs neither "
    u"the boot sector nor the start of the MFT. Run a deep scan now?"};
// After a Find that listed far fewer records than the volume's size suggests; %1: the
// records of the MFT, %2: the volume's size.
inline constexpr LanguageText OfferFreshMFT{
    u"DeepScan", u"OfferFreshMFT",
    u"The MFT holds only %1 records on a volume of %2, as after a format: a deep scan (Ctrl+D) reads the whole "
    u"volume for the records of the files it held before."};
inline constexpr LanguageText OfferFewRecords{
    u"DeepScan", u"OfferFewRecords",
    u"No deleted file and only %1 records on a volume of %2: a deep scan (Ctrl+D) reads the whole volume for older "
    u"records."};
// %1, %2: sizes read and in all; %1: a size read in one second.
inline constexpr LanguageText Progress{u"DeepScan", u"Progress", u"%1 of %2 read"};
inline constexpr LanguageText Speed{u"DeepScan", u"Speed", u"%1/s"};
// In the status bar after the scan; %1: the byte of the source where the file system listed starts.
inline constexpr LanguageText Listed{u"DeepScan", u"Listed", u"Deep scan: the file system found at byte %1 is listed."};
// %1, %2: sizes read and in all.
inline constexpr LanguageText Partial{
    u"DeepScan", u"Partial",
    u"The deep scan was stopped after %1 of %2: the list is partial, it holds what the bytes read gave."};
inline constexpr LanguageText OutOfMemory{
    u"DeepScan", u"OutOfMemory",
    u"The deep scan ran out of memory after %1 of %2: the list is partial, it holds what the bytes read gave."};
inline constexpr LanguageText Unread{u"DeepScan", u"Unread", u"%1 could not be read."};
// %1: the size read.
inline constexpr LanguageText NothingFound{
    u"DeepScan", u"NothingFound", u"The deep scan found no file record in the %1 it read."};
// The choice among several file systems; %1: their number.
inline constexpr LanguageText ChoiceTitle{u"DeepScan", u"ChoiceTitle", u"File systems found"};
inline constexpr LanguageText ChoiceQuestion{
    u"DeepScan", u"ChoiceQuestion", u"The deep scan found %1 file systems. Which one shall be listed?"};
inline constexpr LanguageText StartTitle{u"DeepScan", u"StartTitle", u"Start"};
inline constexpr LanguageText SizeTitle{u"DeepScan", u"SizeTitle", u"Size"};
inline constexpr LanguageText ClusterTitle{u"DeepScan", u"ClusterTitle", u"Cluster size"};
inline constexpr LanguageText GeometryTitle{u"DeepScan", u"GeometryTitle", u"Geometry from"};
inline constexpr LanguageText RecordsTitle{u"DeepScan", u"RecordsTitle", u"Records found"};
inline constexpr LanguageText FromBootSector{u"DeepScan", u"FromBootSector", u"its boot sector"};
inline constexpr LanguageText FromBackupBootSector{u"DeepScan", u"FromBackupBootSector", u"its backup boot sector"};
// %1 of %2 clues agree with the inferred geometry.
inline constexpr LanguageText Inferred{u"DeepScan", u"Inferred", u"inferred: %1 of %2 clues agree"};
inline constexpr LanguageText Unknown{u"DeepScan", u"Unknown", u"unknown: names only, no data"};
inline constexpr LanguageText List{u"DeepScan", u"List", u"&List"};
inline constexpr LanguageText Cancel{u"DeepScan", u"Cancel", u"Cancel"};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &Command, &CommandTip, &OfferAfterFailure, &OfferFreshMFT, &OfferFewRecords, &Progress, &Speed, &Listed, &Partial, &OutOfMemory,
    &Unread, &NothingFound, &ChoiceTitle, &ChoiceQuestion, &StartTitle, &SizeTitle, &ClusterTitle, &GeometryTitle,
    &RecordsTitle, &FromBootSector, &FromBackupBootSector, &Inferred, &Unknown, &List, &Cancel,
};

} // namespace velmora::DeepScanTexts
