#pragma once

#include "language/Texts.h"

// A file's verdict: the word the file list and the command-line tool show, the details of
// the list's tooltip, and why a verdict is what it is (scan/VerdictReason.h).
namespace velmora::VerdictTexts {

inline constexpr LanguageText Intact{u"Velmora", u"VerdictIntact", u"intact"};
inline constexpr LanguageText PartlyOverwritten{u"Velmora", u"VerdictPartly", u"partly overwritten"};
inline constexpr LanguageText Overwritten{u"Velmora", u"VerdictOverwritten", u"overwritten"};
inline constexpr LanguageText ContentMismatch{u"Velmora", u"VerdictMismatch", u"content does not match"};
inline constexpr LanguageText Damaged{u"Velmora", u"VerdictDamaged", u"damaged"};
inline constexpr LanguageText Unreadable{u"Velmora", u"VerdictUnreadable", u"unreadable"};
inline constexpr LanguageText Unknown{u"Velmora", u"VerdictUnknown", u"unknown"};
// %1: bytes overwritten, %2: bytes the file keeps in clusters.
inline constexpr LanguageText OverwrittenBytes{u"Velmora", u"OverwrittenBytes", u"%1 of its %2 bytes were overwritten."};
// %1, %2: the first and last cluster, %3: the record number of the file in use.
inline constexpr LanguageText HeldBy{u"Velmora", u"HeldBy", u"Clusters %1 to %2 belong to record %3 now"};
// The same, when a deleted file took them after this one and was deleted in turn.
inline constexpr LanguageText HeldByDeleted{u"Velmora", u"HeldByDeleted",
                                            u"Clusters %1 to %2 were taken by record %3, deleted since"};

inline constexpr LanguageText RecordNotLoaded{u"Verdicts", u"RecordNotLoaded", u"the file's record is not in the loaded MFT"};
inline constexpr LanguageText RecordChanged{u"Verdicts", u"RecordChanged", u"the file's record changed since the scan"};
inline constexpr LanguageText NoData{u"Verdicts", u"NoData", u"the file has no data"};
inline constexpr LanguageText ExtensionReused{u"Verdicts", u"ExtensionReused",
                                              u"an extension record of the file belongs to another file now"};
inline constexpr LanguageText RecordDamaged{u"Verdicts", u"RecordDamaged", u"the file's record is damaged"};
inline constexpr LanguageText RunListShort{u"Verdicts", u"RunListShort", u"the run list ends before the end of the data"};
inline constexpr LanguageText ClustersPastVolume{u"Verdicts", u"ClustersPastVolume", u"clusters past the volume's end"};
// %1: the bytes past the end, %2: the bytes the file keeps in clusters.
inline constexpr LanguageText BytesPastEnd{u"Verdicts", u"BytesPastEnd",
                                           u"%1 of its %2 bytes lie past the end of the image or disk"};
inline constexpr LanguageText NoBitmap{u"Verdicts", u"NoBitmap", u"the volume's $Bitmap could not be read"};
inline constexpr LanguageText BitmapDamaged{u"Verdicts", u"BitmapDamaged", u"record 6 ($Bitmap) is damaged"};
inline constexpr LanguageText BitmapNoData{u"Verdicts", u"BitmapNoData", u"record 6 ($Bitmap) has no data"};
// %1: the clusters $Bitmap covers, %2: the volume's clusters.
inline constexpr LanguageText BitmapShort{u"Verdicts", u"BitmapShort", u"$Bitmap covers %1 of the volume's %2 clusters"};
// %1: the byte of the volume.
inline constexpr LanguageText BitmapUnreadable{u"Verdicts", u"BitmapUnreadable",
                                               u"$Bitmap could not be read at byte %1 of the volume"};
inline constexpr LanguageText FirstClusterPastEnd{u"Verdicts", u"FirstClusterPastEnd",
                                                  u"the file's first cluster lies past the end of the image or disk"};
// %1: where the image or disk ends, as a byte of the volume.
inline constexpr LanguageText FirstClusterPastEndAt{
    u"Verdicts", u"FirstClusterPastEndAt", u"the file's first cluster lies past the end of the image or disk (at byte %1)"};
inline constexpr LanguageText FirstClusterUnreadable{u"Verdicts", u"FirstClusterUnreadable",
                                                     u"the file's first cluster could not be read"};
// %1: the first byte of the volume that could not be read.
inline constexpr LanguageText FirstClusterUnreadableAt{u"Verdicts", u"FirstClusterUnreadableAt",
                                                       u"the file's first cluster could not be read (at byte %1)"};
// %1: what libmagic takes them for, as a MIME type ("application/pdf").
inline constexpr LanguageText FirstBytesOfType{u"Verdicts", u"FirstBytesOfType", u"its first bytes are %1"};
inline constexpr LanguageText NoRecord{u"Verdicts", u"NoRecord", u"the results line holds no record"};
inline constexpr LanguageText NoVolume{u"Verdicts", u"NoVolume", u"no volume to read from: only its MFT was scanned"};
inline constexpr LanguageText GeometryUnknown{u"Verdicts", u"GeometryUnknown",
                                              u"no volume to read from: where its clusters lie is not known"};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &Intact, &PartlyOverwritten, &Overwritten, &ContentMismatch, &Damaged, &Unreadable, &Unknown, &OverwrittenBytes,
    &HeldBy, &HeldByDeleted, &RecordNotLoaded, &RecordChanged, &NoData, &ExtensionReused, &RecordDamaged,
    &RunListShort, &ClustersPastVolume, &BytesPastEnd, &NoBitmap, &BitmapDamaged, &BitmapNoData, &BitmapShort,
    &BitmapUnreadable, &FirstClusterPastEnd, &FirstClusterPastEndAt, &FirstClusterUnreadable,
    &FirstClusterUnreadableAt, &FirstBytesOfType, &NoRecord, &NoVolume, &GeometryUnknown,
};

} // namespace velmora::VerdictTexts
