#pragma once

#include "scan/RecordRead.h"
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

// Reads record `number` raw, as it stands on the volume now, into `bytes` (resized to the
// record size; zeros where nothing was read).
RecordRead ReadLoadedRecord(const ScanState& state, std::uint64_t number, std::vector<std::byte>& bytes);

// The same for what the file list shows of other records (an owner's name, a record's
// times), which a verdict asks of the same few records again and again: each is read once
// per scan, into state.SeenRecords. Never for a listed file's own record, which is read
// afresh to be checked against its fingerprint. Safe from any thread.
RecordRead ReadSeenRecord(const ScanState& state, std::uint64_t number, std::vector<std::byte>& bytes);

// Whether record `number` lies inside what the scan read.
bool IsLoadedRecord(const MFTLayout& mft, std::uint64_t number);

// The number of the record that starts at byte `recordOffset` of the MFT, as the results
// name a file's record; nothing when no record the scan read starts there.
std::optional<std::uint64_t> LoadedRecordNumber(const MFTLayout& mft, std::int64_t recordOffset);

// Reads `bytes.size()` bytes of the MFT from byte `mftOffset` on, through its extents, or
// from mft.RecordSource when it is set (`At` is then a byte of that device).
SectorRead ReadMFTBytes(const Volume& volume, const MFTLayout& mft, std::uint64_t mftOffset, std::span<std::byte> bytes);

// Reaches other records of the scanned MFT (read from the volume, each once per source)
// and whole clusters of the scanned volume, for decoding a file's streams. `state` must
// outlive the source.
RecordSource LoadedRecordSource(const ScanState& state);
// Reaches whole clusters of `volume` but no other record: for a record read on its own,
// before the MFT is located. `volume` must outlive the source.
RecordSource VolumeRecordSource(const Volume& volume);

} // namespace velmora
