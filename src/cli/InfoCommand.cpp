#include "cli/InfoCommand.h"

#include "cli/CliFind.h"
#include "cli/VolumeCheckText.h"
#include "scan/MFTLocator.h"

#include <ostream>

namespace velmora::cli {

int RunInfo(const std::string& volumePath, std::ostream& out, std::ostream& err)
{
    Volume volume = CliVolume(volumePath);

    MFTLayout layout;
    DecodedRecord currentFile;
    const VolumeCheck check = LocateMFT(volume, layout, currentFile);

    out << "Drive: " << volume.DriveName << '\n'
        << "Volume: " << volumePath << '\n';
    if (check == VolumeCheck::DriveNotFound) {
        err << VolumeCheckText(check) << '\n';
        return 2;
    }
    const VolumeGeometry& geometry = volume.Geometry;
    out << "BytesPerSector: " << geometry.BytesPerSector << '\n'
        << "SectorsPerCluster: " << geometry.SectorsPerCluster << '\n'
        << "TotalSectors: " << geometry.TotalSectors << '\n'
        << "MFTCluster: " << geometry.MFTCluster << '\n';
    if (check != VolumeCheck::Passed) {
        err << VolumeCheckText(check) << '\n';
        return 2;
    }
    out << "MFTRecordSize: " << layout.MFTRecordSize << '\n'
        << "MFTExtentCount: " << layout.MFTExtentCount() << '\n'
        << "MFTExtents:\n";
    for (std::size_t i = 0; i < currentFile.ClusterList.Count(); ++i)
        out << currentFile.ClusterList.Entry(i) << '\n';
    return 0;
}

} // namespace velmora::cli
