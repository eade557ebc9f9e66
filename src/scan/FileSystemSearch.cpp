/*
 * Sorts MFT records harvested from a disk into the file systems they belong to, working out where
 * each volume starts, its cluster size and where its record ranges lie. Records are first gathered
 * into stretches that agree on record size and on where record 0 would be; the later steps work on
 * stretch indexes. A stretch is placed by a boot sector if one fits, else by cluster clues, and
 * stretches of one geometry share a system unless their record numbers collide. Mirror copies and
 * leftovers follow in later passes, which depend on Complete having refreshed the systems from the
 * records joined so far.
 */
#include "scan/FileSystemSearch.h"

#include "scan/GeometryInference.h"
#include "volume/RecordLayout.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace velmora {

namespace {

// $MFTMirr holds copies of records 0 to 3.
constexpr std::uint64_t MirrorRecords = 4;
// Bounds on the pairings tried, so that a disk full of look-alikes costs little: the
// stretches holding record 0 or 1 that each MFT is weighed with, and the index blocks
// per folder.
constexpr std::size_t MaxMirrorCandidates = 64;
constexpr std::size_t MaxIndexBlocksPerFolder = 4;
// Cluster clues give a volume start and a cluster size but no sector size, so an inferred geometry
// is expressed in sectors of this size: a 4096-byte cluster becomes 8 sectors.
constexpr std::uint64_t InferredSectorBytes = 512;
// Runs that would put records further than this name no place on any disk.
constexpr std::int64_t LargestPlacedByte = std::int64_t{1} << 62;

// Records of one size lying where one MFT would put them: record n at Origin + n * size.
struct Stretch {
    std::uint32_t RecordBytes = 0;
    std::int64_t Origin = 0; // below 0 when record 0 would lie before the device's start
    // Lowest and highest record number found, both inclusive; numbers between them may be missing.
    std::uint64_t First = 0, Last = 0;
    // Harvested records, so Count can be smaller than Last - First + 1.
    std::uint64_t Count = 0, InUse = 0;
    // Highest cluster its records name; Complete sizes an inferred volume by it when there is no
    // usable $Bitmap record.
    std::uint64_t FurthestCluster = 0;
    std::size_t Begin = 0, End = 0; // its records in the search's stretch order
    // The start of an MFT with just its first few records left looks the same, so this defers a
    // stretch to the later passes of Run without settling what it is.
    bool MirrorLike() const { return Last < MirrorRecords; }
};

// Where a stretch's volume starts and how large its clusters are. Start and ClusterBytes carry
// meaning only when Known() is true.
struct Placement {
    GeometrySource Source = GeometrySource::Unknown;
    std::uint64_t Start = 0;
    std::uint64_t ClusterBytes = 0;
    VolumeGeometry Boot; // for a boot sector's placement
    // Filled whenever inference was tried, even without a result, so a system of unknown geometry
    // still reports how many clues were weighed.
    std::uint32_t Agreeing = 0, Clues = 0;
    bool Known() const { return Source != GeometrySource::Unknown; }
};

// A file system being assembled. Others refer to it by its index in systems_, because adding a
// system can move the existing ones in memory.
struct Building {
    FoundFileSystem Found;
    // Stays 0 while the geometry is unknown; IsMirrorOf and the run index in Run test for that
    // before dividing by it.
    std::uint64_t ClusterBytes = 0;
    // One index can appear several times, as JoinAsMirror may take separate ranges of the same
    // stretch. Complete tolerates this: it keeps the first clue per record number and a maximum of
    // the clusters.
    std::vector<std::size_t> Stretches; // the main one first
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Claimed; // record ranges, inclusive
    // Two inclusive ranges overlap when each starts no later than the other ends: 10 to 20
    // collides with 20 to 30 but not with 21 to 30. Claimed ranges also cover numbers inside them
    // for which no record was found.
    bool Claims(std::uint64_t first, std::uint64_t last) const
    {
        return std::any_of(Claimed.begin(), Claimed.end(), [&](const auto& r) { return first <= r.second && r.first <= last; });
    }
};

// Holds the indexes over one harvest and the systems built from it. Run fills the indexes by
// appending and never clears them, so an object serves a single call.
class Search {
public:
    explicit Search(const HarvestFinds& finds) : finds_(finds) {}
    std::vector<FoundFileSystem> Run();

private:
    void BuildStretches();
    std::optional<std::size_t> StretchAt(std::uint64_t diskByte) const;
    void IndexClues();
    void IndexBootSectors();
    Placement Place(std::size_t stretch) const;
    std::optional<Placement> PlaceByBootSector(const Stretch& stretch) const;
    std::vector<ClusterClue> CluesFor(std::size_t stretch) const;
    void Join(Building& system, std::size_t stretch, std::uint64_t first, std::uint64_t last);
    void JoinAsMirror(Building& system, std::size_t stretch);
    bool IsMirrorOf(const Building& system, std::size_t stretch) const;
    std::size_t NewSystem(std::size_t stretch, const Placement& placement);
    void Complete(Building& system);

