#include "cli/CommandVolume.h"

#include "cli/VolumeCheckText.h"
#include "cli/VolumeListText.h"
#include "language/Messages.h"
#include "platform/MountPoint.h"
#include "source/SourceMessages.h"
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
    for (const std::string& problem : source.Table.Problems) messages += "Partition table: " + problem + "\n";
    return source;
}

std::variant<CommandVolume, int> OpenCommandVolume(const std::string& path, std::optional<int> partition,
                                                   std::string& messages)
{
    auto opened = OpenSourceArgument(path, messages);
    if (!opened) return 2;
    Source& source = *opened;
    auto choice = ChooseVolume(source, partition);
    if (const auto* failure = std::get_if<ChoiceFailure>(&choice)) {
        messages += *failure == ChoiceFailure::SeveralNTFS
                        ? path + " holds several NTFS volumes: pick one with --partition N\n"
                        : path + " has no partition " + std::to_string(*partition) + ": pick one with --partition N\n";
        for (SourceVolume& volume : source.Volumes) ProbeVolume(volume, VolumeProbing::Labels);
        messages += VolumeListText(source);
        return 64;
    }
    return CommandVolume{std::move(source), std::get<SourceVolume>(std::move(choice))};
}

Volume ScanVolume(const CommandVolume& volume)
{
    Volume scanned;
    scanned.DriveName = "C:";
    scanned.Device = volume.Chosen.Device;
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
    if (volume.Opened.Format == SourceFormat::BlockDevice)
        device = volume.Chosen.PartitionNumber == 0 ? std::optional(volume.Opened.Path)
                                                     : PartitionDevicePath(volume.Opened.Path, volume.Chosen.PartitionNumber);
    else if (volume.Opened.Format == SourceFormat::RawImage && volume.Chosen.PartitionNumber == 0)
        device = volume.Opened.Path;
    if (!device) return {};
    const auto mount = MountOf(*device);
    if (!mount || !mount->ReadWrite) return {};
    return "Warning: " + ToUtf8(FillIn(Messages::MountedReadWrite.English, {FromUtf8(*device), FromUtf8(mount->MountPoint)}));
}

std::variant<CommandVolume, int> OpenVolumeToRead(const std::string& path, std::optional<int> partition,
                                                  std::FILE* err)
{
    std::string messages;
    auto opened = OpenCommandVolume(path, partition, messages);
    if (const auto* chosen = std::get_if<CommandVolume>(&opened))
        if (const std::string warning = MountedWarning(*chosen); !warning.empty()) messages += warning + "\n";
    std::fputs(messages.c_str(), err);
    return opened;
}

} // namespace velmora::cli
