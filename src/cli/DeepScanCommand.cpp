/*
 * Reads a volume or a whole source for FILE records, groups them into file systems and scans one
 * of those into a result. DeepScanVolume fills a DeepScanOutcome step by step: the read, the
 * report of what it left out, the choice of a file system, and the scan of it. The helpers word
 * these steps for `err`, and AppendDeepScanJson writes the finished outcome as JSON. A read that
 * ends early is not a failure in itself: what was harvested is still listed, and Partial() marks
 * it. File systems count from 1 in text and JSON but from 0 in `Listed`.
 */
#include "cli/DeepScanCommand.h"

#include "cli/InterruptStop.h"
#include "cli/Json.h"
#include "cli/ProgressLine.h"
#include "language/Messages.h"
#include "platform/ExecutableFolder.h"
#include "platform/MemoryStatus.h"
#include "recovery/HeadlessHost.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>

namespace velmora::cli {

namespace {

using Clock = std::chrono::steady_clock;

// "812 KiB", "3.4 GiB": bytes for a person to read at a glance.
std::string BytesText(double bytes)
{
    static constexpr const char* units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
    // Divides until the figure is under 1024 or the units run out. 1536 gives "1.5 KiB", while
    // 1023 stays "1023 bytes", as plain bytes get no decimals.
    std::size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(units)) bytes /= 1024, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, units[unit]);
    return text;
}

// Rounds to whole seconds before choosing the form, so 59.6 gives "1 min 00 s" and not "60 s".
// 2467 gives "41 min 07 s"; from an hour on the seconds are dropped, and 7500 gives "2 h 05 min".
std::string DurationText(double seconds)
{
    // A read that has all but stalled still gets a figure, not an overflow.
    const auto whole = static_cast<std::uint64_t>(std::min(seconds, 1e9) + 0.5);
    char text[48];
    if (whole < 60) std::snprintf(text, sizeof text, "%" PRIu64 " s", whole);
    else if (whole < 3600) std::snprintf(text, sizeof text, "%" PRIu64 " min %02" PRIu64 " s", whole / 60, whole % 60);
    else std::snprintf(text, sizeof text, "%" PRIu64 " h %02" PRIu64 " min", whole / 3600, whole / 60 % 60);
    return text;
}

// "1.2 GiB of 2.0 TiB, 850.0 MiB/s, 41 min 07 s left", redrawn a few times a second.
class ReadProgress {
public:
    explicit ReadProgress(std::FILE* err) : line_("Reading", err), start_(Clock::now()) {}

    void Show(std::uint64_t done, std::uint64_t total)
    {
        const auto now = Clock::now();
        // Calls that come sooner than 250 ms after the last drawn one return before any text is
        // built, so the reader may call as often as it likes.
        if (now - shown_ < std::chrono::milliseconds(250)) return;
        shown_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::string text = BytesText(static_cast<double>(done)) + " of " + BytesText(static_cast<double>(total));
        // In the first half second the average would jump about, and with nothing done the speed
        // would be 0 and the time left a division by it. After that, 10 GiB of 100 GiB in 100 s
        // gives "102.4 MiB/s" and "15 min 00 s left". The remainder is clamped to 0, because an
        // unsigned `total - done` would wrap if `done` ran past the total.
        if (seconds > 0.5 && done > 0) {
            const double speed = static_cast<double>(done) / seconds;
            text += ", " + BytesText(speed) + "/s, " +
                    DurationText(static_cast<double>(total > done ? total - done : 0) / speed) + " left";
        }
        line_.ShowText(text);
    }
    void Hide() { line_.Hide(); }

private:
    ProgressLine line_;
    // The speed is an average since this moment, so the object should be made just before the read
    // begins.
    Clock::time_point start_;
    // Starts at the clock's epoch, normally long enough ago for the first Show to draw at once.
    Clock::time_point shown_{};
};

// What the deep scan reads, for the line that says so.
std::string ReadWhat(const CommandVolume& chosen)
{
    const SourceVolume& volume = chosen.Chosen;
    if (volume.FoundBySearch)
        return "volume " + std::to_string(volume.PartitionNumber) + " (found by search at byte " +
               std::to_string(volume.StartByte) + ") of " + chosen.Opened.Path;
    if (volume.PartitionNumber != 0)
        return "partition " + std::to_string(volume.PartitionNumber) + " of " + chosen.Opened.Path;
    // Number 0 stands for no partition, so the path alone names what is read.
    return chosen.Opened.Path;
}

