/*
 * Opens a source, searches it for further volumes when it has unlisted stretches, and prints them
 * all as text or JSON.
 */
#include "cli/VolumesCommand.h"

#include "cli/CommandVolume.h"
#include "cli/VolumeListText.h"

namespace velmora::cli {

int RunVolumes(const std::string& sourcePath, bool json, std::FILE* out, std::FILE* err)
{
    std::string messages;
    auto source = OpenSourceArgument(sourcePath, messages, VolumeProbing::Labels);
    if (source && !UnlistedStretches(*source).empty()) SearchForVolumes(*source, messages, err, VolumeProbing::Labels, true);
    // Comes before the test, so messages from a failed open still reach err.
    std::fputs(messages.c_str(), err);
    if (!source) return 2;
    std::fputs((json ? VolumeListJson(*source) : VolumeListText(*source)).c_str(), out);
    return std::fflush(out) == 0 ? 0 : 1;
}

} // namespace velmora::cli
