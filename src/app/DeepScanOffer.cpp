#include "app/DeepScanOffer.h"

namespace velmora {

DeepScanOffer DeepScanOfferAfterFind(const FindSize& found)
{
    // An MFT that cannot be measured says nothing of a format.
    if (found.MFTRecords == 0) return DeepScanOffer::None;
    if (found.MFTRecords <= FreshMFTMostRecords) return DeepScanOffer::FreshMFT;
    if (found.DeletedFiles == 0 && found.VolumeBytes > FewRecordsVolumeBytes && found.MFTRecords < FewRecordsMost)
        return DeepScanOffer::FewRecords;
    return DeepScanOffer::None;
}

} // namespace velmora
