/*
 * Reads the volume's $Bitmap through the loaded MFT and accepts it only when there is a bit for
 * every cluster. ReadVolumeBitmap decodes record 6 into a stream layout, then takes the bytes from
 * the record itself or from the clusters its runs name; the first failure ends the read with a
 * problem and no bitmap. LoadVolumeBitmap puts either outcome into the scan state, so the MFT has
 * to be loaded before it runs.
 */
#include "scan/VolumeBitmapReader.h"

#include "scan/LoadedRecords.h"
#include "volume/RecordLayout.h"
#include "volume/SectorReader.h"
#include "volume/StreamLayout.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// Reads go to the device in pieces of about this size.
constexpr std::uint64_t ReadPieceBytes = 1u << 20;

BitmapRead Failed(BitmapProblem problem, std::uint64_t at = 0)
{
    BitmapRead read;
    read.Problem = problem;
    read.At = at;
    return read;
}

} // namespace

BitmapRead ReadVolumeBitmap(const ScanState& state)
{
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    const std::uint64_t clusterCount = geometry.ClusterCount();
    const std::uint64_t clusterBytes = geometry.ClusterBytes();
    // Without a geometry there is no size to check against, and the piece size below divides by
    // clusterBytes.
    if (clusterCount == 0 || clusterBytes == 0) return Failed(BitmapProblem::RecordDamaged);
    // Rounded up to whole bytes: 10 clusters need 2 bytes.
    const std::uint64_t needed = (clusterCount + 7) / 8;

    std::vector<std::byte> record;
    if (!ReadLoadedRecord(state, BitmapRecord, record)) return Failed(BitmapProblem::RecordDamaged);
    const LayoutResult decoded = DecodeStreamLayout(record, BitmapRecord, u"", LoadedRecordSource(state));
    if (decoded.Problem == LayoutProblem::NoData) return Failed(BitmapProblem::NoData);
    if (decoded.Problem != LayoutProblem::None) return Failed(BitmapProblem::RecordDamaged);
    const StreamLayout& layout = decoded.Layout;
    // A negative size from a damaged record counts as 0, so it is reported as Short instead of
    // wrapping to a huge length.
    const auto declared = static_cast<std::uint64_t>(std::max<std::int64_t>(layout.Size, 0));
    // At is given in clusters, eight to a byte: for 1000 clusters 125 bytes are needed, and a
    // stream of 100 bytes reports 800.
    if (declared < needed) return Failed(BitmapProblem::Short, declared * 8);

    std::vector<std::uint8_t> bits(static_cast<std::size_t>(needed));
    std::uint64_t filled = 0;
    if (layout.Resident) {
        filled = std::min<std::uint64_t>(layout.ResidentBytes.size(), needed);
        std::memcpy(bits.data(), layout.ResidentBytes.data(), static_cast<std::size_t>(filled));
    } else {
        // Whole clusters per read: 256 for clusters of 4096 bytes, and at least one where a
        // cluster is larger than the piece.
        const std::uint64_t piece = std::max<std::uint64_t>(ReadPieceBytes / clusterBytes, 1);
        std::vector<std::byte> buffer(static_cast<std::size_t>(piece * clusterBytes));
        for (const DataRun& run : layout.Runs) {
            if (filled >= needed) break;
            // A $Bitmap is never sparse: a hole in it is damage.
            if (run.IsHole() || run.Count <= 0) return Failed(BitmapProblem::RecordDamaged);
            for (std::uint64_t done = 0; done < static_cast<std::uint64_t>(run.Count) && filled < needed;) {
                const std::uint64_t clusters = std::min<std::uint64_t>(piece, static_cast<std::uint64_t>(run.Count) - done);
                const std::uint64_t lcn = static_cast<std::uint64_t>(run.LCN) + done;
                const auto bytes = std::span(buffer).first(static_cast<std::size_t>(clusters * clusterBytes));
                // A negative LCN turns into a huge unsigned number, so this one comparison rejects
                // it along with clusters past the volume's end, before anything is read.
                if (lcn >= clusterCount ||
                    !ReadSectors(state.ScannedVolume, static_cast<std::uint64_t>(ClusterToSector(geometry, static_cast<std::int64_t>(lcn))), bytes))
                    return Failed(BitmapProblem::Unreadable, lcn * clusterBytes);
                // Reads cover whole clusters, but the last one may hold more than the bitmap
                // needs; the rest must not run past the end of bits.
                const std::uint64_t take = std::min<std::uint64_t>(bytes.size(), needed - filled);
                std::memcpy(bits.data() + filled, bytes.data(), static_cast<std::size_t>(take));
                filled += take;
                done += clusters;
            }
        }
    }
    // The declared size was enough, yet the resident bytes or the runs may still end early.
    if (filled < needed) return Failed(BitmapProblem::Short, filled * 8);
    BitmapRead read;
    read.Bitmap = VolumeBitmap(std::move(bits), clusterCount);
    return read;
}

void LoadVolumeBitmap(ScanState& state)
{
    BitmapRead read = ReadVolumeBitmap(state);
    state.BitmapProblem = {read.Problem, read.At, state.ScannedVolume.Geometry.ClusterCount()};
    state.Bitmap = std::move(read.Bitmap);
}

} // namespace velmora
