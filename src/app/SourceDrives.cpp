#include "app/SourceDrives.h"

#include "platform/DriveEntryText.h"
#include "platform/MountPoint.h"
#include "source/Source.h"
#include "source/SourceMessages.h"
#include "source/VolumeChoice.h"

#include <variant>

namespace velmora {

namespace {

WindowDrive Unreadable(std::size_t index, const std::string& path, const std::string& reason)
{
    WindowDrive drive;
    drive.Entry.Designator = DriveDesignator(index);
    drive.Entry.DevicePath = path;
    drive.SourcePath = path;
    drive.Entry.Text = drive.Entry.Designator + "\\  " + path + "  (" + reason + ")";
    drive.Reason = reason;
    return drive;
}

WindowDrive VolumeDrive(std::size_t index, const Source& source, const SourceVolume& volume, std::string reason)
{
    WindowDrive drive;
    drive.Entry.Designator = DriveDesignator(index);
    // A partition of a block device is its own device node: the mount check and the
    // folder dialog look for that one.
    drive.Entry.DevicePath = source.Path;
    drive.SourcePath = source.Path;
    if (source.Format == SourceFormat::BlockDevice && volume.PartitionNumber > 0)
        drive.Entry.DevicePath = PartitionDevicePath(source.Path, volume.PartitionNumber).value_or(source.Path);
    drive.Entry.Label = volume.Label;
    drive.Entry.SizeBytes = HeldBytes(source, volume);
    const std::string name =
        volume.PartitionNumber > 0 ? source.Path + " #" + std::to_string(volume.PartitionNumber) : source.Path;
    // "Nothing recognised" on a whole source may still be NTFS with a damaged boot sector,
    // which the scan reads from its backup; the entry says so only when something else is there.
    const bool somethingElse = volume.FileSystem != FileSystemKind::None || volume.PartitionNumber > 0 ||
                               source.Table.Scheme != PartitionScheme::None;
    drive.Entry.Text = reason.empty() || !somethingElse
                           ? DriveEntryText(drive.Entry.Designator, name, LabelText(volume), volume.SizeBytes)
                           : drive.Entry.Designator + "\\  " + name + "  (" + reason + ")";
    drive.Device = volume.Device;
    drive.Reason = std::move(reason);
    return drive;
}

} // namespace

std::vector<WindowDrive> FixedDrives()
{
    std::vector<WindowDrive> drives;
    for (DriveEntry& entry : ListDrives({})) {
        WindowDrive drive;
        drive.SourcePath = entry.DevicePath;
        drive.Entry = std::move(entry);
        drives.push_back(std::move(drive));
    }
    return drives;
}

std::vector<WindowDrive> SourceDrives(const std::vector<std::string>& sourcePaths, std::size_t taken,
                                      const TextLookup& lookup)
{
    std::vector<WindowDrive> drives;
    for (const std::string& path : sourcePaths) {
        if (taken + drives.size() >= MaxDesignators) break;
        auto opening = OpenSource(path, VolumeProbing::Labels);
        if (const auto* error = std::get_if<SourceError>(&opening)) {
            drives.push_back(Unreadable(taken + drives.size(), path, SourceErrorReason(*error, path, lookup)));
            continue;
        }
        const Source& source = std::get<Source>(opening);
        const std::vector<const SourceVolume*> ntfs = NTFSVolumes(source);
        for (const SourceVolume* volume : ntfs) {
            if (taken + drives.size() >= MaxDesignators) break;
            drives.push_back(VolumeDrive(taken + drives.size(), source, *volume, {}));
        }
        if (!ntfs.empty()) continue;
        // No NTFS inside: the volume a scan would try, with what it holds instead.
        const auto chosen = ChooseVolume(source, std::nullopt);
        if (const auto* volume = std::get_if<SourceVolume>(&chosen))
            drives.push_back(VolumeDrive(taken + drives.size(), source, *volume, NotNTFSReason(source, *volume, lookup)));
        else
            drives.push_back(Unreadable(taken + drives.size(), path, NotNTFSReason(source, SourceVolume{}, lookup)));
    }
    return drives;
}

std::vector<WindowDrive> WithFixedDrives(std::vector<WindowDrive> fixed, const std::vector<WindowDrive>& drives,
                                         std::size_t fixedCount)
{
    for (std::size_t i = fixedCount; i < drives.size() && fixed.size() < MaxDesignators; ++i) {
        WindowDrive source = drives[i];
        const std::string designator = DriveDesignator(fixed.size());
        // Every entry's text starts with its designator ("E:\  ...").
        source.Entry.Text.replace(0, source.Entry.Designator.size(), designator);
        source.Entry.Designator = designator;
        fixed.push_back(std::move(source));
    }
    return fixed;
}

} // namespace velmora
