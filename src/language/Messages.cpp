#include "language/Messages.h"

namespace velmora {

const LanguageText* VolumeCheckWarning(VolumeCheck check)
{
    switch (check) {
    case VolumeCheck::DriveNotFound: return &Messages::DriveNotFound;
    case VolumeCheck::BootSectorUnreadable: return &Messages::BootSectorUnreadable;
    case VolumeCheck::MFTUnreadable: return &Messages::MFTUnreadable;
    case VolumeCheck::Passed: break;
    }
    return nullptr;
}

} // namespace velmora