std::string GeometryText(const FoundFileSystem& found)
{
    switch (found.Source) {
    case GeometrySource::BootSector: return "from its boot sector";
    case GeometrySource::BackupBootSector: return "from its backup boot sector";
    case GeometrySource::Inferred:
        return "inferred: " + std::to_string(found.AgreeingClues) + " of " + std::to_string(found.Clues) + " clues agree";
    case GeometrySource::Unknown: break;
    }
    return "unknown: no data (names and folders only)";
}

std::string_view GeometryWord(GeometrySource source)
{
    switch (source) {
    case GeometrySource::BootSector: return "bootSector";
    case GeometrySource::BackupBootSector: return "backupBootSector";
    case GeometrySource::Inferred: return "inferred";
    case GeometrySource::Unknown: break;
    }
    return "unknown";
}

// Returns 0 for a size that is not known, which FileSystemLine words as "size unknown" and the
// JSON carries as 0. Both factors must be positive before the casts, since a negative one would
// turn into a huge unsigned number. 81919 sectors of 512 bytes give 41942528.
std::uint64_t FoundBytes(const FoundFileSystem& found)
{
    if (found.Source == GeometrySource::Unknown || found.Geometry.TotalSectors <= 0 || found.Geometry.BytesPerSector <= 0)
        return 0;
    return static_cast<std::uint64_t>(found.Geometry.TotalSectors) * static_cast<std::uint64_t>(found.Geometry.BytesPerSector);
}

// Follows the same rule as FoundBytes, with 0 for unknown: 8 sectors of 512 bytes give 4096.
std::uint64_t ClusterBytes(const FoundFileSystem& found)
{
    if (found.Source == GeometrySource::Unknown || found.Geometry.SectorsPerCluster <= 0 || found.Geometry.BytesPerSector <= 0)
        return 0;
    return static_cast<std::uint64_t>(found.Geometry.SectorsPerCluster) * static_cast<std::uint64_t>(found.Geometry.BytesPerSector);
}

// "File system 1: at byte 1048576, 41942528 bytes, clusters of 4096 bytes, geometry from its
// boot sector; 3012 records found, 2998 in use".
std::string FileSystemLine(const FoundFileSystem& found, std::size_t number)
{
    std::string line = "File system " + std::to_string(number) + ": at byte " + std::to_string(found.VolumeStart) + ", ";
    // Tested separately, because a geometry can give the cluster size and still lack a usable
    // sector count.
    const std::uint64_t bytes = FoundBytes(found), cluster = ClusterBytes(found);
    line += bytes ? std::to_string(bytes) + " bytes, " : std::string("size unknown, ");
    line += cluster ? "clusters of " + std::to_string(cluster) + " bytes, " : std::string();
    line += "geometry " + GeometryText(found) + "; " + std::to_string(found.RecordsFound) + " records found, " +
            std::to_string(found.InUseRecords) + " in use";
    return line;
}

std::string UnreadText(UnreadableWhy why)
{
    switch (why) {
    case UnreadableWhy::ReadFailed: return "the device could not read them";
    case UnreadableWhy::PastDeviceEnd: return "the source ends before them";
    case UnreadableWhy::OutsideVolume: return "they lie outside the volume";
    }
    return "the device could not read them";
}

// How the read went, on `err`: what it left out and why.
void TellRead(const DeepScanOutcome& deep, std::FILE* err)
{
    // `End` is the first byte after the range, while the message names the last byte in it: a
    // range from 4096 to 8192 prints as "4096-8191". This needs ranges that are not empty.
    for (const UnreadRange& range : deep.Unread)
        std::fprintf(err, "Unread: bytes %" PRIu64 "-%" PRIu64 ": %s; records there are not listed\n", range.Begin,
                     range.End - 1, UnreadText(range.Why).c_str());
    if (deep.Stopped)
        std::fprintf(err, "Stopped after %" PRIu64 " of %" PRIu64 " bytes: the listing is partial (the records read so far)\n",
                     deep.BytesDone, deep.SearchedBytes);
    if (deep.OutOfMemory)
        std::fprintf(err, "Out of memory after %" PRIu64 " of %" PRIu64 " bytes: the listing is partial (the records read so far)\n",
                     deep.BytesDone, deep.SearchedBytes);
}

} // namespace

