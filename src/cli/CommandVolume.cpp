/*
 * Turns a path and an optional partition number into the volume a command reads. The source is
 * opened first, searched for more volumes only when its table does not give what was asked for,
 * and then one volume is chosen; source and volume travel on together as a CommandVolume. Messages
 * gather in a string along the way, and a failure comes back as an exit code in the variant.
 * ScanVolume derives from that pair the Volume that checks and scans work on.
 */
#include "cli/CommandVolume.h"

#include "cli/ProgressLine.h"
#include "cli/VolumeCheckText.h"
#include "cli/VolumeListText.h"
#include "language/Messages.h"
#include "language/SourceMessages.h"
#include "platform/MountPoint.h"
#include "source/VolumeChoice.h"
#include "text/Utf.h"
#include "volume/BootSector.h"

namespace velmora::cli {

std::optional<Source> OpenSourceArgument(const std::string& path, std::string& messages, VolumeProbing probing)
{
    auto opening = OpenSource(path, probing);
    if (const auto* error = std::get_if<SourceError>(&opening)) {
        // A source that is there but cannot be read fails where its boot sector would be read.
        const VolumeCheck check =
            error->Failure == SourceFailure::NotFound ? VolumeCheck::DriveNotFound : VolumeCheck::BootSectorUnreadable;
        messages += std::string(VolumeCheckText(check)) + "\n" + SourceErrorReason(*error, path) + "\n";
        return std::nullopt;
    }
    Source source = std::get<Source>(std::move(opening));
    // Damage in the table does not fail the opening: it is reported, and the source still comes
    // back with the volumes it has.
    for (const TableProblem& problem : source.Table.Problems) messages += "Partition table: " + TableProblemText(problem) + "\n";
    return source;
}

namespace {

// Empty for a search that ran to its end, which the caller takes as nothing to report. The other
// endings name the byte where the search ended, since volumes beyond it are unknown.
std::string SearchEndText(const VolumeSearchResult& search)
{
    const std::string at = std::to_string(search.StoppedAt);
    switch (search.End) {
    case VolumeSearchEnd::Searched: break;
    case VolumeSearchEnd::Stopped: return "Volume search: stopped at byte " + at + "; only the volumes found before it are listed";
    case VolumeSearchEnd::Capped:
        return "Volume search: stopped at byte " + at + " after " + std::to_string(MaxVolumeFinds) +
               " boot sectors (more than any disk holds: most are copies or fakes); volumes past it are not listed";
    case VolumeSearchEnd::ReadFailed:
        return "Volume search: the source could not be read at byte " + at +
               "; only the volumes found before it are listed";
    case VolumeSearchEnd::DeviceEnded:
        return "Volume search: the source ends at byte " + at + ", before its size; only the volumes found before it are listed";
    }
    return {};
}

// Whether what the command asks for is among the volumes listed so far.
bool IsListed(const Source& source, std::optional<int> partition)
{
    // Without a number one NTFS volume is enough to skip the search, and so are several:
    // ChooseVolume then reports that one must be picked.
    if (!partition) return !NTFSVolumes(source).empty();
    for (const SourceVolume& volume : source.Volumes)
        if (volume.PartitionNumber == *partition) return true;
    return false;
}

} // namespace

void SearchForVolumes(Source& source, std::string& messages, std::FILE* progress, VolumeProbing probing,
                      bool sayNoneFound)
{
    ProgressLine line("Searching for volumes", progress);
    VolumeSearchControl control;
    control.Progress = [&line](std::uint64_t done, std::uint64_t total) {
        // A total of 0 shows as 100 instead of dividing by zero. Working in double keeps the
        // multiplication by 100 from overflowing on large byte counts.
        line.Show(total == 0 ? 100 : static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
    };
    const VolumeSearchResult& search = SearchUnlistedVolumes(source, control, probing);
    line.Hide();
    // An early end takes precedence over "none found", because a search that did not cover
    // everything cannot say that there is no volume.
    if (const std::string end = SearchEndText(search); !end.empty()) messages += end + "\n";
    else if (sayNoneFound && search.Volumes.empty() && source.Table.Scheme == PartitionScheme::None)
        messages += "Volume search: no NTFS volume was found in the " + std::to_string(search.BytesSearched) +
                    " bytes of " + source.Path + " (no boot sector, nor its backup at a volume's end)\n";
}

std::variant<CommandVolume, int> OpenCommandVolume(const std::string& path, std::optional<int> partition,
                                                   std::string& messages, std::FILE* progress)
{
    auto opened = OpenSourceArgument(path, messages);
    if (!opened) return 2;
    Source& source = *opened;
    // The search reads every byte no partition covers: only when the table does not give
    // what was asked for.
    if (!IsListed(source, partition) && !UnlistedStretches(source).empty())
        // Finding none, the check's own warning says that no NTFS volume is there.
        SearchForVolumes(source, messages, progress, VolumeProbing::Signatures, false);
    // Must follow the search, so that the volumes it added to `source` can be chosen too.
    auto choice = ChooseVolume(source, partition);
    if (const auto* failure = std::get_if<ChoiceFailure>(&choice)) {
        // A failure other than SeveralNTFS is worded with `*partition`, so ChooseVolume may return
        // one only when a number was given.
        messages += *failure == ChoiceFailure::SeveralNTFS
                        ? path + " holds several NTFS volumes: pick one with --partition N\n"
                        : path + " has no partition " + std::to_string(*partition) + ": pick one with --partition N\n";
        // The source was opened with probing for signatures only; labels are read just here, where
        // the list is going to be shown.
        for (SourceVolume& volume : source.Volumes) ProbeVolume(volume, VolumeProbing::Labels);
        messages += VolumeListText(source);
        return 64;
    }
    // `source` refers into `opened` and is moved from here, so nothing may use it afterwards; the
    // choice had to be made before.
    return CommandVolume{std::move(source), std::get<SourceVolume>(std::move(choice))};
}

Volume ScanVolume(const CommandVolume& volume)
{
    Volume scanned;
    scanned.DriveName = "C:";
    scanned.Device = volume.Chosen.Device;
    // The size is worked out from both the source and the chosen volume, which is why the whole
    // CommandVolume is needed here and not just `Chosen`.
    scanned.DeviceBytes = HeldBytes(volume.Opened, volume.Chosen);
    return scanned;
}

std::string CheckFailureText(VolumeCheck check, VolumeProblem problem, const CommandVolume& volume)
{
    std::string text = VolumeCheckText(check, problem);
    // A scan's result keeps only the kind of problem: the boot sector is read again for
    // what was wrong with it.
    Volume checked = ScanVolume(volume);
    if (problem == VolumeProblem::BootSectorDamaged) ReadBootSector(checked);
    // Set after the boot sector is read again, so that the problem the caller reported stands
    // whatever that read left in `checked`.
    checked.Problem = problem;
    const std::string reason = CheckFailureReason(volume.Opened, volume.Chosen, checked);
    if (!reason.empty()) text += "\n" + reason;
    return text;
}

std::string RepairNotesText(const Volume& scanned)
{
    std::string text;
    for (const std::string& note : VolumeRepairNotes(scanned)) text += note + "\n";
    return text;
}

std::string MountedWarning(const CommandVolume& volume)
{
    std::optional<std::string> device;
    // A volume found by search has no device node of its own.
    if (volume.Chosen.FoundBySearch) return {};
    // A block device is looked up by its own path when the volume is the whole of it, else by the
    // path of its partition. A raw image is looked up only when the volume fills it; for a
    // partition inside an image `device` stays empty and no warning is given.
    if (volume.Opened.Format == SourceFormat::BlockDevice)
        device = volume.Chosen.PartitionNumber == 0 ? std::optional(volume.Opened.Path)
                                                     : PartitionDevicePath(volume.Opened.Path, volume.Chosen.PartitionNumber);
    else if (volume.Opened.Format == SourceFormat::RawImage && volume.Chosen.PartitionNumber == 0)
        device = volume.Opened.Path;
    if (!device) return {};
    const auto mount = MountOf(*device);
    // A volume that is not mounted, or is mounted read-only, gives no warning.
    if (!mount || !mount->ReadWrite) return {};
    return "Warning: " + Say(EnglishText, Messages::MountedReadWrite, {*device, mount->MountPoint});
}

std::variant<CommandVolume, int> OpenVolumeToRead(const std::string& path, std::optional<int> partition,
                                                  std::FILE* err)
{
    std::string messages;
    // No stream is passed for the progress, so a search draws its line on the default stderr even
    // when `err` is another stream.
    auto opened = OpenCommandVolume(path, partition, messages);
    if (const auto* chosen = std::get_if<CommandVolume>(&opened))
        if (const std::string warning = MountedWarning(*chosen); !warning.empty()) messages += warning + "\n";
    // Printed on failure as well as on success: a source that opened may still have messages about
    // its table, its search or its mount.
    std::fputs(messages.c_str(), err);
    return opened;
}

} // namespace velmora::cli
