#pragma once

#include "language/MessageTexts.h"
#include "scan/MFTLocator.h"

#include <string>
#include <vector>

namespace velmora {

// What the scan could not cover of the MFT, one line each, in UTF-8: that it was cut to
// fit memory, and the records that could not be read, with where they lie.
std::vector<std::string> MFTLoadNotes(const MFTLayout& mft, const TextLookup& lookup = EnglishText);

// The warning of a failed check before a scan; nullptr for Passed.
const LanguageText* VolumeCheckWarning(VolumeCheck check);
// The same, told by what the checks found: a source read whole that holds no NTFS was
// not refused, so it is not "Access to boot sector denied!".
const LanguageText* VolumeCheckWarning(VolumeCheck check, VolumeProblem problem);

} // namespace velmora
