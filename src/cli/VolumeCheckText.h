#pragma once

#include "language/Messages.h"

#include <string>

namespace velmora::cli {

// The English warning for a failed check, as the window shows it by default.
inline std::string VolumeCheckText(VolumeCheck check, VolumeProblem problem = VolumeProblem::None)
{
    const LanguageText* warning = VolumeCheckWarning(check, problem);
    return warning ? Say(EnglishText, *warning) : std::string();
}

} // namespace velmora::cli
