#include "source/VolumeChoice.h"

namespace velmora {

std::vector<const SourceVolume*> NTFSVolumes(const Source& source)
{
    std::vector<const SourceVolume*> found;
    for (const SourceVolume& volume : source.Volumes)
        if (volume.FileSystem == FileSystemKind::NTFS) found.push_back(&volume);
    return found;
}

std::variant<SourceVolume, ChoiceFailure> ChooseVolume(const Source& source, std::optional<int> partition)
{
    if (partition) {
        for (const SourceVolume& volume : source.Volumes)
            if (volume.PartitionNumber == *partition) return volume;
        // Without a table the whole source is partition 0.
        return ChoiceFailure::NoSuchPartition;
    }
    const auto ntfs = NTFSVolumes(source);
    if (ntfs.size() > 1) return ChoiceFailure::SeveralNTFS;
    if (ntfs.size() == 1) return *ntfs.front();
    if (source.Table.Scheme == PartitionScheme::None && !source.Volumes.empty()) return source.Volumes.front();
    // A table without NTFS: the whole source is checked, and its check names the table.
    SourceVolume whole;
    whole.SizeBytes = source.SizeBytes;
    whole.Device = source.Device;
    return whole;
}

} // namespace velmora
