#pragma once

#include "scan/FileTime.h"
#include "scan/RecordFingerprints.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

// What one record says of a deleted file on its own, before its folder is looked up:
// everything of the scan's per-record work that needs no other record and no host.
struct DeletedRecord {
    enum class Outcome : std::uint8_t {
        NotADeletedFile, // in use, not a record, or a folder
        Damaged,         // a deleted record whose fixups or attribute chain cannot be read
        Stopped,         // a Stop came during the attribute walk
        Unlisted,        // a deleted file that counts but is not listed
        Listed,
    };
    // Why a deleted file that counts is not listed.
    enum class LeftOut : std::uint8_t { None, NeverUsed, SystemName, Temporary, Empty };
    Outcome Result = Outcome::NotADeletedFile;
    LeftOut Why = LeftOut::None;
    bool NameKept = false; // the name passed the filters (Name holds it, "=" removed)
    FileNameFields Name;
    std::optional<LocalDateTime> Created;
    bool SizeRead = false;                // Size holds the data size, 0 without data
    std::optional<bool> Resident;         // only with a data attribute
    std::int64_t Size = 0;
    std::uint64_t Fingerprint = 0; // of a listed record's bytes as loaded
};

// Reads the record `loaded`, raw from MFTBuffer. The fixups are applied to a copy in
// `scratch` (MFTBuffer may hold the volume's pages mapped privately, and writing there
// would copy each page). `step` runs before each attribute and returns false to stop.
template <typename Step>
DeletedRecord InspectDeletedRecord(std::span<const std::byte> loaded, std::vector<std::byte>& scratch,
                                   LocalTimeConverter& times, Step&& step)
{
    using Outcome = DeletedRecord::Outcome;
    DeletedRecord found;
    if (!HasRecordSignature(loaded) || IsRecordInUse(LittleEndianReader(loaded))) return found;
    scratch.assign(loaded.begin(), loaded.end());
    const std::span<std::byte> record(scratch);
    const LittleEndianReader header(record);
    found.Result = Outcome::Damaged;
    // The fixups go first, so the walk reads attribute headers that cross a stride end
    // as they were written.
    if (!ApplyUpdateSequence(record)) return found;

    RecordAttributes attributes;
    switch (FindRecordAttributes(record, attributes, step)) {
    case WalkOutcome::Stopped: found.Result = Outcome::Stopped; return found;
    case WalkOutcome::Damaged: return found;
    case WalkOutcome::Ok: break;
    }
    found.Result = Outcome::NotADeletedFile;
    if (attributes.IsFolder) return found;
    found.Result = Outcome::Unlisted;

    using LeftOut = DeletedRecord::LeftOut;
    FileNameFields& name = found.Name;
    found.Why = LeftOut::NeverUsed; // a record without a name never held a file
    if (attributes.FileName == NoAttribute || !ReadFileName(record, attributes.FileName, name)) return found;
    found.Why = LeftOut::SystemName;
    if (name.Name.empty() || name.Name.front() == u'$') return found;
    if (auto equals = name.Name.find(u'='); equals != std::u16string::npos) name.Name.erase(equals, 1);
    found.Why = LeftOut::Temporary;
    if (name.Name.find(u".tmp") != std::u16string::npos) return found;
    found.NameKept = true;

    if (attributes.StandardInformation != NoAttribute)
        if (auto created = header.U64(attributes.StandardInformation + ResidentValueStart + StandardInformationField::Created))
            found.Created = times.Convert(*created);

    if (attributes.Data != NoAttribute) {
        found.Resident = header.U8(attributes.Data + AttributeField::NonResident) == 0;
        found.Size = *found.Resident
                         ? header.U16(attributes.Data + AttributeField::ValueLength).value_or(0)
                         : static_cast<std::int64_t>(header.U64(attributes.Data + AttributeField::RealSize).value_or(0));
    }
    found.SizeRead = true;
    found.Why = LeftOut::Empty;
    if (found.Size != 0) {
        found.Why = LeftOut::None;
        found.Result = Outcome::Listed;
        found.Fingerprint = RecordFingerprint(loaded);
    }
    return found;
}

} // namespace velmora
