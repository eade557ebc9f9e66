#pragma once

#include "app/PartitionsWatch.h"
#include "app/SourceDrives.h"
#include "language/Messages.h"

#include <QComboBox>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// The drive box: the machine's own NTFS volumes first, then the volumes of the sources the
// user named, each entry with what a scan reads for it and, where it cannot be scanned,
// why as its tooltip. An entry's text starts with its designator ("C:\ (NTFS) ...").
class DriveBox final : public QComboBox {
    Q_OBJECT
public:
    // How the machine's own volumes are listed (FixedDrives unless a test stands in its own).
    using DriveLister = std::function<std::vector<WindowDrive>()>;

    explicit DriveBox(QWidget* parent);

    // Lists the machine's own volumes, and from now on sees disks come and go (by
    // /proc/partitions unless WatchDrives said otherwise).
    void ListMachineDrives();
    // Where the box sees disks come and go, and how it lists the machine's volumes then.
    void WatchDrives(const std::string& partitionsPath, DriveLister fixedDrives);
    // When the partition list changed since the last look, the machine's entries are listed
    // anew; the sources added follow them under new designators, and the chosen entry stays
    // chosen while it is listed (else the first is).
    void FollowDriveChanges();
    // The volumes of the sources not listed yet (each once), after the entries there are;
    // with `chooseFirst` the first of them is chosen.
    void AddSources(const std::vector<std::string>& sourcePaths, const TextLookup& lookup, bool chooseFirst);

    // A copy of the chosen entry, so that a scan keeps it while sources join the box;
    // nothing when the box is empty.
    std::optional<WindowDrive> ChosenDrive() const;

private:
    // The one way entries reach the box: all of drives_ anew, `chosen` chosen.
    void ShowDrives(int chosen);

    std::vector<WindowDrive> drives_;
    std::size_t fixedCount_ = 0; // the machine's own entries come first in drives_
    DriveLister fixedDrives_ = FixedDrives;
    std::unique_ptr<PartitionsWatch> partitionsWatch_;
};

} // namespace velmora