// These words are values in the JSON output, so programs that read it depend on their exact
// spelling.
std::string_view UnreadableWord(UnreadableWhy why)
{
    switch (why) {
    case UnreadableWhy::ReadFailed: return "readFailed";
    case UnreadableWhy::PastDeviceEnd: return "pastDeviceEnd";
    case UnreadableWhy::OutsideVolume: return "outsideVolume";
    }
    return "readFailed";
}

std::string DeepScanSuggestion(const CommandVolume& chosen)
{
    std::string text = "Try: velmora-cli scan " + chosen.Opened.Path + " --deep";
    // Number 0 adds no option, since `--partition 0` asks OpenDeepScanVolume for the whole source
    // whatever its table says.
    if (chosen.Chosen.PartitionNumber != 0) text += " --partition " + std::to_string(chosen.Chosen.PartitionNumber);
    return text;
}

std::variant<CommandVolume, int> OpenDeepScanVolume(const std::string& path, std::optional<int> partition,
                                                    std::FILE* err)
{
    // An empty optional compares unequal to 0, so a command without a partition number also goes
    // this way. Only an explicit 0 reaches the code below, which neither searches for volumes nor
    // chooses one.
    if (partition != 0) return OpenVolumeToRead(path, partition, err);
    std::string messages;
    auto source = OpenSourceArgument(path, messages);
    if (!source) {
        std::fputs(messages.c_str(), err);
        return 2;
    }
    SourceVolume whole;
    // Size and device are taken before `source` is moved into `chosen` below. The mount warning
    // comes after that, as it needs the finished pair.
    whole.SizeBytes = source->SizeBytes;
    whole.Device = source->Device;
    CommandVolume chosen{std::move(*source), std::move(whole)};
    if (const std::string warning = MountedWarning(chosen); !warning.empty()) messages += warning + "\n";
    std::fputs(messages.c_str(), err);
    return chosen;
}

std::variant<DeepScanOutcome, int> DeepScanVolume(ScanState& state, const CommandVolume& chosen,
                                                  std::optional<std::size_t> fileSystem, std::FILE* err)
{
    state.WorkFolder = WorkFolder();
    const std::shared_ptr<const VolumeDevice> device = chosen.Chosen.Device;
    DeepScanOutcome deep;
    deep.SearchedBytes = HeldBytes(chosen.Opened, chosen.Chosen);
    std::fprintf(err, "Deep scan: reading the %" PRIu64 " bytes of %s for FILE records\n", deep.SearchedBytes,
                 ReadWhat(chosen).c_str());

    DeepSearch search;
    {
        // Lives only as long as the read: Ctrl-C is asked about here and not during the scan of
        // the chosen file system further down.
        const InterruptStop interrupt;
        ReadProgress progress(err);
        // The callback both draws the progress and decides whether to go on: returning false ends
        // the read, and what was harvested so far is kept.
        search = SearchForFileSystems(device, 0, deep.SearchedBytes, [&](std::uint64_t done, std::uint64_t total) {
            progress.Show(done, total);
            return !interrupt.Asked();
        });
        // The progress line must be gone before TellRead and the lines after it write to the same
        // stream.
        progress.Hide();
    }
    // Taken over before anything can return, because TellRead, the "no FILE record" message and
    // Partial() all depend on these fields, even when no file system was found.
    deep.BytesDone = search.Harvest.BytesDone;
    deep.Unread = std::move(search.Harvest.Unread);
    deep.Stopped = search.Harvest.Stopped;
    deep.OutOfMemory = search.Harvest.OutOfMemory;
    deep.FileSystems = std::move(search.FileSystems);
    TellRead(deep, err);

    for (std::size_t i = 0; i < deep.FileSystems.size(); ++i)
        std::fprintf(err, "%s\n", FileSystemLine(deep.FileSystems[i], i + 1).c_str());
    if (deep.FileSystems.empty()) {
        std::fprintf(err, "The deep scan found no FILE record of NTFS in the %" PRIu64 " bytes read: nothing to list\n",
                     deep.BytesDone);
        // Code 3 says that the read was incomplete, so records may exist that it did not reach; 2
        // says that all the bytes were read and held none.
        return deep.Partial() ? 3 : 2;
    }
    // The number counts from 1, so 0 is refused here; otherwise the subtraction below would wrap
    // to a huge index. With 3 file systems, 1 to 3 pass and become indexes 0 to 2.
    if (fileSystem && (*fileSystem == 0 || *fileSystem > deep.FileSystems.size())) {
        if (deep.FileSystems.size() == 1)
            std::fprintf(err, "There is no file system %zu: the read found only file system 1\n", *fileSystem);
        else
            std::fprintf(err, "There is no file system %zu: pick one of 1-%zu with --filesystem K\n", *fileSystem,
                         deep.FileSystems.size());
        return 64;
    }
    // LikeliestFileSystem is dereferenced without a test, which relies on the return above for an
    // empty list.
    deep.Listed = fileSystem ? *fileSystem - 1 : *LikeliestFileSystem(deep.FileSystems);
    std::fprintf(err, "Listing file system %zu%s\n", deep.Listed + 1,
                 deep.FileSystems.size() > 1 ? " (--filesystem K lists another)" : "");

    // Refers into `deep.FileSystems`, so that vector must not change until the scan is done.
    const FoundFileSystem& found = deep.FileSystems[deep.Listed];
    ProgressLine line("Scanning", err);
    HeadlessHost host;
    host.CountMemoryWith(AvailablePhysicalMemory);
    // The callback holds `line` by reference, so `line` has to be declared before `host` in order
    // to outlive it.
    host.ShowGaugeWith([&](int percent) { line.Show(percent); });
    deep.Result = ScanFoundFileSystem(state, host, host, device, found);
    line.Hide();
    // Read from `state` after the scan that was given it, and after the gauge is hidden, so the
    // warnings start on a clean line.
    for (const std::string& note : MFTLoadNotes(state.MFT)) std::fprintf(err, "Warning: %s\n", note.c_str());
    return deep;
}

