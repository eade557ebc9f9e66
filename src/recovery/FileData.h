#pragma once

#include "recovery/RestoreHost.h"
#include "scan/ScanState.h"
#include "volume/ByteBuffer.h"

#include <cstddef>

namespace velmora {

// The most a restore reads or writes in one call: runs of any length, 4 GiB and more
// included, go through one buffer of at most this size. 1 MiB keeps the buffer in the
// processor's cache between the read and the write; 16 MiB pieces measured at about 70 %
// of dd's speed, 1 MiB ones at over 90 % (bench/compare-restore.sh).
inline constexpr std::size_t RestorePieceBytes = std::size_t{1} << 20;

enum class DataWritten {
    Written,     // the data went out (also when a Stop cut the runs short)
    NoData,      // non-resident without a size or without runs: nothing went out
    WriteFailed, // a write failed; errno tells why
};

// Writes the data of the record decoded last into state.CurrentFile to `out`.
//
// Resident data: the ResidentLength bytes of ResidentBuf.
// Non-resident data: run after run, never more than FSize bytes in all, nor more than the
// volume's sectors 0 to TotalSectors hold (none for a negative count). Before each run
// the host pumps events, and a Stop (ScanActive lowered) passes the remaining runs over.
// A run of SectorsPerCluster x BytesPerSector x count bytes (nothing for a count of 0 or
// less) is read and written in pieces of at most RestorePieceBytes, one ReadSectors call
// per piece at the low 32 bits of ClusterToSector(LCN) plus the piece's sector; between
// the pieces of a long run events are pumped and a Stop is honoured too. A piece whose
// read fails is written as zeros of its length, so whatever follows stays in its place.
//
// The run list holds the runs up to the first sparse one only (the decoder stops
// there), so a sparse file comes out with its data up to its first hole.
//
// `buffer` is reused from file to file; it grows to the largest piece needed.
DataWritten WriteFileData(ScanState& state, RestoreHost& host, int out, ByteBuffer& buffer);

} // namespace velmora
