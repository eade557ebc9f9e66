// velmora_preview_all IMAGE: scans IMAGE as the window does (folder probes through the
// loaded MFT) and reads the start of every listed file as the window's preview does.
// Prints one line per file,
//     record <TAB> text|none <TAB> FNV-1a of the bytes read (hex)
// "none" when the file cannot be read; bytes that could not be read count as zeros.
// Exit codes: 0 scanned, 2 the volume could not be read.

#include "platform/FileVolumeDevice.h"
#include "platform/MemoryStatus.h"
#include "recovery/FileListRows.h"
#include "recovery/FileStart.h"
#include "recovery/HeadlessHost.h"
#include "scan/ResultEntry.h"
#include "scan/VolumeScan.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace velmora;

// As much as the window's preview reads of a file.
constexpr std::int64_t PreviewBytes = 64 * 1024;

std::uint64_t Fnv1a(const std::vector<std::byte>& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::byte byte : bytes) hash = (hash ^ std::to_integer<std::uint64_t>(byte)) * 0x100000001b3ull;
    return hash;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: velmora_preview_all IMAGE\n");
        return 64;
    }
    ScanState state;
    state.WorkFolder = "/nonexistent/velmora-preview-all";
    HeadlessHost host;
    host.ProbeFoldersIn(state);
    host.CountMemoryWith(AvailablePhysicalMemory);
    Volume volume;
    volume.DriveName = "C:";
    volume.Device = std::make_shared<FileVolumeDevice>(argv[1]);
    // As the command-line tool does: the backup boot sector lies in the image's last sector.
    std::error_code noSize;
    volume.DeviceBytes = std::filesystem::file_size(argv[1], noSize);
    if (noSize) volume.DeviceBytes = 0;
    if (CheckAndScanVolume(state, host, host, std::move(volume)).Check != VolumeCheck::Passed) return 2;

    const std::int64_t recordSize = std::max(state.MFT.MFTRecordSize, 1);
    for (const auto& section : state.Results.SectionNames()) {
        for (const FileRow& row : FileListRows(state.Results, section)) {
            const FileStart start = ReadFileStart(state, section, row.Name, row.RecordOffset, PreviewBytes);
            const bool read = start.Problem == ItemOutcome::Exact;
            std::printf("%lld\t%s\t%016llx\n", static_cast<long long>(row.RecordOffset ? row.RecordOffset / recordSize : -1),
                        read ? "text" : "none", static_cast<unsigned long long>(read ? Fnv1a(start.Bytes) : 0));
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