// Continues a JSON object that the caller has opened and that already has a member, since the text
// begins with a comma; closing the object is left to the caller too. The outcome must come from a
// deep scan that returned one, so that `Listed` points at a real entry.
void AppendDeepScanJson(std::string& buffer, const DeepScanOutcome& deep)
{
    buffer += ",\"fileSystems\":[";
    for (std::size_t i = 0; i < deep.FileSystems.size(); ++i) {
        const FoundFileSystem& found = deep.FileSystems[i];
        if (i) buffer += ',';
        buffer += "{\"number\":" + std::to_string(i + 1) + ",\"startByte\":" + std::to_string(found.VolumeStart) +
                  ",\"sizeBytes\":" + std::to_string(FoundBytes(found)) +
                  ",\"clusterBytes\":" + std::to_string(ClusterBytes(found)) + ",\"geometry\":\"";
        buffer += GeometryWord(found.Source);
        buffer += "\",\"agreeingClues\":" + std::to_string(found.AgreeingClues) + ",\"clues\":" + std::to_string(found.Clues) +
                  ",\"recordsFound\":" + std::to_string(found.RecordsFound) +
                  ",\"inUseRecords\":" + std::to_string(found.InUseRecords) + "}";
    }
    // Matches the "number" of one entry in the array above: `Listed` 0 is written as 1.
    buffer += "],\"fileSystem\":" + std::to_string(deep.Listed + 1);
    buffer += ",\"searchedBytes\":" + std::to_string(deep.SearchedBytes) + ",\"readBytes\":" + std::to_string(deep.BytesDone);
    buffer += ",\"unreadBytes\":[";
    for (std::size_t i = 0; i < deep.Unread.size(); ++i) {
        if (i) buffer += ',';
        // Both bounds are inclusive here, as in TellRead, so `End` is lowered by one.
        buffer += "{\"firstByte\":" + std::to_string(deep.Unread[i].Begin) +
                  ",\"lastByte\":" + std::to_string(deep.Unread[i].End - 1) + ",\"reason\":\"";
        buffer += UnreadableWord(deep.Unread[i].Why);
        buffer += "\"}";
    }
    buffer += "],\"partial\":";
    buffer += deep.Partial() ? "true" : "false";
}

} // namespace velmora::cli