    // Held by reference: the finds must outlive the search, and their Records must be sorted by
    // DiskByte for the binary search in StretchAt.
    const HarvestFinds& finds_;
    std::vector<std::size_t> order_;        // records by size, origin and number
    std::vector<std::uint32_t> stretchOf_;  // per record (by disk byte), its stretch
    std::vector<Stretch> stretches_;
    std::vector<std::pair<std::size_t, std::size_t>> systemClues_; // (stretch, clue), sorted
    std::vector<std::pair<std::size_t, std::size_t>> folderClues_; // (stretch, clue), sorted
    std::vector<std::size_t> indexBlocksAtZero_; // VCN 0 blocks by folder number
    std::vector<std::size_t> mirrorCandidates_;
    struct BootPlace {
        std::size_t Boot;
        std::int64_t Start;
        GeometrySource Source;
    };
    std::unordered_multimap<std::int64_t, BootPlace> bootsAt_; // by where each puts record 0
    std::vector<Building> systems_;
};

// Sorting by size, origin and number brings the records of a stretch next to each other, so one
// pass can cut the order into stretches. Each stretch keeps its slice as Begin and End, which Join
// walks later.
void Search::BuildStretches()
{
    const auto& records = finds_.Records;
    // The byte where record 0 would lie if the records ran on without a break. Record 30 of 1024
    // bytes at byte 1079296 gives 1079296 - 30720 = 1048576. The subtraction is signed because the
    // result can fall before the device's start.
    const auto originOf = [&](std::size_t i) {
        return static_cast<std::int64_t>(records[i].DiskByte) -
               static_cast<std::int64_t>(std::uint64_t{records[i].Number} * records[i].RecordBytes);
    };
    order_.resize(records.size());
    std::iota(order_.begin(), order_.end(), std::size_t{0});
    std::sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
        return std::tuple(records[a].RecordBytes, originOf(a), records[a].Number) <
               std::tuple(records[b].RecordBytes, originOf(b), records[b].Number);
    });
    stretchOf_.assign(records.size(), 0);
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const HarvestedRecord& record = records[order_[k]];
        const std::int64_t origin = originOf(order_[k]);
        // A change of size or origin opens a new stretch; a gap in the record numbers does not,
        // since the records on both sides still point to the same origin.
        if (stretches_.empty() || stretches_.back().RecordBytes != record.RecordBytes || stretches_.back().Origin != origin) {
            Stretch stretch;
            stretch.RecordBytes = record.RecordBytes;
            stretch.Origin = origin;
            stretch.First = record.Number;
            stretch.Begin = k;
            stretches_.push_back(stretch);
        }
        Stretch& stretch = stretches_.back();
        // Numbers ascend within a stretch, so the latest record is also the highest.
        stretch.Last = record.Number;
        stretch.End = k + 1;
        ++stretch.Count;
        if (record.IsInUse()) ++stretch.InUse;
        stretch.FurthestCluster = std::max(stretch.FurthestCluster, record.FurthestCluster);
        stretchOf_[order_[k]] = static_cast<std::uint32_t>(stretches_.size() - 1);
    }
}

// Ties a clue to a stretch through the disk byte of the record it was read from. Gives nothing
// when no harvested record starts at exactly that byte, and IndexClues then drops the clue.
std::optional<std::size_t> Search::StretchAt(std::uint64_t diskByte) const
{
    const auto& records = finds_.Records;
    const auto found = std::lower_bound(records.begin(), records.end(), diskByte,
                                        [](const HarvestedRecord& r, std::uint64_t byte) { return r.DiskByte < byte; });
    if (found == records.end() || found->DiskByte != diskByte) return std::nullopt;
    return stretchOf_[static_cast<std::size_t>(found - records.begin())];
}

