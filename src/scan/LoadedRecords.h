#pragma once

#include "scan/ScanState.h"
#include "volume/ReadOutcome.h"
#include "volume/StreamLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// The scan does not keep the MFT: a record it read is read again from the volume, where
// the MFT's extents put it, whenever it is needed after the scan.

// Why a record of the scanned MFT could not be had.
enum class RecordReadProblem {
    None,
    NotLoaded,  // past what the scan read, or no MFT was scanned
    Unreadable, // the scan could not read it, or the volume fails to give it now
};

struct RecordRead {
    RecordReadProblem Problem = RecordReadProblem::None;
    SectorRead Read; // the failed read, when the volume failed to give it now
    explicit operator bool() const { return Problem == RecordReadProblem::None; }
};

// Reads record `number` raw, as it stands on the volume now, into `bytes` (resized to the
// record size; zeros where nothing was read).
RecordRead ReadLoadedRecord(const ScanState& state, std::uint64_t number, std::vector<std::byte>& bytes);

// Whether record `number` lies inside what the scan read.
bool IsLoadedRecord(const MFTLayout& mft, std::uint64_t number);

// The number of the record that starts at byte `recordOffset` of the MFT, as the results
// name a file's record; nothing when no record the scan read starts there.
std::optional<std::uint64_t> LoadedRecordNumber(const MFTLayout& mft, std::int64_t recordOffset);

// Reads `bytes.size()` bytes of the MFT from byte `mftOffset` on, through its extents.
SectorRead ReadMFTBytes(const Volume& volume, const MFTLayout& mft, std::uint64_t mftOffset, std::span<std::byte> bytes);

// Reaches other records of the scanned MFT (read from the volume, each once per source)
// and whole clusters of the scanned volume, for decoding a file's streams. `state` must
// outlive the source.
RecordSource LoadedRecordSource(const ScanState& state);
// Reaches whole clusters of `volume` but no other record: for a record read on its own,
// before the MFT is located. `volume` must outlive the source.
RecordSource VolumeRecordSource(const Volume& volume);

} // namespace velmora
