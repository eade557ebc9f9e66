#include "scan/FileVerdict.h"

#include "scan/LoadedRecords.h"
#include "scan/RecordTimes.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/SectorReader.h"

#include <algorithm>

namespace velmora {

namespace {

Recoverability UnknownBecause(VerdictWhy why)
{
    Recoverability result;
    result.Verdict = Verdict::Unknown;
    result.Reason = {why};
    return result;
}

// The file's first bytes, up to what the content check wants; empty when its first
// cluster is a hole or its data is not stored plain. A failed read says why and where.
SectorRead FirstBytes(const ScanState& state, const StreamLayout& layout, std::vector<std::byte>& bytes)
{
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(layout.Size, ContentCheckBytes));
    bytes.clear();
    if (layout.Resident) {
        bytes.assign(layout.ResidentBytes.begin(), layout.ResidentBytes.begin() + std::min(wanted, layout.ResidentBytes.size()));
        return {};
    }
    if (layout.CompressionUnitClusters != 0 || layout.Encrypted || layout.Runs.empty() || layout.Runs.front().IsHole())
        return {};
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    const auto sectorBytes = static_cast<std::size_t>(geometry.BytesPerSector);
    bytes.resize((wanted + sectorBytes - 1) / sectorBytes * sectorBytes);
    const std::int64_t sector = ClusterToSector(geometry, layout.Runs.front().LCN);
    if (sector < 0) return {SectorReadProblem::BeyondVolume, 0};
    SectorRead read = ReadSectors(state.ScannedVolume, static_cast<std::uint64_t>(sector), bytes);
    // The device may end or fail past the bytes the check wants: those it has are enough.
    const std::uint64_t wantedEnd = SectorByteOffset(static_cast<std::uint64_t>(sector), geometry.BytesPerSector) + wanted;
    if (!read && (read.Problem == SectorReadProblem::PastDeviceEnd || read.Problem == SectorReadProblem::DeviceFailed) &&
        read.At >= wantedEnd)
        read = {};
    bytes.resize(wanted);
    return read;
}

// Why the first bytes could not be read, for the verdict's reason.
VerdictReason FirstBytesProblem(const SectorRead& read)
{
    switch (read.Problem) {
    case SectorReadProblem::PastDeviceEnd: return {.Why = VerdictWhy::FirstClusterPastDeviceEnd, .At = read.At};
    case SectorReadProblem::DeviceFailed: return {.Why = VerdictWhy::FirstClusterUnreadable, .At = read.At};
    default: return {VerdictWhy::FirstClusterUnreadable};
    }
}

// Of two deleted records that claim the same clusters, the one written later took them
// from the other: a driver writes a record when it gives it clusters, and a file's
// clusters are free for another only once its record has been written for the last time
// (when it was deleted). So the time $STANDARD_INFORMATION gives for the record's last
// change orders them. The $LogFile sequence number in the header would too, but only
// drivers that keep the journal write it (ntfs-3g leaves it 0), and the file's times
// could be set back by any program. A record without times, or one in use now (an
// extension record's base, taken by another file since), orders nothing.
class LaterClaims {
public:
    LaterClaims(const ScanState& state, std::uint64_t number) : state_(state), number_(number) {}

    bool operator()(std::uint64_t owner)
    {
        if (owner == number_) return false;
        const auto theirs = Times(owner);
        if (!theirs || OwnerInUse(owner)) return false;
        if (!own_) own_ = Times(number_);
        return *own_ && theirs->Changed > (*own_)->Changed;
    }

private:
    std::optional<RecordTimes> Times(std::uint64_t record) const
    {
        return LoadedRecordTimes(state_, static_cast<std::int64_t>(record) * state_.MFT.MFTRecordSize);
    }
    bool OwnerInUse(std::uint64_t owner) const
    {
        std::vector<std::byte> record;
        return ReadSeenRecord(state_, owner, record) && IsRecordInUse(LittleEndianReader(record));
    }

