#pragma once

#include <string>

namespace velmora {

// Notices disks coming and going by the text of the kernel's partition table list
// (/proc/partitions), which changes whenever a disk or partition appears or vanishes.
class PartitionsWatch {
public:
    explicit PartitionsWatch(std::string path = "/proc/partitions");

    // True when the text differs from the last look (the first look is at construction).
    bool Changed();

private:
    std::string path_;
    std::string lastText_;
};

} // namespace velmora
