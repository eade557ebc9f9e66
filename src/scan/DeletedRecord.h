#pragma once

#include "scan/FileTime.h"
#include "scan/ListedFiles.h"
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

// What one record says of a deleted file (or, when the scan lists them, an existing one)
// on its own, before its folder is looked up: everything of the scan's per-record work
// that needs no other record and no host.
struct DeletedRecord {
    enum class Outcome : std::uint8_t {
        NotADeletedFile, // not a record, one of a kind the scan does not list, a folder, or an extension record of a file
        Damaged,         // a record whose fixups or attribute chain cannot be read
        Stopped,         // a Stop came during the attribute walk
        Unlisted,        // a file that counts but is not listed
        Listed,
    };
    // Why a deleted file that counts is not listed.
    enum class LeftOut : std::uint8_t { None, NeverUsed, SystemName, Temporary, Empty };
    Outcome Result = Outcome::NotADeletedFile;
    LeftOut Why = LeftOut::None;
    // The base record lacks its name, or has an attribute list and lacks its data: the
    // scan looks for them in other records and then applies ApplyListingRules.
    bool NeedsExtensions = false;
    bool Existing = false; // the record is in use: the file exists
    bool NameRead = false; // Name holds the file's name as read
    bool NameKept = false; // the name passed the filters (Name holds it, "=" removed)
    FileNameFields Name;
    std::optional<LocalDateTime> Created;
    bool DataFound = false;               // Size holds the size of the file's data
    bool SizeRead = false;                // the rules got as far as the size
    std::optional<bool> Resident;         // only with a data attribute
    std::int64_t Size = 0;
    std::uint64_t Fingerprint = 0; // of a listed record's bytes as loaded
};

// Whether a deleted file with what `found` holds of it is listed, and if not why;
// `loaded` is its record as loaded, for the fingerprint of a listed one. Runs once per
// record (it takes the first "=" out of the name).
inline void ApplyListingRules(DeletedRecord& found, std::span<const std::byte> loaded)
{
    using LeftOut = DeletedRecord::LeftOut;
    found.Result = DeletedRecord::Outcome::Unlisted;
    found.Why = LeftOut::NeverUsed; // a record without a name never held a file
    if (!found.NameRead) return;
    std::u16string& name = found.Name.Name;
    found.Why = LeftOut::SystemName;
    if (name.empty() || name.front() == u'$') return;
    if (auto equals = name.find(u'='); equals != std::u16string::npos) name.erase(equals, 1);
    found.Why = LeftOut::Temporary;
    if (name.find(u".tmp") != std::u16string::npos) return;
    found.NameKept = true;
    found.SizeRead = true;
    found.Why = LeftOut::Empty;
    if (found.Size != 0) {
        found.Why = LeftOut::None;
        found.Result = DeletedRecord::Outcome::Listed;
        found.Fingerprint = RecordFingerprint(loaded);
    }
}

// What InspectDeletedRecord reads of `loaded` once its copy `record` has its fixups
// applied (`sound` when they held) and its attributes walked (`walked`, `attributes`):
// a parser that reads the same record for other ends too copies and walks it once.
// `walked` is only looked at when the record is sound and no extension record.
template <typename Fixed>
DeletedRecord InspectFixedRecord(std::span<const std::byte> loaded, std::span<const std::byte> record, bool sound,
                                 WalkOutcome walked, const RecordAttributes& attributes, LocalTimeConverter& times,
                                 Fixed&& fixed, ListedFiles listing = ListedFiles::Deleted)
{
    using Outcome = DeletedRecord::Outcome;
    DeletedRecord found;
    if (!HasRecordSignature(loaded)) return found;
    found.Existing = IsRecordInUse(LittleEndianReader(loaded));
    if (!(found.Existing ? ListsExisting(listing) : ListsDeleted(listing))) return found;
    const LittleEndianReader header(record);
    // The clusters of a record in use count as its own already (NoteInUseRuns).
    if (sound && !found.Existing) fixed(record);
    // An extension record holds attributes of the file its base record describes.
    if (header.U64(RecordField::BaseReference).value_or(0) & ReferenceRecordMask) return found;
    found.Result = Outcome::Damaged;
    if (!sound) return found;

    switch (walked) {
    case WalkOutcome::Stopped: found.Result = Outcome::Stopped; return found;
    case WalkOutcome::Damaged: return found;
    case WalkOutcome::Ok: break;
    }
    found.Result = Outcome::NotADeletedFile;
    if (attributes.IsFolder) return found;
    found.Result = Outcome::Unlisted;

    found.NameRead = attributes.FileName != NoAttribute && ReadFileName(record, attributes.FileName, found.Name);
    if (attributes.StandardInformation != NoAttribute)
        if (auto created = header.U64(attributes.StandardInformation + ResidentValueStart + StandardInformationField::Created))
            found.Created = times.Convert(*created);
    if (attributes.Data != NoAttribute) {
        found.DataFound = true;
        found.Resident = header.U8(attributes.Data + AttributeField::NonResident) == 0;
        found.Size = *found.Resident
                         ? header.U16(attributes.Data + AttributeField::ValueLength).value_or(0)
                         : static_cast<std::int64_t>(header.U64(attributes.Data + AttributeField::RealSize).value_or(0));
    }
    // A name or data in another record: an attribute list says where, and the freed
    // extension records of a nameless file with data may still hold its name.
    const bool listed = attributes.AttributeList != NoAttribute;
    found.NeedsExtensions = (!found.NameRead && (listed || found.Size != 0)) || (listed && !found.DataFound);
    if (!found.NeedsExtensions) ApplyListingRules(found, loaded);
    return found;
}

// Reads the record `loaded`, raw as read, when `listing` takes records of its kind (in
// use or not). The fixups are applied to a copy in `scratch`, so that the block it lies
// in stays as it was read. `step` runs before each attribute and returns false to stop;
// `fixed` gets the copy of every record not in use whose fixups hold, extension records
// too, before it is inspected.
template <typename Step, typename Fixed>
DeletedRecord InspectDeletedRecord(std::span<const std::byte> loaded, std::vector<std::byte>& scratch,
                                   LocalTimeConverter& times, Step&& step, Fixed&& fixed,
                                   ListedFiles listing = ListedFiles::Deleted)
{
    if (!HasRecordSignature(loaded)) return {};
    const bool existing = IsRecordInUse(LittleEndianReader(loaded));
    if (!(existing ? ListsExisting(listing) : ListsDeleted(listing))) return {.Existing = existing};
    // The fixups go first, so the walk reads attribute headers that cross a stride end
    // as they were written.
    const bool sound = static_cast<bool>(CopyWithFixups(loaded, scratch));
    const std::span<const std::byte> record(scratch);
    RecordAttributes attributes;
    WalkOutcome walked = WalkOutcome::Damaged;
    const bool extension = LittleEndianReader(record).U64(RecordField::BaseReference).value_or(0) & ReferenceRecordMask;
    if (sound && !extension) walked = FindRecordAttributes(record, attributes, step);
    return InspectFixedRecord(loaded, record, sound, walked, attributes, times, std::forward<Fixed>(fixed), listing);
}

} // namespace velmora