// Needs the stretches to exist already. System records without runs are dropped here, which is
// what lets the other methods call Runs.front() unchecked.
void Search::IndexClues()
{
    for (std::size_t i = 0; i < finds_.SystemRecords.size(); ++i)
        if (const auto at = StretchAt(finds_.SystemRecords[i].DiskByte); at && !finds_.SystemRecords[i].Runs.empty())
            systemClues_.emplace_back(*at, i);
    for (std::size_t i = 0; i < finds_.FolderIndexes.size(); ++i)
        if (const auto at = StretchAt(finds_.FolderIndexes[i].DiskByte)) folderClues_.emplace_back(*at, i);
    // CluesOf searches these lists by stretch, so they must be sorted. The same order puts equal
    // stretches side by side, and comparing with the last candidate is then enough to keep
    // mirrorCandidates_ free of duplicates.
    std::sort(systemClues_.begin(), systemClues_.end());
    std::sort(folderClues_.begin(), folderClues_.end());
    for (std::size_t i = 0; i < finds_.IndexBlocks.size(); ++i)
        if (finds_.IndexBlocks[i].VCN == 0) indexBlocksAtZero_.push_back(i);
    // A stable sort keeps blocks of the same folder number in harvest order, which decides the
    // ones that CluesFor takes before it reaches its limit.
    std::stable_sort(indexBlocksAtZero_.begin(), indexBlocksAtZero_.end(), [&](std::size_t a, std::size_t b) {
        return finds_.IndexBlocks[a].Folder < finds_.IndexBlocks[b].Folder;
    });
    // The stretches that hold record 0 or 1, each of which may be an MFT's start or its
    // mirror's copies; the smaller first, as mirrors are.
    for (const auto& [stretch, clue] : systemClues_)
        if (finds_.SystemRecords[clue].Number <= 1 && (mirrorCandidates_.empty() || mirrorCandidates_.back() != stretch))
            mirrorCandidates_.push_back(stretch);
    std::stable_sort(mirrorCandidates_.begin(), mirrorCandidates_.end(),
                     [&](std::size_t a, std::size_t b) { return stretches_[a].Count < stretches_[b].Count; });
    // The cut comes after the sort, so the stretches with the fewest records are kept.
    if (mirrorCandidates_.size() > MaxMirrorCandidates) mirrorCandidates_.resize(MaxMirrorCandidates);
}

