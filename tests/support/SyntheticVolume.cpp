/*
 * Assembles a small NTFS-like disk image in memory. The constructor, Folder and File turn their
 * arguments into record bytes, kept by record number, and Build lays these out behind a boot
 * sector; WriteTo saves that image. Sequence numbers are remembered as folders and files are
 * added, so a parent with a sequence other than 1 has to be added before its children, or they
 * must be given parentSequence.
 */
#include "SyntheticVolume.h"

#include "BootSectorBytes.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace velmora::test {

SyntheticVolume::SyntheticVolume(std::int64_t records, std::size_t recordSize, std::int32_t bytesPerSector,
                                 std::int32_t sectorsPerCluster)
    : records_(records), recordSize_(recordSize), bytesPerSector_(bytesPerSector), sectorsPerCluster_(sectorsPerCluster)
{
    const std::int64_t clusters = MFTClusters();
    // Four bytes of length and three of offset: enough for any test MFT.
    std::vector<std::byte> runList = Bytes({0x34});
    // Run list numbers are little-endian. By default 64 records of 1024 bytes fill 128 clusters of
    // 512, so the list reads 34, 80 00 00 00, 04 00 00, 00.
    for (int i = 0; i < 4; ++i) runList.push_back(static_cast<std::byte>((clusters >> (8 * i)) & 0xFF));
    for (int i = 0; i < 3; ++i) runList.push_back(static_cast<std::byte>((MFTCluster >> (8 * i)) & 0xFF));
    // A zero header byte ends the run list.
    runList.push_back(std::byte{0});
    Record(0, RecordBuilder(recordSize_).Flags(1).FileName(5, 5, u"$MFT")
                  .NonResident(0x80, static_cast<std::uint64_t>(records_) * recordSize_, runList));
    // Remembered so that children added under record 5 refer to the root by sequence 5 instead of
    // the fallback 1.
    sequences_[5] = 5;
    Record(5, RecordBuilder(recordSize_).Flags(3).Sequence(5).FileName(5, 5, u".")
                  .Resident(0x90, std::vector<std::byte>(0x20)));
}

std::int64_t SyntheticVolume::MFTClusters() const
{
    const std::int64_t bytes = records_ * static_cast<std::int64_t>(recordSize_);
    // Rounds up, so a partly filled last cluster counts: 3 records of 1024 bytes in 2048-byte
    // clusters give (3072 + 2047) / 2048 = 2.
    return (bytes + ClusterBytes() - 1) / ClusterBytes();
}

std::uint16_t SyntheticVolume::SequenceOf(std::int64_t record) const
{
    // The fallback equals the default in FileOptions. Records put in through Record or RawRecord
    // do not register a sequence, so their children get 1 too unless parentSequence is set.
    auto found = sequences_.find(record);
    return found == sequences_.end() ? 1 : found->second;
}

SyntheticVolume& SyntheticVolume::Folder(std::int64_t record, std::int64_t parent, const std::u16string& name,
                                         FileOptions options)
{
    // Stored before the names are built, so a folder that is its own parent refers to itself by
    // its new sequence.
    sequences_[record] = options.sequence;
    RecordBuilder builder(recordSize_);
    // Bit 1 marks a record in use and bit 2 a directory: a live folder has flags 3, a deleted one
    // 2.
    builder.Flags(static_cast<std::uint16_t>((options.inUse ? 1 : 0) | 2)).Sequence(options.sequence);
    if (options.created) builder.StandardInformation(*options.created);
    builder.FileName(static_cast<std::uint64_t>(parent), options.parentSequence.value_or(SequenceOf(parent)), name);
    // The alias is a second name attribute with the same parent reference; the final 2 is the DOS
    // namespace.
    if (!options.dosAlias.empty())
        builder.FileName(static_cast<std::uint64_t>(parent), options.parentSequence.value_or(SequenceOf(parent)),
                         options.dosAlias, 2);
    builder.Resident(0x90, std::vector<std::byte>(0x20), u"$I30");
    return Record(record, builder);
}

SyntheticVolume& SyntheticVolume::File(std::int64_t record, std::int64_t parent, const std::u16string& name,
                                       std::int64_t size, FileOptions options)
{
    sequences_[record] = options.sequence;
    RecordBuilder builder(recordSize_);
    builder.Flags(options.inUse ? 1 : 0).Sequence(options.sequence);
    if (options.created) builder.StandardInformation(*options.created);
    builder.FileName(static_cast<std::uint64_t>(parent), options.parentSequence.value_or(SequenceOf(parent)), name);
    if (!options.dosAlias.empty())
        builder.FileName(static_cast<std::uint64_t>(parent), options.parentSequence.value_or(SequenceOf(parent)),
                         options.dosAlias, 2);
    // Resident content is really stored, as `size` bytes of 'x'. Otherwise the size is only
    // declared, and the run list goes in as given, without being matched to it.
    if (options.resident)
        builder.Resident(0x80, std::vector<std::byte>(static_cast<std::size_t>(size), std::byte{'x'}));
    else
        builder.NonResident(0x80, static_cast<std::uint64_t>(size), options.runList);
    return Record(record, builder);
}

void SyntheticVolume::WriteTo(const std::string& path) const
{
    const auto bytes = Build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one check catches those
    // as well as a failed flush.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

SyntheticVolume& SyntheticVolume::Record(std::int64_t record, const RecordBuilder& builder)
{
    // Adding a record number again replaces its earlier bytes, including those the constructor
    // made for records 0 and 5.
    content_[record] = builder.Build();
    return *this;
}

SyntheticVolume& SyntheticVolume::RawRecord(std::int64_t record, const std::vector<std::byte>& bytes)
{
    content_[record] = bytes;
    return *this;
}

std::vector<std::byte> SyntheticVolume::Build() const
{
    const std::int64_t clusterBytes = ClusterBytes();
    const std::int64_t mftStart = MFTCluster * clusterBytes;
    // With the defaults: 2048 bytes before the MFT, 65536 for it and 32768 behind it, 100352 in
    // all. That is 196 sectors, and the boot sector declares 195, since NTFS leaves the last
    // sector out of its count.
    const std::int64_t totalBytes = mftStart + MFTClusters() * clusterBytes + 64 * clusterBytes;
    std::vector<std::byte> image(static_cast<std::size_t>(totalBytes));
    const auto cluster = static_cast<std::size_t>(clusterBytes);
    PutBootSector(image, {.bytesPerSector = static_cast<std::uint64_t>(bytesPerSector_),
                          .sectorsPerCluster = static_cast<std::uint64_t>(sectorsPerCluster_),
                          .totalSectors = static_cast<std::uint64_t>(totalBytes / bytesPerSector_ - 1),
                          .mftCluster = MFTCluster,
                          .mirrorCluster = 0,
                          .fileRecord = EncodedRecordSize(recordSize_, cluster),
                          .indexRecord = EncodedRecordSize(4096, cluster)});
    for (const auto& [number, bytes] : content_) {
        // Record 5 of the default volume lands at 2048 + 5 * 1024 = 7168. Numbers below the
        // constructor's record count stay within the MFT.
        const auto at = static_cast<std::size_t>(mftStart + number * static_cast<std::int64_t>(recordSize_));
        // Longer bytes are cut at the record size so they cannot spill into the next record;
        // shorter ones leave zeros behind them.
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), recordSize_)),
                  image.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return image;
}

} // namespace velmora::test
