#pragma once

// Damage for tests on a scanned volume: the extension records of one file that hold its
// data runs, blanked as though they had been wiped since.

#include "PatchedDevice.h"
#include "scan/LoadedRecords.h"
#include "scan/ScanState.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora::test {

// The volume byte where byte `mftOffset` of the scanned MFT lies.
inline std::uint64_t VolumeByteOfMFT(const ScanState& state, std::uint64_t mftOffset)
{
    const auto pieces = MFTPiecesOf(state.MFT.MFTExtents, state.ScannedVolume.Geometry.ClusterBytes(), mftOffset, 1);
    return pieces.empty() ? UINT64_MAX : pieces.front().VolumeByte;
}

// Zeroes, on the volume the state reads from now, the signature of every extension record
// of `base` that holds a $DATA attribute; returns how many it zeroed.
inline int BlankDataExtensions(ScanState& state, std::uint64_t base)
{
    auto patched = std::make_shared<PatchedDevice>(state.ScannedVolume.Device);
    const auto size = static_cast<std::uint64_t>(state.MFT.MFTRecordSize);
    int blanked = 0;
    std::vector<std::byte> record;
    for (std::uint64_t number = 0; size > 0 && (number + 1) * size <= state.MFT.LoadedBytes(); ++number) {
        if (!ReadLoadedRecord(state, number, record)) continue;
        const LittleEndianReader reader(record);
        if (!HasRecordSignature(record) || (reader.U64(RecordField::BaseReference).value_or(0) & ReferenceRecordMask) != base ||
            !ApplyUpdateSequence(record))
            continue;
        bool data = false;
        WalkAttributes(record, [&](const AttributeHeader& attribute) {
            data = data || attribute.Type == AttributeType::Data;
            return true;
        });
        if (!data) continue;
        patched->Patch(VolumeByteOfMFT(state, number * size), std::vector<std::byte>(4));
        ++blanked;
    }
    state.ScannedVolume.Device = patched;
    return blanked;
}

} // namespace velmora::test
