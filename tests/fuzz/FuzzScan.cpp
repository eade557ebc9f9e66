// The whole Find over an arbitrary MFT: the load, the deleted-record scan, the folder
// paths, the live-folder probes and the results. Restore and preview decode the listed
// records from the buffer the scan read later: the scan must leave it as it was loaded, so
// each listed record decodes there exactly as it does from a fresh load of the volume.
//
// Input: one layout byte, then the MFT's bytes. The volume is a boot sector and the MFT
// at cluster 4 (SyntheticVolume), with the layout's geometry:
//   bit 0    record 0 is made here, naming one extent that covers the input (record
//            size 1024, or 4096 with bit 1), and the input holds records 1, 2, ...;
//            otherwise the input holds record 0 too, and its run list is what is loaded
//   bits 2-3 512-byte sectors and 4 KiB clusters; 512-byte clusters; 4096-byte sectors
//            and clusters; 64 KiB clusters
//   bit 4    a fault plan follows (FaultPlan): bad sectors, an end before the volume's,
//            a number of reads after which the device answers no more
//
// Whatever fails, a listed record is one that was read: it is in no unreadable stretch
// and decodes as from a load of the sound device.

#include "FuzzSupport.h"
#include "SyntheticVolume.h"
#include "scan/LoadedRecords.h"
#include "scan/MFTLoader.h"
#include "scan/VolumeScan.h"
#include "text/Utf.h"
#include "volume/StreamLayout.h"

#include <algorithm>
#include <optional>

using namespace velmora;

