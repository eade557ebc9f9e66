/*
 * Puts an MFT saved as a file through the scan that a volume's own MFT gets. The file is checked
 * and its record size probed, then a Volume is set up, from the source's boot sector when there is
 * a source, and an MFTLayout is laid over the file. Both go to ScanPlacedMFT together with the
 * caller's ScanState. Refusals, warnings and the progress line go to err, and a result comes back
 * only once the scan has run.
 */
#include "cli/MFTFileScan.h"

#include "cli/ProgressLine.h"
#include "language/Messages.h"
#include "platform/ExecutableFolder.h"
#include "platform/FileVolumeDevice.h"
#include "platform/MemoryStatus.h"
#include "recovery/HeadlessHost.h"
#include "scan/LoadedRecords.h"
#include "scan/RecordSizeProbe.h"
#include "volume/BootSector.h"
#include "volume/StreamLayout.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace velmora::cli {

namespace {

// The bytes record 0 says its MFT holds, when it is a file record that says so.
std::optional<std::uint64_t> RecordZeroMFTBytes(const MFTLayout& mft, const Volume& volume)
{
    // Record 0 is empty when its read failed. Its MFT length is then unknown, and the file is not
    // called cut.
    if (mft.RecordZero.empty()) return std::nullopt;
    const LayoutResult decoded = DecodeStreamLayout(mft.RecordZero, 0, u"", VolumeRecordSource(volume));
    if (decoded.Problem != LayoutProblem::None || decoded.Layout.Resident || decoded.Layout.Size <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(decoded.Layout.Size);
}

} // namespace

std::optional<MFTFileScan> ScanMFTFile(ScanState& state, const std::string& mftPath, const CommandVolume* source,
                                       std::FILE* err)
{
    struct stat info {};
    if (::stat(mftPath.c_str(), &info) != 0) {
        std::fprintf(err, "Cannot read the MFT file %s: %s\n", mftPath.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    // stat follows links, so a link to a regular file passes. The size taken from st_size further
    // down relies on this check.
    if (!S_ISREG(info.st_mode)) {
        std::fprintf(err, "Cannot read the MFT file %s: it is no regular file\n", mftPath.c_str());
        return std::nullopt;
    }
    auto records = std::make_shared<FileVolumeDevice>(mftPath);
    const auto recordSize = MFTRecordSizeOf(*records);
    if (!recordSize) {
        std::fprintf(err,
                     "%s holds no MFT: none of its first %llu sectors of 512 bytes starts a file record (\"FILE\" "
                     "with a usable update sequence)\n",
                     mftPath.c_str(), static_cast<unsigned long long>(RecordSizeProbeStrides));
        return std::nullopt;
    }

    Volume volume;
    volume.DriveName = "C:";
    if (source) {
        volume = ScanVolume(*source);
        if (!ReadBootSector(volume)) {
            std::fprintf(err, "%s\n", CheckFailureText(VolumeCheck::BootSectorUnreadable, volume.Problem, *source).c_str());
            return std::nullopt;
        }
        std::fputs(RepairNotesText(volume).c_str(), err);
    }

    MFTLayout mft;
    mft.MFTRecordSize = *recordSize;
    const auto size = static_cast<std::uint64_t>(*recordSize);
    // With records of 1024 bytes and a file of 2500, the load size below becomes (2500 + 1023) /
    // 1024 * 1024 = 3072, three records with the last one partly there.
    const auto fileBytes = static_cast<std::uint64_t>(info.st_size);
    // A last record the file holds only in part is read to the file's end, and named
    // as lying past it.
    mft.MFTLoadSize = static_cast<std::int64_t>((fileBytes + size - 1) / size * size);
    mft.RecordZero.assign(size, std::byte{0});
    if (!records->ReadAt(0, mft.RecordZero)) mft.RecordZero.clear();
    mft.RecordSource = std::move(records);

    MFTFileScan scan;
    // This must come before volume and mft are moved into the scan. If record 0 describes 10240
    // bytes and the file has 2500, the warning says 2 of 10 records: whole records in the file,
    // rounded-up records in the description.
    if (const auto described = RecordZeroMFTBytes(mft, volume); described && *described > fileBytes) {
        scan.FileCut = true;
        std::fprintf(err,
                     "Warning: the MFT file ends after %llu of the %llu records its record 0 describes: the records "
                     "after them are not in it.\n",
                     static_cast<unsigned long long>(fileBytes / size),
                     static_cast<unsigned long long>((*described + size - 1) / size));
    }
    if (!source)
        std::fputs("Note: no volume was named: the files are listed without their data (give the volume after the "
                   "MFT file to read it).\n",
                   err);

    state.WorkFolder = WorkFolder();
    ProgressLine line("Scanning", err);
    HeadlessHost host;
    host.CountMemoryWith(AvailablePhysicalMemory);
    host.ShowGaugeWith([&](int percent) { line.Show(percent); });
    scan.Result = ScanPlacedMFT(state, host, host, std::move(volume), std::move(mft));
    line.Hide();
    for (const std::string& note : MFTLoadNotes(state.MFT)) std::fprintf(err, "Warning: %s\n", note.c_str());
    return scan;
}

} // namespace velmora::cli
