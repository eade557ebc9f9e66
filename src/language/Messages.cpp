#include "language/Messages.h"

#include "text/Utf.h"

namespace velmora {

namespace {

// Byte ranges shown in one note; more are summed up by an ellipsis.
constexpr std::size_t RangesShown = 3;

// A damaged record 0 may name a cluster below 0: its bytes wrap round, and are shown as
// the negative offsets they are.
std::u16string VolumeByte(std::uint64_t offset)
{
    return FromUtf8(std::to_string(static_cast<std::int64_t>(offset)));
}

// The end of an image has a note of its own; every other reason shares the other one.
bool PastEnd(const UnreadableStretch& stretch)
{
    return stretch.Why == UnreadableWhy::PastDeviceEnd;
}

} // namespace

std::vector<std::string> MFTLoadNotes(const MFTLayout& mft, const TextLookup& lookup)
{
    std::vector<std::string> notes;
    const auto loaded = static_cast<std::uint64_t>(mft.RecordsIn(mft.MFTLoadSize));
    if (mft.WasCut())
        notes.push_back(Say(lookup, Messages::MFTCut, {loaded, static_cast<std::uint64_t>(mft.RecordsIn(mft.MFTWholeSize))}));
    for (const bool pastEnd : {false, true}) {
        std::uint64_t records = 0;
        std::u16string ranges; // "98304-143359, 3723264-3788799, …"
        std::size_t shown = 0;
        for (const UnreadableStretch& stretch : mft.Unreadable.Stretches()) {
            if (PastEnd(stretch) != pastEnd) continue;
            records += static_cast<std::uint64_t>(stretch.Records());
            if (shown == RangesShown) ranges += u", \u2026";
            if (shown++ >= RangesShown) continue;
            if (!ranges.empty()) ranges += u", ";
            ranges += VolumeByte(stretch.VolumeBegin) + u"-" + VolumeByte(stretch.VolumeEnd - 1);
        }
        if (records == 0) continue;
        const LanguageText& text = pastEnd ? Messages::MFTRecordsPastEnd : Messages::MFTRecordsUnreadable;
        notes.push_back(Say(lookup, text, {records, loaded, ranges}));
    }
    return notes;
}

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

const LanguageText* VolumeCheckWarning(VolumeCheck check, VolumeProblem problem)
{
    if (check == VolumeCheck::BootSectorUnreadable && problem == VolumeProblem::NotNTFS) return &Messages::NotNTFS;
    return VolumeCheckWarning(check);
}

} // namespace velmora
