#pragma once

#include "language/Texts.h"

// Why a container image could not be opened (source/ContainerProblem.h), in the brackets of
// SourceTexts::ContainerDamaged.
namespace velmora::ContainerTexts {

// %1: the library, when it gave no message of its own.
inline constexpr LanguageText LibraryGaveNoReason{u"Sources", u"LibraryGaveNoReason", u"%1 could not read the image"};
// %1: the format.
inline constexpr LanguageText NoLibrary{u"Sources", u"NoLibrary", u"no container library reads %1"};
inline constexpr LanguageText SegmentsIncomplete{
    u"Sources", u"SegmentsIncomplete",
    u"libewf finds its segment files incomplete: the image was cut short, or a segment file is missing"};
// %1: the segment file, %2: its size, %3: where the section begins.
inline constexpr LanguageText SegmentEndsInHeader{
    u"Sources", u"SegmentEndsInHeader",
    u"segment file %1 ends at byte %2, before the end of the section that begins at byte %3: the image was cut short"};
// %1: the segment file, %2: its size, %3: the section's type, %4: where the section ends.
inline constexpr LanguageText SegmentEndsInSection{
    u"Sources", u"SegmentEndsInSection",
    u"segment file %1 ends at byte %2, inside its \"%3\" section, which reaches byte %4: the image was cut short"};
// %1: the segment file.
inline constexpr LanguageText SegmentMissing{
    u"Sources", u"SegmentMissing", u"segment file %1 names one after it, and there is none: a segment file is missing"};
// %1: the image.
inline constexpr LanguageText DifferencingImage{
    u"Sources", u"DifferencingImage",
    u"a differencing image holds only changes to its parent: convert the chain to a raw image first "
    u"(qemu-img convert -O raw %1 disk.img)"};
inline constexpr LanguageText OverlayImage{
    u"Sources", u"OverlayImage",
    u"an overlay image holds only changes to its backing file: convert the chain to a raw image first "
    u"(qemu-img convert -O raw %1 disk.img)"};

inline constexpr LanguageText MapUnopened{u"Sources", u"MapUnopened",
                                          u"the image could not be opened again to check its cluster map"};
inline constexpr LanguageText HeaderUnreadable{u"Sources", u"HeaderUnreadable", u"the image's header could not be read"};
// %1: the version the header gives.
inline constexpr LanguageText UnknownVersion{u"Sources", u"UnknownVersion",
                                             u"the header says QCOW version %1; only versions 2 and 3 are read"};
// %1: the power of two.
inline constexpr LanguageText ClusterSizeOutOfRange{u"Sources", u"ClusterSizeOutOfRange",
                                                    u"the header gives clusters of 2^%1 bytes; QCOW2 allows 512 bytes to 2 MiB"};
// %1: the entries.
inline constexpr LanguageText L1TableTooLarge{u"Sources", u"L1TableTooLarge",
                                              u"the header gives an L1 table of %1 entries; QCOW2 allows 32 MiB of them"};
// %1: the disk's size, %2: the bytes the table maps.
inline constexpr LanguageText L1TableTooShort{u"Sources", u"L1TableTooShort",
                                              u"the disk is %1 bytes, but its L1 table maps only %2"};

// What a cluster map entry places, as %1 of the texts after them. %1: the disk byte it maps.
inline constexpr LanguageText MappedData{u"Sources", u"MappedData", u"the data of disk byte %1"};
inline constexpr LanguageText MappedCompressedData{u"Sources", u"MappedCompressedData",
                                                   u"the compressed data of disk byte %1"};
inline constexpr LanguageText MappedZeroedCluster{u"Sources", u"MappedZeroedCluster", u"the zeroed cluster of disk byte %1"};
inline constexpr LanguageText MappedL2Table{u"Sources", u"MappedL2Table", u"the L2 table of disk byte %1"};
inline constexpr LanguageText L1Table{u"Sources", u"L1Table", u"the L1 table"};
// %1: what, %2, %3: where in the file (decimal, hexadecimal), %4: the cluster size.
inline constexpr LanguageText Unaligned{u"Sources", u"Unaligned",
                                        u"%1 at byte %2 (%3) is not aligned to the %4-byte clusters"};
// %1: what, %2: the entry (hexadecimal).
inline constexpr LanguageText ReservedBits{u"Sources", u"ReservedBits", u"%1 sets reserved bits of its entry (%2)"};
// %1: what, %2: where in the file, %3: the file's size.
inline constexpr LanguageText PastFileEnd{
    u"Sources", u"PastFileEnd", u"%1 at byte %2 lies past the end of the file (%3 bytes): the image is cut short"};
// %1: what, %2: where it starts, %3: where it ends, %4: the file's size.
inline constexpr LanguageText CompressedPastFileEnd{
    u"Sources", u"CompressedPastFileEnd",
    u"%1 at byte %2 runs to byte %3, past the end of the file (%4 bytes): the image is cut short"};
// %1: what, %2: where in the file.
inline constexpr LanguageText TableUnreadable{u"Sources", u"TableUnreadable", u"%1 at byte %2 could not be read"};
// %1, %2: the first and last disk byte, %3: the entry (hexadecimal).
inline constexpr LanguageText ZeroMarkInVersion2{
    u"Sources", u"ZeroMarkInVersion2",
    u"its cluster map marks disk bytes %1 to %2 as zeros (%3), a mark only version 3 images have: the map is damaged"};
// %1, %2: the disk bytes the two tables map, %3: where the one table lies.
inline constexpr LanguageText SharedL2Table{
    u"Sources", u"SharedL2Table", u"the L2 tables of disk bytes %1 and %2 are one table, at byte %3: the map is damaged"};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &LibraryGaveNoReason, &NoLibrary, &SegmentsIncomplete, &SegmentEndsInHeader, &SegmentEndsInSection,
    &SegmentMissing, &DifferencingImage, &OverlayImage, &MapUnopened, &HeaderUnreadable, &UnknownVersion,
    &ClusterSizeOutOfRange, &L1TableTooLarge, &L1TableTooShort, &MappedData, &MappedCompressedData,
    &MappedZeroedCluster, &MappedL2Table, &L1Table, &Unaligned, &ReservedBits, &PastFileEnd, &CompressedPastFileEnd,
    &TableUnreadable, &ZeroMarkInVersion2, &SharedL2Table,
};

} // namespace velmora::ContainerTexts
