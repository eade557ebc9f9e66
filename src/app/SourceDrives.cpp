#include "app/SourceDrives.h"

#include "language/SourceMessages.h"
#include "language/SourceTexts.h"
#include "platform/DriveEntryText.h"
#include "platform/MountPoint.h"
#include "source/Source.h"
#include "source/VolumeChoice.h"

#include <variant>

namespace velmora {

namespace {

using DriveReason = std::function<std::string(const TextLookup&)>;

// Why a source or volume holds no NTFS, from what was found in it; the source's devices
// are not kept open for the words.
DriveReason NotNTFSWords(Source source, SourceVolume volume)
{
    source.Device.reset();
    for (SourceVolume& each : source.Volumes) each.Device.reset();
    volume.Device.reset();
    return [source = std::move(source), volume = std::move(volume)](const TextLookup& lookup) {
        return NotNTFSReason(source, volume, lookup);
    };
}

WindowDrive Unreadable(std::size_t index, const std::string& path, DriveReason reason, const TextLookup& lookup)
{
    WindowDrive drive;
    drive.Entry.Designator = DriveDesignator(index);
    drive.Entry.DevicePath = path;
    drive.SourcePath = path;
    drive.Entry.Text = drive.Entry.Designator + "\\  " + path + "  (" + reason(lookup) + ")";
    drive.Reason = std::move(reason);
    return drive;
}

WindowDrive VolumeDrive(std::size_t index, const Source& source, const SourceVolume& volume, DriveReason reason,
                        const TextLookup& lookup)
{
    WindowDrive drive;
    drive.Entry.Designator = DriveDesignator(index);
    // A partition of a block device is its own device node: the mount check and the
    // folder dialog look for that one.
    drive.Entry.DevicePath = source.Path;
    drive.SourcePath = source.Path;
    if (source.Format == SourceFormat::BlockDevice && volume.PartitionNumber > 0 && !volume.FoundBySearch)
        drive.Entry.DevicePath = PartitionDevicePath(source.Path, volume.PartitionNumber).value_or(source.Path);
    drive.Entry.Label = volume.Label;
    drive.Entry.SizeBytes = HeldBytes(source, volume);
    std::string name = volume.PartitionNumber > 0 ? source.Path + " #" + std::to_string(volume.PartitionNumber) : source.Path;
    if (volume.FoundBySearch) name += ", " + Say(lookup, SourceTexts::FoundBySearch);
    // "Nothing recognised" on a whole source may still be NTFS with a damaged boot sector,
    // which the scan reads from its backup; the entry says so only when something else is there.
    const bool somethingElse = volume.FileSystem != FileSystemKind::None || volume.PartitionNumber > 0 ||
                               source.Table.Scheme != PartitionScheme::None;
    drive.Entry.Text = !reason || !somethingElse
                           ? DriveEntryText(drive.Entry.Designator, name, LabelText(volume, lookup), volume.SizeBytes)
                           : drive.Entry.Designator + "\\  " + name + "  (" + reason(lookup) + ")";
    drive.Device = volume.Device;
    drive.WholeSource = source.Device;
    drive.WholeSourceBytes = source.SizeBytes;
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
            const DriveReason reason = [error = *error, path](const TextLookup& words) {
                return SourceErrorReason(error, path, words);
            };
            drives.push_back(Unreadable(taken + drives.size(), path, reason, lookup));
            continue;
        }
        Source& source = std::get<Source>(opening);
        // A search reads every byte no partition covers: an image the user named is
        // searched, a disk only when its table is missing altogether.
        const bool searchable = source.Format != SourceFormat::BlockDevice || source.Table.Scheme == PartitionScheme::None;
        if (searchable && !UnlistedStretches(source).empty()) SearchUnlistedVolumes(source);
        const std::vector<const SourceVolume*> ntfs = NTFSVolumes(source);
        for (const SourceVolume* volume : ntfs) {
            if (taken + drives.size() >= MaxDesignators) break;
            drives.push_back(VolumeDrive(taken + drives.size(), source, *volume, {}, lookup));
        }
        if (!ntfs.empty()) continue;
        // No NTFS inside: the volume a scan would try, with what it holds instead.
        const auto chosen = ChooseVolume(source, std::nullopt);
        if (const auto* volume = std::get_if<SourceVolume>(&chosen))
            drives.push_back(VolumeDrive(taken + drives.size(), source, *volume, NotNTFSWords(source, *volume), lookup));
        else
            drives.push_back(Unreadable(taken + drives.size(), path, NotNTFSWords(source, SourceVolume{}), lookup));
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
