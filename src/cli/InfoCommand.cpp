/*
 * Prints a volume's geometry and the place of its MFT on `out`, with messages and warnings on
 * `err`. Output comes in two parts around the check's result, so a volume whose boot sector was
 * read but whose MFT check failed still shows its geometry. Only a passed check returns 0.
 */
#include "cli/InfoCommand.h"

#include "cli/CommandVolume.h"
#include "cli/VolumeCheckText.h"
#include "scan/MFTLocator.h"

#include <ostream>

namespace velmora::cli {

int RunInfo(const std::string& sourcePath, std::optional<int> partition, std::ostream& out, std::ostream& err)
{
    std::string messages;
    auto opened = OpenCommandVolume(sourcePath, partition, messages);
    // Written before the result is looked at, as a successful opening can leave messages too.
    err << messages;
    if (const int* exitCode = std::get_if<int>(&opened)) return *exitCode;
    const CommandVolume& chosen = std::get<CommandVolume>(opened);
    Volume volume = ScanVolume(chosen);

    MFTLayout layout;
    const VolumeCheck check = LocateMFT(volume, layout);

    // Without a boot sector there is no geometry to show: only the warning is printed.
    if (check == VolumeCheck::DriveNotFound || check == VolumeCheck::BootSectorUnreadable) {
        err << CheckFailureText(check, volume.Problem, chosen) << '\n';
        return 2;
    }
    const VolumeGeometry& geometry = volume.Geometry;
    out << "Drive: " << volume.DriveName << '\n'
        << "Volume: " << sourcePath << '\n';
    // A volume that is the whole source has number 0 and gets no such line.
    if (chosen.Chosen.PartitionNumber > 0) out << "Partition: " << chosen.Chosen.PartitionNumber << '\n';
    out << "BytesPerSector: " << geometry.BytesPerSector << '\n'
        << "SectorsPerCluster: " << geometry.SectorsPerCluster << '\n'
        << "TotalSectors: " << geometry.TotalSectors << '\n'
        << "MFTCluster: " << geometry.MFTCluster << '\n';
    if (check != VolumeCheck::Passed) {
        err << CheckFailureText(check, volume.Problem, chosen) << '\n';
        return 2;
    }
    err << RepairNotesText(volume);
    out << "MFTRecordSize: " << layout.MFTRecordSize << '\n'
        << "MFTExtentCount: " << layout.MFTExtentCount() << '\n'
        << "MFTExtents:\n";
    // One run per line, start and length in clusters: "786432=64" is 64 clusters from cluster
    // 786432.
    for (const DataRun& extent : layout.MFTExtents) out << extent.LCN << '=' << extent.Count << '\n';
    return 0;
}

} // namespace velmora::cli
