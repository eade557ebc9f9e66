#pragma once

#include "scan/ScanState.h"
#include "language/LanguageFile.h"

#include <string>

namespace velmora {

// The program's one set of shared state, owned by the main window and handed by
// reference to the core: the scan's state (DriveName, geometry, the MFT's extents, CurrentFile,
// ResultStore, ScanActive, WorkFolder) and what the window adds to it.
struct AppState {
    ScanState Scan;
    std::u16string CurrentFolder;
    std::string RestoreFolder;
    velmora::LanguageFile LanguageFile;
    int LanguageIndex = 0;
};

} // namespace velmora
