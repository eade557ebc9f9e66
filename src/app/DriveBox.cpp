/*
 * Keeps the combo box in step with drives_, so that entry i of the box stands for drives_[i]. The
 * first fixedCount_ elements are the machine's own volumes, and the added sources follow. Listing,
 * following changes and adding sources each alter drives_ and then have ShowDrives rebuild the
 * box, while ChosenDrive reads the list back by the current index.
 */
#include "app/DriveBox.h"

#include <QSignalBlocker>
#include <QString>

#include <algorithm>

namespace velmora {

DriveBox::DriveBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName("driveBox");
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void DriveBox::ListMachineDrives()
{
    // A watch set earlier by WatchDrives is kept. The list itself is replaced whole, so sources
    // are to be added after this call.
    if (!partitionsWatch_) partitionsWatch_ = std::make_unique<PartitionsWatch>();
    drives_ = fixedDrives_();
    fixedCount_ = drives_.size();
    ShowDrives(drives_.empty() ? -1 : 0);
}

void DriveBox::WatchDrives(const std::string& partitionsPath, DriveLister fixedDrives)
{
    partitionsWatch_ = std::make_unique<PartitionsWatch>(partitionsPath);
    fixedDrives_ = std::move(fixedDrives);
}

void DriveBox::FollowDriveChanges()
{
    if (!partitionsWatch_ || !partitionsWatch_->Changed()) return;
    std::vector<WindowDrive> fixed = fixedDrives_();
    const std::size_t newFixedCount = fixed.size();
    const int chosen = currentIndex();
    std::optional<std::size_t> choice;
    if (chosen >= 0 && static_cast<std::size_t>(chosen) >= fixedCount_) {
        // A source keeps its place among the sources: with 2 machine volumes, entry 3 is the
        // second source, and once there are 3 volumes it becomes 3 + (3 - 2) = 4.
        choice = newFixedCount + (static_cast<std::size_t>(chosen) - fixedCount_);
    } else if (chosen >= 0) {
        // A machine volume is found again by device path, as its position may shift. This must
        // happen before drives_ is replaced below, because device refers into it.
        const std::string& device = drives_[static_cast<std::size_t>(chosen)].Entry.DevicePath;
        const auto same = std::find_if(fixed.begin(), fixed.end(),
                                       [&](const WindowDrive& drive) { return drive.Entry.DevicePath == device; });
        if (same != fixed.end()) choice = static_cast<std::size_t>(same - fixed.begin());
    }
    drives_ = WithFixedDrives(std::move(fixed), drives_, fixedCount_);
    fixedCount_ = newFixedCount;
    // A chosen disk that went away leaves the first entry chosen.
    ShowDrives(choice && *choice < drives_.size() ? static_cast<int>(*choice) : (drives_.empty() ? -1 : 0));
}

void DriveBox::AddSources(const std::vector<std::string>& sourcePaths, const TextLookup& lookup, bool chooseFirst)
{
    std::vector<std::string> added;
    for (const std::string& source : sourcePaths) {
        // A source counts as listed under either of its paths; the search in added catches repeats
        // within sourcePaths itself.
        const bool listed = std::any_of(drives_.begin(), drives_.end(), [&](const WindowDrive& drive) {
            return drive.Entry.DevicePath == source || drive.SourcePath == source;
        });
        if (!listed && std::find(added.begin(), added.end(), source) == added.end()) added.push_back(source);
    }
    const std::size_t first = drives_.size();
    for (WindowDrive& drive : SourceDrives(added, first, lookup)) drives_.push_back(std::move(drive));
    if (drives_.size() == first) return;
    ShowDrives(chooseFirst ? static_cast<int>(first) : currentIndex());
}

std::optional<WindowDrive> DriveBox::ChosenDrive() const
{
    const int chosen = currentIndex();
    if (chosen < 0) return std::nullopt;
    return drives_[static_cast<std::size_t>(chosen)];
}

void DriveBox::ShowDrives(int chosen)
{
    // Clearing and refilling would otherwise report index changes for a half-built box. Listeners
    // therefore hear nothing of a new choice made here.
    const QSignalBlocker quiet(this);
    clear();
    for (const WindowDrive& drive : drives_) {
        addItem(QString::fromStdString(drive.Entry.Text));
        if (!drive.Reason.empty()) setItemData(count() - 1, QString::fromStdString(drive.Reason), Qt::ToolTipRole);
    }
    setCurrentIndex(chosen);
}

} // namespace velmora
