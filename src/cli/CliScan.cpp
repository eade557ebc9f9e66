#include "cli/CliScan.h"

#include "cli/DeepScanCommand.h"
#include "cli/ProgressLine.h"
#include "language/Messages.h"
#include "platform/ExecutableFolder.h"
#include "platform/MemoryStatus.h"
#include "recovery/HeadlessHost.h"
#include "scan/HarvestParse.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/SectorReader.h"

#include <vector>

namespace velmora::cli {

namespace {

// An MFT this small with nothing to list, and FILE records of a larger MFT right after its
// end, is what a quick format leaves over a volume that held files.
constexpr std::int64_t FewRecords = 1024;
constexpr std::size_t LookAfterMFTBytes = 64 * 1024;

// Whether a FILE record numbered past this MFT's end lies in the bytes just after it.
bool OlderRecordsFollow(const ScanState& state)
{
    const Volume& volume = state.ScannedVolume;
    const MFTLayout& mft = state.MFT;
    if (mft.MFTExtents.empty() || mft.MFTExtents.back().IsHole() || volume.Geometry.BytesPerSector <= 0) return false;
    const DataRun& last = mft.MFTExtents.back();
    std::uint64_t endByte = 0;
    if (last.LCN < 0 || last.Count < 0 ||
        __builtin_mul_overflow(static_cast<std::uint64_t>(last.LCN) + static_cast<std::uint64_t>(last.Count),
                               volume.Geometry.ClusterBytes(), &endByte))
        return false;
    const auto sectorBytes = static_cast<std::uint64_t>(volume.Geometry.BytesPerSector);
    std::vector<std::byte> bytes(LookAfterMFTBytes);
    // Only a hint rides on it: bytes that cannot be read stay zeros and hold no record.
    ReadSectors(volume, (endByte + sectorBytes - 1) / sectorBytes, bytes);
    const std::int64_t records = mft.RecordsIn(mft.MFTWholeSize);
    for (std::size_t at = 0; at + RecordSourceSectorBytes <= bytes.size(); at += RecordSourceSectorBytes) {
        const std::span<const std::byte> from = std::span<const std::byte>(bytes).subspan(at);
        if (FileRecordBytesAt(from) == 0) continue;
        if (const auto number = LittleEndianReader(from).U32(RecordField::RecordNumber); number && *number >= records)
            return true;
    }
    return false;
}

bool LooksFreshlyFormatted(const ScanState& state, const ScanResult& result)
{
    return !result.Stopped && result.Counts.DeletedCount == 0 && state.MFT.RecordsIn(state.MFT.MFTWholeSize) < FewRecords &&
           OlderRecordsFollow(state);
}

} // namespace

std::optional<ScanResult> ScanOnVolume(ScanState& state, const CommandVolume& chosen, std::FILE* err)
{
    state.WorkFolder = WorkFolder();
    ScanResult result = CheckVolumeForScan(state, ScanVolume(chosen));
    if (result.Check != VolumeCheck::Passed) {
        std::fprintf(err, "%s\n", CheckFailureText(result.Check, result.Problem, chosen).c_str());
        // The deep scan needs neither a boot sector nor record 0.
        if (result.Check != VolumeCheck::DriveNotFound) std::fprintf(err, "%s\n", DeepScanSuggestion(chosen).c_str());
        return std::nullopt;
    }
    // The checks passed: what they had to read instead of damaged structures, or that
    // the image is shorter than its volume, is said before the scan starts.
    std::fputs(RepairNotesText(state.ScannedVolume).c_str(), err);
    ProgressLine line("Scanning", err);
    // The command line shows no folder pictures, so nothing is probed.
    HeadlessHost host;
    host.CountMemoryWith(AvailablePhysicalMemory);
    host.ShowGaugeWith([&](int percent) { line.Show(percent); });
    result = ScanCheckedVolume(state, host, host, std::move(result));
    line.Hide();
    for (const std::string& note : MFTLoadNotes(state.MFT)) std::fprintf(err, "Warning: %s\n", note.c_str());
    if (LooksFreshlyFormatted(state, result))
        std::fprintf(err,
                     "Note: the MFT holds only %lld records and nothing is listed, but records of a larger MFT lie "
                     "after it: the volume looks formatted since its files were written. %s\n",
                     static_cast<long long>(state.MFT.RecordsIn(state.MFT.MFTWholeSize)), DeepScanSuggestion(chosen).c_str());
    return result;
}

} // namespace velmora::cli
