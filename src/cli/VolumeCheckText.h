#pragma once

#include "scan/MFTLocator.h"

#include <string_view>

namespace velmora::cli {

// The English warning for a failed check, as the window shows it by default.
inline std::string_view VolumeCheckText(VolumeCheck check)
{
    switch (check) {
    case VolumeCheck::DriveNotFound: return "Drive not found!";
    case VolumeCheck::BootSectorUnreadable: return "Access to boot sector denied!";
    case VolumeCheck::MFTUnreadable: return "Access to MFT denied!";
    case VolumeCheck::Passed: break;
    }
    return "";
}

} // namespace velmora::cli