template <typename Pairs>
auto CluesOf(const Pairs& pairs, std::size_t stretch)
{
    // The comparison looks at the stretch alone, so the 0 in the searched pair has no effect and
    // the range spans all clues of that stretch. It is empty when there are none.
    return std::equal_range(pairs.begin(), pairs.end(), std::pair(stretch, std::size_t{0}),
                            [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Collects pairs that say "this cluster number lies at this disk byte" for InferGeometry. With a
// volume start S and cluster size C, a true pair satisfies S + lcn * C = byte. Pairs are offered
// for each plausible partner, so some of them can be false.
std::vector<ClusterClue> Search::CluesFor(std::size_t index) const
{
    const Stretch& stretch = stretches_[index];
    std::vector<ClusterClue> clues;
    // Drops pairs that cannot be real places, such as a stretch whose record 0 would lie before
    // the device's start.
    const auto add = [&](std::int64_t lcn, std::int64_t diskByte) {
        if (lcn >= 0 && diskByte >= 0) clues.push_back({lcn, static_cast<std::uint64_t>(diskByte)});
    };
    // $MFT's first run starts where record 0 lies; $MFTMirr's where its copies do. Either
    // record may come from the MFT itself or from the mirror's copy.
    const auto weigh = [&](const SystemRecordClue& clue, std::size_t from) {
        // A volume has one record size, so a clue from records of another size cannot concern this
        // stretch.
        if (clue.RecordBytes != stretch.RecordBytes) return;
        const std::int64_t lcn = clue.Runs.front().LCN;
        // The stretch is taken to be the MFT here, even when the clue was read from a candidate
        // that would be its mirror.
        if (clue.Number == 0) add(lcn, stretch.Origin);
        if (clue.Number != 1) return;
        // Record 1 names the mirror's cluster but not which stretch is the mirror, so each other
        // candidate is tried. The stretch the clue came from is left out here and added once
        // below, unless it is the stretch being placed.
        for (std::size_t mirror : mirrorCandidates_)
            if (mirror != index && mirror != from) add(lcn, stretches_[mirror].Origin);
        if (from != index) add(lcn, stretches_[from].Origin);
    };
    for (auto [at, end] = CluesOf(systemClues_, index); at != end; ++at) weigh(finds_.SystemRecords[at->second], index);
    // The candidates may hold the mirror's copies of this stretch's records 0 and 1, so their
    // clues are weighed for it too.
    for (std::size_t mirror : mirrorCandidates_)
        if (mirror != index)
            for (auto [at, end] = CluesOf(systemClues_, mirror); at != end; ++at)
                weigh(finds_.SystemRecords[at->second], mirror);
    // A folder's index block VCN 0 lies at the cluster its record names.
    for (auto [at, end] = CluesOf(folderClues_, index); at != end; ++at) {
        const FolderIndexClue& folder = finds_.FolderIndexes[at->second];
        // Finds the first block of the folder by number. Folder numbers repeat across file
        // systems, so several blocks can match and each gives its own pair, up to the limit.
        auto block = std::lower_bound(indexBlocksAtZero_.begin(), indexBlocksAtZero_.end(), std::uint64_t{folder.Folder},
                                      [&](std::size_t i, std::uint64_t n) { return finds_.IndexBlocks[i].Folder < n; });
        for (std::size_t taken = 0; block != indexBlocksAtZero_.end() && finds_.IndexBlocks[*block].Folder == folder.Folder &&
                                    taken < MaxIndexBlocksPerFolder;
             ++block, ++taken)
            add(folder.LCN, static_cast<std::int64_t>(finds_.IndexBlocks[*block].DiskByte));
    }
    return clues;
}

// A boot sector found on disk may be the volume's first sector or its backup, so it is entered
// under both readings. With 1000 sectors of 512 bytes, one found at byte 1512000 stands for a
// volume starting there or, as a backup, at 1000000. The key is the byte where that reading puts
// record 0, to be compared with a stretch's Origin.
void Search::IndexBootSectors()
{
    for (std::size_t i = 0; i < finds_.BootSectors.size(); ++i) {
        const VolumeGeometry& g = finds_.BootSectors[i].Geometry;
        const auto clusterBytes = static_cast<std::int64_t>(g.ClusterBytes());
        const auto primary = static_cast<std::int64_t>(finds_.BootSectors[i].DiskByte);
        // The backup lies in the sector after the last one the volume counts.
        const std::int64_t backup = primary - g.TotalSectors * g.BytesPerSector;
        bootsAt_.emplace(primary + g.MFTCluster * clusterBytes, BootPlace{i, primary, GeometrySource::BootSector});
        if (backup >= 0)
            bootsAt_.emplace(backup + g.MFTCluster * clusterBytes, BootPlace{i, backup, GeometrySource::BackupBootSector});
    }
}

std::optional<Placement> Search::PlaceByBootSector(const Stretch& stretch) const
{
    std::optional<Placement> found;
    for (auto [at, end] = bootsAt_.equal_range(stretch.Origin); at != end; ++at) {
        const VolumeGeometry& g = finds_.BootSectors[at->second.Boot].Geometry;
        // The same origin with another record size is a coincidence, not a match.
        if (g.FileRecordBytes != static_cast<std::int32_t>(stretch.RecordBytes)) continue;
        // The first sector's own copy before its backup; the first found of each.
        if (found && (found->Source == GeometrySource::BootSector || at->second.Source != GeometrySource::BootSector))
            continue;
        Placement placement;
        placement.Source = at->second.Source;
        placement.Start = static_cast<std::uint64_t>(at->second.Start);
        placement.ClusterBytes = g.ClusterBytes();
        placement.Boot = g;
        found = placement;
    }
    return found;
}

// A boot sector that puts record 0 exactly at the stretch's origin settles the matter, and the
// clues are then not weighed at all.
Placement Search::Place(std::size_t index) const
{
    const Stretch& stretch = stretches_[index];
    if (auto boot = PlaceByBootSector(stretch)) return *boot;
    const std::vector<ClusterClue> clues = CluesFor(index);
    const InferredGeometry inferred = InferGeometry(clues);
    Placement placement;
    placement.Agreeing = inferred.AgreeingClues;
    placement.Clues = inferred.Clues;
    if (inferred.Found) {
        placement.Source = GeometrySource::Inferred;
        placement.Start = inferred.VolumeStart;
        placement.ClusterBytes = inferred.ClusterBytes;
    }
    return placement;
}

// Adds the records of the stretch numbered first to last to the system. The fragment spans the
// whole range, while RecordsFound counts just the harvested ones: 24 to 99 with 50 found gives a
// fragment of 76 records and adds 50.
void Search::Join(Building& system, std::size_t index, std::uint64_t first, std::uint64_t last)
{
    const Stretch& stretch = stretches_[index];
    std::uint64_t count = 0, inUse = 0;
    for (std::size_t k = stretch.Begin; k < stretch.End; ++k) {
        const HarvestedRecord& record = finds_.Records[order_[k]];
        if (record.Number < first || record.Number > last) continue;
        ++count;
        if (record.IsInUse()) ++inUse;
    }
    // A range with nothing found in it is neither claimed nor recorded as a fragment.
    if (count == 0) return;
    // With origin 1048576 and 1024-byte records, a range from record 24 starts at 1048576 + 24576
    // = 1073152.
    const auto diskByte = static_cast<std::uint64_t>(stretch.Origin + static_cast<std::int64_t>(first * stretch.RecordBytes));
    system.Found.Fragments.push_back({first, last - first + 1, diskByte});
    system.Found.RecordsFound += count;
    system.Found.InUseRecords += inUse;
    system.Claimed.emplace_back(first, last);
    system.Stretches.push_back(index);
}

// The mirror stands in for the records its file system lacks.
void Search::JoinAsMirror(Building& system, std::size_t index)
{
    const Stretch& stretch = stretches_[index];
    // Walks the stretch in runs of unclaimed numbers, each joined as a fragment of its own. If the
    // system has just record 2, a mirror of 0 to 3 supplies 0 to 1 and then 3.
    for (std::uint64_t first = stretch.First; first <= stretch.Last;) {
        if (system.Claims(first, first)) {
            ++first;
            continue;
        }
        std::uint64_t last = first;
        while (last < stretch.Last && !system.Claims(last + 1, last + 1)) ++last;
        Join(system, index, first, last);
        first = last + 1;
    }
}

// Whether the stretch lies where the file system's $MFTMirr does, as its record 1 says,
// or as the copy of record 1 the stretch itself holds says.
bool Search::IsMirrorOf(const Building& system, std::size_t index) const
{
    const FoundFileSystem& found = system.Found;
    const Stretch& stretch = stretches_[index];
    const auto clusterBytes = static_cast<std::int64_t>(system.ClusterBytes);
    // Without a cluster size no cluster number can be turned into a byte, so a system of unknown
    // geometry has no recognisable mirror.
    if (clusterBytes <= 0 || found.Geometry.FileRecordBytes != static_cast<std::int32_t>(stretch.RecordBytes)) return false;
    const auto liesAt = [&](std::int64_t cluster) {
        // The bound is tested before the multiplication so that a wild cluster number cannot
        // overflow it. Comparing with Origin works even if the mirror's record 0 itself was not
        // found.
        return cluster > 0 && cluster < LargestPlacedByte / clusterBytes &&
               static_cast<std::int64_t>(found.VolumeStart) + cluster * clusterBytes == stretch.Origin;
    };
    if (liesAt(found.Geometry.MFTMirrorCluster)) return true;
    for (auto [at, end] = CluesOf(systemClues_, index); at != end; ++at) {
        const SystemRecordClue& clue = finds_.SystemRecords[at->second];
        if (clue.Number == 1 && liesAt(clue.Runs.front().LCN)) return true;
    }
    return false;
}

// Returns an index, not a reference, since the next push_back may move the systems. The founding
// stretch is joined first and so becomes the main one.
std::size_t Search::NewSystem(std::size_t index, const Placement& placement)
{
    Building system;
    system.Found.Source = placement.Source;
    system.Found.AgreeingClues = placement.Agreeing;
    system.Found.Clues = placement.Clues;
    // Set even for an unknown geometry: the record size is known from the records themselves.
    system.Found.Geometry.FileRecordBytes = static_cast<std::int32_t>(stretches_[index].RecordBytes);
    if (placement.Known()) {
        system.Found.VolumeStart = placement.Start;
        system.ClusterBytes = placement.ClusterBytes;
        if (placement.Source == GeometrySource::Inferred) {
            system.Found.Geometry.BytesPerSector = static_cast<std::int32_t>(InferredSectorBytes);
            system.Found.Geometry.SectorsPerCluster = static_cast<std::int32_t>(placement.ClusterBytes / InferredSectorBytes);
        } else {
            system.Found.Geometry = placement.Boot;
        }
    }
    // The move leaves the local empty, so the join has to go through systems_.back().
    systems_.push_back(std::move(system));
    Join(systems_.back(), index, stretches_[index].First, stretches_[index].Last);
    return systems_.size() - 1;
}

// The MFT's runs, its mirror's place and the volume's size, from the system records its
// stretches hold: the main stretch's own first.
void Search::Complete(Building& system)
{
    FoundFileSystem& found = system.Found;
    // One slot per record number up to $Bitmap. The first clue met wins, so the main stretch's own
    // record is preferred to a mirror's copy.
    const SystemRecordClue* records[BitmapRecord + 1] = {};
    for (std::size_t stretch : system.Stretches)
        for (auto [at, end] = CluesOf(systemClues_, stretch); at != end; ++at) {
            const SystemRecordClue& clue = finds_.SystemRecords[at->second];
            if (clue.Number <= BitmapRecord && !records[clue.Number]) records[clue.Number] = &clue;
        }
    if (records[0]) found.MFTExtents = records[0]->Runs;
    // A boot sector already supplied the rest of the geometry; the steps below would replace it
    // with weaker deductions.
    if (found.Source != GeometrySource::Inferred) return;
    const std::uint64_t clusterBytes = system.ClusterBytes;
    // The MFT starts with the stretch of its lowest records.
    const Stretch& main = stretches_[*std::min_element(system.Stretches.begin(), system.Stretches.end(), [&](std::size_t a, std::size_t b) {
        return stretches_[a].First < stretches_[b].First;
    })];
    // Record 0 states where the MFT starts. Failing that, the origin is turned back into a
    // cluster: origin 1052672 in a volume starting at 4096 with 4096-byte clusters gives cluster
    // 256.
    if (records[0]) found.Geometry.MFTCluster = records[0]->Runs.front().LCN;
    else if (main.Origin >= static_cast<std::int64_t>(found.VolumeStart))
        found.Geometry.MFTCluster = static_cast<std::int64_t>((static_cast<std::uint64_t>(main.Origin) - found.VolumeStart) / clusterBytes);
    if (records[1]) found.Geometry.MFTMirrorCluster = records[1]->Runs.front().LCN;
    // $Bitmap holds a bit per cluster, rounded up to whole 8 bytes; without it, the volume
    // reaches at least as far as the furthest cluster any of its records names.
    std::uint64_t clusters = 0;
    if (records[BitmapRecord] && records[BitmapRecord]->DataBytes > 0) clusters = records[BitmapRecord]->DataBytes * 8;
    else
        for (std::size_t stretch : system.Stretches) clusters = std::max(clusters, stretches_[stretch].FurthestCluster);
    const std::uint64_t sectorsPerCluster = clusterBytes / InferredSectorBytes;
    // Tested by division because the product could overflow; a size that does not fit leaves
    // TotalSectors as it was. For example, 32768 bytes of $Bitmap mean 262144 clusters, or 2097152
    // sectors at 8 per cluster.
    if (clusters <= static_cast<std::uint64_t>(INT64_MAX) / sectorsPerCluster)
        found.Geometry.TotalSectors = static_cast<std::int64_t>(clusters * sectorsPerCluster);
}

// Works from the surest evidence to the weakest, and the order of the passes matters: mirrors can
// be recognised once systems exist, and leftovers can follow MFT runs that may have come from a
// mirror's record 0.
std::vector<FoundFileSystem> Search::Run()
{
    BuildStretches();
    IndexClues();
    IndexBootSectors();
    std::vector<std::size_t> order(stretches_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stretches with the most records go first, so within a geometry the largest one founds the
    // system and the smaller ones join it.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return stretches_[a].Count > stretches_[b].Count; });

    std::vector<bool> placed(stretches_.size(), false);
    std::vector<Placement> placements(stretches_.size());
    // Placed stretches: one file system per geometry, as long as no record is claimed twice.
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>, std::vector<std::size_t>> byGeometry;
    const auto placeByGeometry = [&](std::size_t index) -> std::size_t {
        const Placement& placement = placements[index];
        const Stretch& stretch = stretches_[index];
        // The reference stays valid while NewSystem runs, as that touches systems_ and not this
        // map.
        auto& same = byGeometry[{placement.Start, placement.ClusterBytes, stretch.RecordBytes}];
        for (std::size_t system : same)
            if (!systems_[system].Claims(stretch.First, stretch.Last)) {
                Building& joined = systems_[system];
                // A boot sector's word is surer than an inference of the same geometry.
                if (placement.Source < joined.Found.Source) {
                    joined.Found.Source = placement.Source;
                    if (placement.Source != GeometrySource::Inferred) {
                        const std::int32_t recordBytes = joined.Found.Geometry.FileRecordBytes;
                        joined.Found.Geometry = placement.Boot;
                        // The key already guarantees the same volume start, cluster size and
                        // record size, so just the description changes. The clue counts belonged
                        // to the inference and are cleared.
                        joined.Found.Geometry.FileRecordBytes = recordBytes;
                        joined.Found.AgreeingClues = joined.Found.Clues = 0;
                    }
                }
                Join(joined, index, stretch.First, stretch.Last);
                return system;
            }
        // Records it shares with a file system of its geometry are that one's mirror if
        // they lie where its $MFTMirr does; otherwise they are another file system's.
        for (std::size_t system : same) {
            // IsMirrorOf reads the mirror's cluster from the geometry, and for an inferred system
            // Complete is what puts it there.
            Complete(systems_[system]);
            if (IsMirrorOf(systems_[system], index)) {
                JoinAsMirror(systems_[system], index);
                return system;
            }
        }
        same.push_back(NewSystem(index, placement));
        return same.back();
    };
    for (std::size_t index : order) {
        // So few records could be a mirror's copies, and placing them now might found a system on
        // a mirror. They wait until the larger stretches have theirs.
        if (stretches_[index].MirrorLike()) continue;
        placements[index] = Place(index);
        if (!placements[index].Known()) continue;
        placeByGeometry(index);
        placed[index] = true;
    }

    // A mirror-like stretch where a placed file system's $MFTMirr lies is its mirror: it
    // stands in for the records that file system lacks.
    for (Building& system : systems_) Complete(system);
    // Candidates by where their mirror would lie: where their record 1 says, or at each
    // cluster size where a stretch's own copy of record 1 says.
    std::unordered_multimap<std::int64_t, std::size_t> mirrorAt;
    // Systems by volume start and cluster size, for mirrors located through the stretch's own
    // record 1.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::size_t>> byStart;
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        const Building& system = systems_[i];
        const auto clusterBytes = static_cast<std::int64_t>(system.ClusterBytes);
        const std::int64_t mirror = system.Found.Geometry.MFTMirrorCluster;
        if (mirror > 0 && mirror < LargestPlacedByte / clusterBytes)
            mirrorAt.emplace(static_cast<std::int64_t>(system.Found.VolumeStart) + mirror * clusterBytes, i);
        byStart[{system.Found.VolumeStart, system.ClusterBytes}].push_back(i);
    }
    // Several lookups can lead to the same stretch, so it checks placed each time and the first
    // system that fits keeps it.
    const auto tryMirror = [&](std::size_t index, std::size_t system) {
        if (placed[index] || !IsMirrorOf(systems_[system], index)) return;
        placed[index] = true;
        JoinAsMirror(systems_[system], index);
    };
    // Larger stretches whose geometry could not be found are tried here as well.
    for (std::size_t index : order) {
        if (placed[index]) continue;
        const Stretch& stretch = stretches_[index];
        for (auto [at, end] = mirrorAt.equal_range(stretch.Origin); at != end; ++at) tryMirror(index, at->second);
        for (auto [at, end] = CluesOf(systemClues_, index); at != end; ++at) {
            const SystemRecordClue& clue = finds_.SystemRecords[at->second];
            const std::int64_t lcn = clue.Runs.front().LCN;
            if (clue.Number != 1 || lcn <= 0) continue;
            // The copy of record 1 gives the mirror's cluster but not the cluster size, so each
            // size is tried. Cluster 2 at origin 1056768 means a volume start of 1048576 with
            // 4096-byte clusters. Doubling the size only lowers the start, so the search ends once
            // it is negative.
            for (std::uint64_t size = SmallestInferredCluster; size <= LargestInferredCluster; size *= 2) {
                if (lcn >= LargestPlacedByte / static_cast<std::int64_t>(size)) break;
                const std::int64_t start = stretch.Origin - lcn * static_cast<std::int64_t>(size);
                if (start < 0) break;
                if (const auto found = byStart.find({static_cast<std::uint64_t>(start), size}); found != byStart.end())
                    for (std::size_t system : found->second) tryMirror(index, system);
            }
        }
    }

    // A mirror may just have supplied record 0, whose runs the next step needs.
    for (Building& system : systems_) Complete(system);

    // The rest: where a file system's MFT runs put them, else by their own clues, else as
    // file systems of their own whose geometry is not known.
    struct RunPlace {
        std::size_t System;
        std::uint64_t FirstRecord, EndRecord;
    };
    std::unordered_multimap<std::int64_t, RunPlace> runsAt;
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        const auto clusterBytes = static_cast<std::int64_t>(systems_[i].ClusterBytes);
        const auto recordBytes = static_cast<std::uint64_t>(systems_[i].Found.Geometry.FileRecordBytes);
        if (clusterBytes <= 0 || recordBytes == 0) continue;
        std::int64_t vcn = 0;
        // Each run is keyed by the origin its records would show. With 4096-byte clusters and
        // 1024-byte records, a run at LCN 1000 and VCN 64 of a volume starting at byte 0 gives
        // (1000 - 64) * 4096 = 3833856, and its first record is 64 * 4096 / 1024 = 256. Holes get
        // no entry but still advance the VCN.
        for (const DataRun& run : systems_[i].Found.MFTExtents) {
            if (!run.IsHole() && run.LCN < LargestPlacedByte / clusterBytes && run.Count < INT64_MAX / clusterBytes - vcn)
                runsAt.emplace(static_cast<std::int64_t>(systems_[i].Found.VolumeStart) + (run.LCN - vcn) * clusterBytes,
                               RunPlace{i, static_cast<std::uint64_t>(vcn * clusterBytes) / recordBytes,
                                        static_cast<std::uint64_t>((vcn + run.Count) * clusterBytes) / recordBytes});
            // Past this point the byte offset within the MFT would no longer fit, so the remaining
            // runs are ignored.
            if (run.Count >= INT64_MAX / clusterBytes - vcn) break;
            vcn += run.Count;
        }
    }
    for (std::size_t index : order) {
        if (placed[index]) continue;
        const Stretch& stretch = stretches_[index];
        bool joined = false;
        for (auto [at, end] = runsAt.equal_range(stretch.Origin); at != end && !joined; ++at) {
            Building& system = systems_[at->second.System];
            if (system.Found.Geometry.FileRecordBytes != static_cast<std::int32_t>(stretch.RecordBytes)) continue;
            // The origin alone is not enough: the stretch's numbers must also fall within the run,
            // whose EndRecord is exclusive.
            if (stretch.First < at->second.FirstRecord || stretch.Last >= at->second.EndRecord) continue;
            if (system.Claims(stretch.First, stretch.Last)) continue;
            Join(system, index, stretch.First, stretch.Last);
            joined = true;
        }
        if (joined) continue;
        // Mirror-like stretches were skipped in the first pass and have no placement yet. The
        // others here were tried then and found none.
        if (stretch.MirrorLike()) placements[index] = Place(index);
        if (placements[index].Known()) {
            // The last refresh of the other systems is behind, so one that gains records here must
            // be completed again.
            Complete(systems_[placeByGeometry(index)]);
        } else {
            Complete(systems_[NewSystem(index, placements[index])]);
        }
    }

    std::vector<FoundFileSystem> found;
    found.reserve(systems_.size());
    for (Building& system : systems_) {
        // Fragments were added in the order the stretches joined, not by record number.
        std::sort(system.Found.Fragments.begin(), system.Found.Fragments.end(),
                  [](const MFTFragment& a, const MFTFragment& b) { return a.FirstRecord < b.FirstRecord; });
        found.push_back(std::move(system.Found));
    }
    // Systems come out in the order of their lowest fragment on the disk, whatever order they were
    // built in.
    std::sort(found.begin(), found.end(), [](const FoundFileSystem& a, const FoundFileSystem& b) {
        const auto firstByte = [](const FoundFileSystem& f) {
            std::uint64_t byte = UINT64_MAX;
            for (const MFTFragment& fragment : f.Fragments) byte = std::min(byte, fragment.DiskByte);
            return byte;
        };
        return firstByte(a) < firstByte(b);
    });
    return found;
}

} // namespace

// The search depends on records sorted by disk byte. Unsorted finds are copied and sorted, as the
// caller's are const; clues refer to records by disk byte and not by position, so reordering the
// records leaves them valid.
std::vector<FoundFileSystem> FindFileSystems(const HarvestFinds& finds)
{
    if (!std::is_sorted(finds.Records.begin(), finds.Records.end(),
                        [](const HarvestedRecord& a, const HarvestedRecord& b) { return a.DiskByte < b.DiskByte; })) {
        HarvestFinds sorted = finds;
        std::sort(sorted.Records.begin(), sorted.Records.end(),
                  [](const HarvestedRecord& a, const HarvestedRecord& b) { return a.DiskByte < b.DiskByte; });
        return Search(sorted).Run();
    }
    return Search(finds).Run();
}

} // namespace velmora
