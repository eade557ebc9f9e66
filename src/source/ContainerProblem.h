#pragma once

#include <cstdint>
#include <string>

namespace velmora {

// Why a container image (E01, VHD, VHDX, VMDK, QCOW2) could not be opened: its library's
// refusal, or a fault found by the checks that run before the library reads the image.
enum class ContainerFault : std::uint8_t {
    LibraryRefused,        // Name: the library; Detail: its own message, empty when it gave none
    NoLibrary,             // no container library reads the format (Name: the format)
    SegmentsIncomplete,    // libewf finds the E01's segment files incomplete
    SegmentEndsInHeader,   // segment file Name ends at FileBytes, before the end of the section at At
    SegmentEndsInSection,  // segment file Name ends at FileBytes inside its Detail section, which reaches End
    SegmentMissing,        // segment file Name names one after it, and there is none
    DifferencingImage,     // a VHD/VHDX that holds only changes to its parent (Name: the image)
    OverlayImage,          // a QCOW2 that holds only changes to its backing file (Name: the image)
    // QCOW2's header and cluster map, which libqcow takes on trust.
    MapUnopened,           // the image could not be opened again to check its map
    HeaderUnreadable,      // its header could not be read
    UnknownVersion,        // the header's version is Value, not 2 or 3
    ClusterSizeOutOfRange, // the header gives clusters of 2^Value bytes
    L1TableTooLarge,       // the header gives an L1 table of Value entries
    L1TableTooShort,       // the disk is DiskBytes, but the L1 table maps only End bytes
    Unaligned,             // Part at At is not aligned to the ClusterBytes-byte clusters
    ReservedBits,          // Part's entry (Value) sets reserved bits
    PastFileEnd,           // Part at At lies past the end of the file (FileBytes)
    CompressedPastFileEnd, // Part at At runs to End, past the end of the file (FileBytes)
    TableUnreadable,       // Part at At could not be read
    ZeroMarkInVersion2,    // the entry (Value) marks disk bytes DiskByte on (ClusterBytes of them) as zeros
    SharedL2Table,         // the L2 tables of disk bytes DiskByte and End are one table, at At
};

// What a QCOW2 cluster map entry places, for the faults that name it.
enum class MapPart : std::uint8_t {
    Data,           // the data of disk byte DiskByte
    CompressedData, // the compressed data of disk byte DiskByte
    ZeroedCluster,  // the cluster kept for a zeroed one of disk byte DiskByte
    L2Table,        // the L2 table of disk byte DiskByte
    L1Table,        // the L1 table
};

struct ContainerProblem {
    ContainerFault Fault = ContainerFault::LibraryRefused;
    std::string Name{};
    std::string Detail{};
    MapPart Part = MapPart::Data;
    std::uint64_t DiskByte = 0; // a byte of the disk inside the image
    std::uint64_t At = 0;       // a byte of the image file
    std::uint64_t End = 0;
    std::uint64_t FileBytes = 0;
    std::uint64_t DiskBytes = 0;
    std::uint64_t ClusterBytes = 0;
    std::uint64_t Value = 0;

    bool operator==(const ContainerProblem&) const = default;
};

// The library's refusal, with its own message when it gave one.
inline ContainerProblem LibraryRefusal(std::string library, std::string message)
{
    return {.Fault = ContainerFault::LibraryRefused, .Name = std::move(library), .Detail = std::move(message)};
}

} // namespace velmora