namespace {

struct Geometry {
    std::int32_t bytesPerSector;
    std::int32_t sectorsPerCluster;
};
constexpr Geometry Geometries[] = {{512, 8}, {512, 1}, {4096, 1}, {512, 128}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const std::uint8_t layout = in.Byte();
    const bool madeRecord0 = layout & 1;
    const std::size_t recordSize = (layout & 2) ? 4096 : 1024;
    const Geometry geometry = Geometries[(layout >> 2) & 3];
    const std::optional<fuzz::FaultPlan> faults = (layout & 0x10) ? std::optional<fuzz::FaultPlan>(in) : std::nullopt;
    const bool fault = faults && faults->Any();
    const std::vector<std::byte> mft = in.Rest();

    const std::size_t first = madeRecord0 ? 1 : 0;
    const auto records = static_cast<std::int64_t>(first + (mft.size() + recordSize - 1) / recordSize);
    test::SyntheticVolume volume(std::max<std::int64_t>(records, 1), recordSize, geometry.bytesPerSector,
                                 geometry.sectorsPerCluster);
    // The root folder the volume makes is replaced by whatever the input holds there.
    for (std::size_t at = 0, record = first; at < mft.size(); at += recordSize, ++record) {
        std::vector<std::byte> bytes(mft.begin() + static_cast<std::ptrdiff_t>(at),
                                     mft.begin() + static_cast<std::ptrdiff_t>(std::min(at + recordSize, mft.size())));
        bytes.resize(recordSize);
        volume.RawRecord(static_cast<std::int64_t>(record), bytes);
    }

    ScanState state;
    state.WorkFolder = "/nonexistent/velmora-fuzz"; // no find.ini
    HeadlessHost host = fuzz::QuietHost(&state);
    const std::shared_ptr<const VolumeDevice> sound = volume.Device();
    Volume target;
    target.DriveName = "C:";
    target.Device = faults ? faults->Over(sound, static_cast<std::uint64_t>(geometry.bytesPerSector)) : sound;
    const ScanResult result = CheckAndScanVolume(state, host, host, std::move(target));
    if (result.Check != VolumeCheck::Passed) return 0;

    FUZZ_CHECK(!result.Stopped && !state.ScanActive);
    FUZZ_CHECK(result.Counts.DeletedCount >= 0 && result.Counts.LostFolderCount >= 0);
    const auto loaded = static_cast<std::uint64_t>(state.MFT.MFTLoadSize);
    // Every line names a record of the loaded MFT from 28 up, at a record boundary, with
    // a size other than 0; every section is a folder path ending in a backslash.
    std::size_t lines = 0;
    for (const auto& section : state.Results.SectionNames()) {
        FUZZ_CHECK(!section.empty() && section.back() == u'\\');
        for (const auto& line : state.Results.Lines(section)) {
            ++lines;
            const auto entry = ParseEntryValue(line.Value);
            FUZZ_CHECK(entry.has_value());
            FUZZ_CHECK(entry->RecordOffset > 0 && entry->RecordOffset % state.MFT.MFTRecordSize == 0);
            FUZZ_CHECK(entry->RecordOffset / state.MFT.MFTRecordSize >= 28);
            FUZZ_CHECK(static_cast<std::uint64_t>(entry->RecordOffset) + static_cast<std::uint64_t>(state.MFT.MFTRecordSize) <= loaded);
            FUZZ_CHECK(entry->Size != 0);
            (void)ToUtf8(line.Key);
        }
        // Every folder path reaches the tree and can be asked about.
        host.FolderExists(section);
    }
    FUZZ_CHECK(lines == state.Results.LineCount());
    FUZZ_CHECK(lines <= static_cast<std::size_t>(result.Counts.DeletedCount));

    // What could not be read lies in the loaded MFT, is counted as the count says, and
    // without a fault comes only from extents past the device or the volume.
    const UnreadableRecords& unreadable = state.MFT.Unreadable;
    FUZZ_CHECK(result.Counts.UnreadableCount == unreadable.Count());
    const auto loadedRecords = static_cast<std::int64_t>(loaded / static_cast<std::uint64_t>(state.MFT.MFTRecordSize));
    for (const UnreadableStretch& stretch : unreadable.Stretches()) {
        FUZZ_CHECK(stretch.FirstRecord >= 0 && stretch.FirstRecord < stretch.EndRecord);
        FUZZ_CHECK(stretch.EndRecord <= loadedRecords + 1 && stretch.VolumeBegin < stretch.VolumeEnd);
        FUZZ_CHECK(fault || stretch.Why != UnreadableWhy::ReadFailed);
    }
    for (const auto& section : state.Results.SectionNames())
        for (const auto& line : state.Results.Lines(section))
            FUZZ_CHECK(!unreadable.Contains(ParseEntryValue(line.Value)->RecordOffset / state.MFT.MFTRecordSize));
    // Record 0 from $MFTMirr may name other extents than the sound record 0 does.
    if (state.ScannedVolume.UsedMFTMirror) return 0;

    // Every listed record is the sound volume's record, byte for byte.
    ScanState fresh;
    fresh.ScannedVolume = state.ScannedVolume;
    fresh.ScannedVolume.Device = sound;
    FUZZ_CHECK(LocateMFT(fresh.ScannedVolume, fresh.MFT) == VolumeCheck::Passed);
    fresh.ScanActive = true;
    HeadlessHost freshHost = fuzz::QuietHost(&fresh);
    Progress steps(freshHost, fresh.ScanActive);
    FUZZ_CHECK(PrepareMFTLoad(fresh, freshHost, freshHost, steps));
    FUZZ_CHECK(fresh.MFT.MFTLoadSize >= state.MFT.MFTLoadSize);
    std::vector<std::byte> soundRecord;
    for (const auto& section : state.Results.SectionNames())
        for (const auto& line : state.Results.Lines(section)) {
            const std::int64_t offset = ParseEntryValue(line.Value)->RecordOffset;
            const auto number = static_cast<std::uint64_t>(offset / state.MFT.MFTRecordSize);
            FUZZ_CHECK(ReadLoadedRecord(fresh, number, soundRecord));
            FUZZ_CHECK(state.Fingerprints.Find(offset) == RecordFingerprint(soundRecord));
        }
    return 0;
}
