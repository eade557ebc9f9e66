#pragma once

#include "scan/ScanState.h"
#include "volume/StreamLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// Record `number` raw, as the scan loaded it; empty when it lies past what was loaded.
std::span<const std::byte> LoadedRecord(const MFTLayout& mft, std::uint64_t number);

// The number of the record that starts at byte `recordOffset` of the MFT, as the results
// name a file's record; nothing when no loaded record starts there.
std::optional<std::uint64_t> LoadedRecordNumber(const MFTLayout& mft, std::int64_t recordOffset);

// Whether record `number` could not be read: at the load (MFT.Unreadable), or since, as
// pages of an image it was mapped from went away. Its bytes are zeros then, which is
// no change on the volume.
bool LoadedRecordLost(const MFTLayout& mft, std::uint64_t number);

// Reaches other records in the loaded MFT and whole clusters of the scanned volume, for
// decoding a file's streams. `state` must outlive the source.
RecordSource LoadedRecordSource(const ScanState& state);
// Reaches whole clusters of `volume` but no other record: for a record read on its own,
// before the MFT is loaded. `volume` must outlive the source.
RecordSource VolumeRecordSource(const Volume& volume);

} // namespace velmora
