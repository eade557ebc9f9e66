/*
 * Turns a failed container image check into one sentence in the language of the given lookup.
 * ContainerProblemText picks a text by the problem's fault and fills its numbered places with the
 * fields that fault uses. Where a map entry is at fault, PartWords first builds a phrase for what
 * the entry places, and that phrase becomes the sentence's %1. The argument order in each call has
 * to match the %1 to %4 of the text in ContainerTexts.h.
 */
#include "language/ContainerMessages.h"

#include "language/ContainerTexts.h"

#include <charconv>
#include <iterator>

namespace velmora {

namespace {

// "0x30008": an offset or a map entry as QCOW2's documents write it.
std::string HexNumber(std::uint64_t value)
{
    // Sixteen hexadecimal digits hold the largest 64-bit value, so to_chars cannot run out of
    // room. It writes no prefix and no terminating zero: 196616 gives "30008", and the "0x" is
    // added below.
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value, 16).ptr;
    return "0x" + std::string(digits, end);
}

// What a QCOW2 map entry places: "the data of disk byte 4096".
std::string PartWords(const ContainerProblem& problem, const TextLookup& lookup)
{
    switch (problem.Part) {
    case MapPart::Data: return Say(lookup, ContainerTexts::MappedData, {problem.DiskByte});
    case MapPart::CompressedData: return Say(lookup, ContainerTexts::MappedCompressedData, {problem.DiskByte});
    case MapPart::ZeroedCluster: return Say(lookup, ContainerTexts::MappedZeroedCluster, {problem.DiskByte});
    case MapPart::L2Table: return Say(lookup, ContainerTexts::MappedL2Table, {problem.DiskByte});
    // The L1 table is one for the whole disk, so its phrase takes no disk byte.
    case MapPart::L1Table: break;
    }
    return Say(lookup, ContainerTexts::L1Table);
}

} // namespace

std::string ContainerProblemText(const ContainerProblem& p, const TextLookup& lookup)
{
    using enum ContainerFault;
    switch (p.Fault) {
    // A message from the library is passed on as it came, untranslated; only an empty one is
    // replaced by a text naming the library.
    case LibraryRefused: return p.Detail.empty() ? Say(lookup, ContainerTexts::LibraryGaveNoReason, {p.Name}) : p.Detail;
    case NoLibrary: return Say(lookup, ContainerTexts::NoLibrary, {p.Name});
    case SegmentsIncomplete: return Say(lookup, ContainerTexts::SegmentsIncomplete);
    case SegmentEndsInHeader: return Say(lookup, ContainerTexts::SegmentEndsInHeader, {p.Name, p.FileBytes, p.At});
    case SegmentEndsInSection:
        return Say(lookup, ContainerTexts::SegmentEndsInSection, {p.Name, p.FileBytes, p.Detail, p.End});
    case SegmentMissing: return Say(lookup, ContainerTexts::SegmentMissing, {p.Name});
    case DifferencingImage: return Say(lookup, ContainerTexts::DifferencingImage, {p.Name});
    case OverlayImage: return Say(lookup, ContainerTexts::OverlayImage, {p.Name});
    case MapUnopened: return Say(lookup, ContainerTexts::MapUnopened);
    case HeaderUnreadable: return Say(lookup, ContainerTexts::HeaderUnreadable);
    case UnknownVersion: return Say(lookup, ContainerTexts::UnknownVersion, {p.Value});
    case ClusterSizeOutOfRange: return Say(lookup, ContainerTexts::ClusterSizeOutOfRange, {p.Value});
    case L1TableTooLarge: return Say(lookup, ContainerTexts::L1TableTooLarge, {p.Value});
    // End depends on the fault: here it is the number of bytes the table maps, for SharedL2Table
    // the second table's disk byte, elsewhere a position in a file.
    case L1TableTooShort: return Say(lookup, ContainerTexts::L1TableTooShort, {p.DiskBytes, p.End});
    case Unaligned:
        return Say(lookup, ContainerTexts::Unaligned, {PartWords(p, lookup), p.At, HexNumber(p.At), p.ClusterBytes});
    case ReservedBits: return Say(lookup, ContainerTexts::ReservedBits, {PartWords(p, lookup), HexNumber(p.Value)});
    case PastFileEnd: return Say(lookup, ContainerTexts::PastFileEnd, {PartWords(p, lookup), p.At, p.FileBytes});
    case CompressedPastFileEnd:
        return Say(lookup, ContainerTexts::CompressedPastFileEnd, {PartWords(p, lookup), p.At, p.End, p.FileBytes});
    case TableUnreadable: return Say(lookup, ContainerTexts::TableUnreadable, {PartWords(p, lookup), p.At});
    // The last byte is inclusive: disk byte 65536 with clusters of 65536 bytes gives "65536 to
    // 131071".
    case ZeroMarkInVersion2:
        return Say(lookup, ContainerTexts::ZeroMarkInVersion2,
                   {p.DiskByte, p.DiskByte + p.ClusterBytes - 1, HexNumber(p.Value)});
    case SharedL2Table: return Say(lookup, ContainerTexts::SharedL2Table, {p.DiskByte, p.End, p.At});
    }
    // Reached only by a fault without a case above; the caller then gets an empty string.
    return {};
}

} // namespace velmora
