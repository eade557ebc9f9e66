#pragma once

#include "scan/MFTLayout.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace velmora {

// Answers whether a folder path such as C:\a\b\ still exists on a volume that is not
// mounted, from the in-use folder records of the loaded MFT: each component is looked
// up by its parent's record and its name, without regard to case. The index is built
// on the first question, in one pass over the MFT.
class LiveFolders {
public:
    explicit LiveFolders(MFTLayout& mft) : mft_(mft) {}

    bool Exists(const std::u16string& folderPath);

private:
    void Build();

    MFTLayout& mft_;
    bool built_ = false;
    // (parent record, upper-cased name) -> folder record
    std::unordered_map<std::u16string, std::uint64_t> folders_;
};

} // namespace velmora
