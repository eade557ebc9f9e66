#pragma once

#include "scan/ClusterOwnership.h"
#include "scan/ListedFiles.h"
#include "scan/ListedLayouts.h"
#include "scan/LiveFolders.h"
#include "scan/MFTLayout.h"
#include "scan/RecordFingerprints.h"
#include "scan/RecordRead.h"
#include "scan/ResultStore.h"
#include "scan/VerdictReason.h"
#include "volume/DecodedRecord.h"
#include "volume/Volume.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// Records of the scanned MFT read after the scan for what the file list shows of them
// (ReadSeenRecord).
struct SeenRecordCache {
    static constexpr std::size_t MostRecords = 8192;
    std::mutex Mutex;
    std::unordered_map<std::uint64_t, std::pair<RecordRead, std::vector<std::byte>>> Records;
};

// The state one scan leaves behind for the file list, Restore and Preview: the volume
// (DriveName, device, geometry), where the MFT lies, the working record CurrentFile and the
// results. The window owns one; the command-line tool and the tests make their own.
struct ScanState {
    Volume ScannedVolume;
    MFTLayout MFT;
    DecodedRecord CurrentFile;
    ResultStore Results;
    // What the scan lists (set before it starts), and which of the listed files existed.
    ListedFiles Listing = ListedFiles::Deleted;
    ExistingFiles Existing;
    // What each listed record held when the scan read it.
    RecordFingerprints Fingerprints;
    // What the scan decoded of each listed file's data, for the file list's verdicts.
    ListedLayouts Layouts;
    // What the verdicts are judged from: $Bitmap as the scan read it (empty, with
    // BitmapProblem saying why, when it could not be used) and the clusters that the
    // records in use own.
    VolumeBitmap Bitmap;
    BitmapFault BitmapProblem;
    ClusterOwnership Ownership;
    // The clusters that more than one deleted record claims: of two deleted files, the
    // one whose record was written later took them from the other.
    ClusterOwnership DeletedClaims;
    // The in-use folders by parent and name, for whether a folder still exists.
    LiveFolderIndex LiveFolderNames;
    // Emptied by every scan and every change of volume.
    std::unique_ptr<SeenRecordCache> SeenRecords = std::make_unique<SeenRecordCache>();
    // The most MFT bytes a scan loads when memory would allow more; 0: no such limit.
    std::int64_t MFTLoadBudget = 0;
    // Raised while a scan or a restore runs; a confirmed Stop lowers it.
    bool ScanActive = false;
    // The executable's folder: it holds find.ini.
    std::string WorkFolder;
};

} // namespace velmora