    const ScanState& state_;
    const std::uint64_t number_;
    std::optional<std::optional<RecordTimes>> own_; // looked up at the first claim
};

// The verdict from the file's data runs, with the volume's facts.
// Records scanned without their volume, or without knowing where its clusters lie, say
// nothing of their data: not even whether a record whose attribute list lies in clusters
// is whole.
std::optional<Recoverability> WithoutClusters(const ScanState& state)
{
    if (state.ScannedVolume.Geometry.ClusterBytes() != 0) return std::nullopt;
    return UnknownBecause(state.ScannedVolume.Device ? VerdictWhy::GeometryUnknown : VerdictWhy::NoVolume);
}

Recoverability JudgeLayout(const ScanState& state, std::uint64_t number, std::int64_t recordOffset, FileLayout& file,
                           bool withOwners)
{
    if (state.Existing.Contains(recordOffset)) file.ExistingRecord = number;
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    VolumeFacts facts;
    facts.ClusterSize = geometry.ClusterBytes();
    facts.ClusterCount = geometry.ClusterCount();
    facts.Bitmap = &state.Bitmap;
    facts.Ownership = &state.Ownership;
    facts.BitmapProblem = state.BitmapProblem;
    facts.DeviceBytes = state.ScannedVolume.DeviceBytes;
    facts.DeletedClaims = &state.DeletedClaims;
    LaterClaims later(state, number);
    facts.ClaimedLater = std::ref(later);
    return JudgeRecoverability(file, facts, withOwners);
}

Recoverability Damaged(VerdictWhy why)
{
    Recoverability damaged;
    damaged.Verdict = Verdict::Damaged;
    damaged.Reason = {why};
    return damaged;
}

} // namespace

Recoverability JudgeListedFile(const ScanState& state, std::int64_t recordOffset, std::string_view name,
                               const VerdictOptions& options)
{
    // Without a content check the verdict needs only what the scan decoded of the record;
    // a file it could not decode alone (an attribute list) is read again.
    const auto number = LoadedRecordNumber(state.MFT, recordOffset);
    const auto seen = options.Content == nullptr && number ? state.Layouts.Find(recordOffset) : std::nullopt;
    if (!seen) return JudgeListedRecord(state, ReadListedRecord(state, recordOffset), name, options);
    if (options.NamedStreams) options.NamedStreams->clear();
    if (auto unknown = WithoutClusters(state)) return *unknown;
    switch (seen->Problem) {
    case LayoutProblem::Unusable: return Damaged(VerdictWhy::RecordDamaged);
    case LayoutProblem::NoData: return UnknownBecause(VerdictWhy::NoData);
    case LayoutProblem::ExtensionMismatch: return Damaged(VerdictWhy::ExtensionReused);
    case LayoutProblem::None: break;
    }
    if (options.NamedStreams) options.NamedStreams->assign(seen->NamedStreams.begin(), seen->NamedStreams.end());
    FileLayout file;
    file.Resident = seen->Resident;
    file.Size = static_cast<std::uint64_t>(std::max<std::int64_t>(seen->Size, 0));
    file.Compressed = seen->Compressed;
    file.Runs = seen->Runs;
    file.RunsComplete = seen->RunsComplete;
    Recoverability result = JudgeLayout(state, *number, recordOffset, file, options.WithOwners);
    result.Encrypted = seen->Encrypted;
    return result;
}

Recoverability JudgeListedRecord(const ScanState& state, const ListedRecord& listed, std::string_view name,
                                 const VerdictOptions& options)
{
    if (options.NamedStreams) options.NamedStreams->clear();
    if (auto unknown = WithoutClusters(state)) return *unknown;
    switch (listed.Problem) {
    case ListedRecordProblem::NotLoaded: return UnknownBecause(VerdictWhy::RecordNotLoaded);
    case ListedRecordProblem::Lost:
    case ListedRecordProblem::Changed: return UnknownBecause(VerdictWhy::RecordChanged);
    case ListedRecordProblem::NoData: return UnknownBecause(VerdictWhy::NoData);
    case ListedRecordProblem::Damaged: return Damaged(VerdictWhy::RecordDamaged);
    case ListedRecordProblem::ExtensionReused: return Damaged(VerdictWhy::ExtensionReused);
    case ListedRecordProblem::None: break;
    }
    const StreamLayout& layout = listed.Layout;
    if (options.NamedStreams) *options.NamedStreams = layout.NamedStreams;
    FileLayout file;
    file.Resident = layout.Resident;
    file.Size = static_cast<std::uint64_t>(std::max<std::int64_t>(layout.Size, 0));
    file.Compressed = layout.CompressionUnitClusters != 0;
    file.Runs = layout.Runs;
    file.RunsComplete = layout.RunsComplete;
    Recoverability result = JudgeLayout(state, listed.Number, listed.Offset, file, options.WithOwners);
    result.Encrypted = layout.Encrypted;

    if (options.Content == nullptr || result.Verdict != Verdict::Intact) return result;
    std::vector<std::byte> first;
    if (const SectorRead read = FirstBytes(state, layout, first); !read) {
        result.Verdict = Verdict::Unreadable;
        result.Reason = FirstBytesProblem(read);
        return result;
    }
    const ContentCheck check = options.Content->Check(name, first);
    if (check.Match == ContentMatch::DoesNotMatch) {
        result.Verdict = Verdict::ContentMismatch;
        result.Reason = {.Why = VerdictWhy::FirstBytesOfType, .MimeType = check.DetectedType};
    }
    return result;
}

} // namespace velmora
