/*
 * Opens a path, works out what kind of source it is, and lists its volumes with what each holds.
 * OpenSource picks a device to read through and hands it to DescribeSource, which reads the
 * partition table, builds the volume list and runs ProbeVolume over it. SearchUnlistedVolumes is a
 * later, separate step on a finished Source: it searches the gaps UnlistedStretches computes and
 * appends what it finds to the same list. The volumes read through the source's shared device, so
 * partition offsets are translated in one place, ByteRangeDevice.
 */
#include "source/Source.h"

#include "platform/BytesProbe.h"
#include "platform/DescriptorRead.h"
#include "platform/FileVolumeDevice.h"
#include "volume/ByteRangeDevice.h"
#include "source/ContainerDevice.h"
#include "source/SplitRawDevice.h"
#include "text/Utf.h"
#include "volume/BootSector.h"
#include "volume/RecordLayout.h"
#include "volume/VolumeLabel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr std::size_t HeadBytes = 4096;
constexpr std::size_t TailBytes = 512;
constexpr std::size_t FileSystemNameOffset = BootSectorField::OemId;
// Partitions are aligned to 1 MiB: a stretch no larger is their alignment, not a lost volume.
constexpr std::uint64_t SmallestUnlistedStretch = 1u << 20;

// Missing paths and absent devices become NotFound, refusals become PermissionDenied; other codes
// keep the system's text, since the failure kind alone would not explain them.
SourceError ErrorFromErrno(int error)
{
    if (error == ENOENT || error == ENOTDIR || error == ENXIO || error == ENODEV) return {SourceFailure::NotFound, {}, {}};
    if (error == EACCES || error == EPERM) return {SourceFailure::PermissionDenied, {}, {}};
    return {SourceFailure::ReadFailed, {}, std::strerror(error)};
}

bool HasName(std::span<const std::byte> head, std::string_view name)
{
    // The length test comes first so that memcmp stays inside the head of a very small volume.
    return head.size() >= FileSystemNameOffset + name.size() &&
           std::memcmp(head.data() + FileSystemNameOffset, name.data(), name.size()) == 0;
}

} // namespace

void ProbeVolume(SourceVolume& volume, VolumeProbing probing)
{
    // A volume under 4096 bytes gets a buffer of its own size; an empty one is left as
    // FileSystemKind::None.
    std::vector<std::byte> head(static_cast<std::size_t>(std::min<std::uint64_t>(HeadBytes, volume.SizeBytes)));
    if (head.empty() || !ReadAvailable(*volume.Device, 0, head)) return;
    // A volume found by its backup boot sector alone is NTFS though its first sector is gone.
    if (HasNTFSOemId(head) || volume.FoundBySearch) {
        volume.FileSystem = FileSystemKind::NTFS;
    } else if (HasName(head, "-FVE-FS-")) {
        volume.FileSystem = FileSystemKind::BitLocker;
    }
    // Signatures mode stops here once NTFS or BitLocker is known, before the label and libblkid
    // work. A volume still None goes on, as libblkid is the one way left to name it.
    if (volume.FileSystem != FileSystemKind::None && probing == VolumeProbing::Signatures) return;

    // NTFS keeps its label in $Volume, which Windows puts gigabytes in: read where the
    // volume's own MFT says.
    std::optional<std::string> ntfsLabel;
    if (volume.FileSystem == FileSystemKind::NTFS) {
        Volume ntfs;
        ntfs.Device = volume.Device;
        ntfs.DeviceBytes = volume.SizeBytes;
        if (ReadBootSector(ntfs))
            if (const auto label = ReadVolumeLabel(ntfs)) ntfsLabel = ToUtf8(*label);
    }

    // libblkid names the other file systems, and any other signature an NTFS volume holds.
    head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(BytesProbeHeadSize, volume.SizeBytes)));
    // A head that grew past 4096 bytes is read again from offset 0. Otherwise resize kept the
    // bytes already read and they serve as they are.
    if (head.size() > HeadBytes && !ReadAvailable(*volume.Device, 0, head)) return;
    const VolumeProbe probe = ProbeBytesWithBlkid(head);
    // BitLocker passes through here too: it keeps its kind and takes just the label, because Other
    // replaces nothing but None.
    if (volume.FileSystem != FileSystemKind::NTFS) {
        if (volume.FileSystem == FileSystemKind::None && !probe.Type.empty()) {
            volume.FileSystem = FileSystemKind::Other;
            volume.FileSystemType = probe.Type;
        }
        volume.Label = probe.Label;
        return;
    }
    // Ambivalent types go first and the single Type last, and the first that is not "ntfs" wins:
    // {"ntfs", "ext2"} gives "ext2".
    std::vector<std::string> found = probe.AmbivalentTypes;
    if (!probe.Type.empty()) found.push_back(probe.Type);
    for (const std::string& type : found)
        if (type != "ntfs") {
            volume.SecondSignature = type;
            break;
        }
    // libblkid's label is NTFS's only when NTFS is what it found, and then only when
    // $Volume could not be read here.
    volume.Label = ntfsLabel ? *ntfsLabel : probe.Type == "ntfs" ? probe.Label : std::string();
}

Source DescribeSource(std::string path, SourceFormat format, std::shared_ptr<const VolumeDevice> device,
                      std::uint64_t sizeBytes, VolumeProbing probing)
{
    Source source;
    source.Path = std::move(path);
    source.Format = format;
    source.SizeBytes = sizeBytes;
    source.Device = std::move(device);
    // The parameter was moved from above, so from here on the device is reached through
    // source.Device.
    source.Table = ReadPartitionTable(*source.Device, sizeBytes);
    // Without a table the source is one volume numbered 0, read through the source's own device
    // with no offset.
    if (source.Table.Scheme == PartitionScheme::None) {
        SourceVolume whole;
        whole.SizeBytes = sizeBytes;
        whole.Device = source.Device;
        source.Volumes.push_back(std::move(whole));
    }
    for (const Partition& partition : source.Table.Partitions) {
        // An extended partition is a container for logical ones, which have their own entries;
        // listing it would cover the same bytes twice.
        if (partition.Extended) continue;
        SourceVolume volume;
        volume.PartitionNumber = partition.Number;
        volume.StartByte = partition.StartByte;
        volume.SizeBytes = partition.SizeBytes;
        volume.PartitionType = partition.TypeName;
        volume.PartitionName = partition.Name;
        volume.Device = std::make_shared<ByteRangeDevice>(source.Device, partition.StartByte, partition.SizeBytes);
        source.Volumes.push_back(std::move(volume));
    }
    for (SourceVolume& volume : source.Volumes) ProbeVolume(volume, probing);
    return source;
}

// Sweeps the partitions by start and keeps the gaps. With a 100 MiB source and partitions at 1-40,
// 10-20 and 60-100 MiB, the gap 0-1 is exactly 1 MiB and is dropped, the nested partition changes
// nothing, and 40-60 is returned.
std::vector<ByteStretch> UnlistedStretches(const Source& source)
{
    if (source.Table.Scheme == PartitionScheme::None) {
        // Found volumes are appended, so without a table the front volume is still the whole
        // source.
        const bool isVolume = !source.Volumes.empty() && (source.Volumes.front().FileSystem == FileSystemKind::NTFS ||
                                                          source.Volumes.front().FileSystem == FileSystemKind::BitLocker);
        if (isVolume || source.SizeBytes == 0) return {};
        return {ByteStretch{0, source.SizeBytes}};
    }
    std::vector<ByteStretch> covered;
    // The size is capped so that start plus size cannot wrap past the largest 64-bit value and
    // yield an End below Begin.
    for (const Partition& partition : source.Table.Partitions)
        if (!partition.Extended && partition.SizeBytes > 0)
            covered.push_back({partition.StartByte, partition.StartByte + std::min(partition.SizeBytes, UINT64_MAX - partition.StartByte)});
    std::sort(covered.begin(), covered.end(), [](const ByteStretch& a, const ByteStretch& b) { return a.Begin < b.Begin; });
    std::vector<ByteStretch> open;
    // The first byte not yet known to be covered.
    std::uint64_t from = 0;
    const auto addUpTo = [&](std::uint64_t to) {
        // In an image cut short a partition may begin past the end, so the gap is clamped to the
        // source. Testing `to > from` first keeps the unsigned subtraction from wrapping.
        to = std::min(to, source.SizeBytes);
        if (to > from && to - from > SmallestUnlistedStretch) open.push_back({from, to});
    };
    for (const ByteStretch& partition : covered) {
        addUpTo(partition.Begin);
        // Taking the maximum matters when a partition lies inside an earlier one: its smaller End
        // must not move the sweep back.
        from = std::max(from, partition.End);
    }
    addUpTo(source.SizeBytes);
    return open;
}

const VolumeSearchResult& SearchUnlistedVolumes(Source& source, const VolumeSearchControl& control, VolumeProbing probing)
{
    const std::vector<ByteStretch> stretches = UnlistedStretches(source);
    source.Search = SearchVolumes(*source.Device, source.SizeBytes, stretches, control);
    // Numbering goes on from the highest number in the table, not from the count: partitions 1, 2
    // and 5 make the first found volume 6. Without a table it is 1, as 0 means the whole source.
    int number = 0;
    for (const Partition& partition : source.Table.Partitions) number = std::max(number, partition.Number);
    const std::size_t listed = source.Volumes.size();
    for (const FoundVolume& found : source.Search->Volumes) {
        SourceVolume volume;
        volume.PartitionNumber = ++number;
        volume.StartByte = found.StartByte;
        volume.SizeBytes = found.SizeBytes;
        // Must be set before ProbeVolume runs, which takes this flag as proof of NTFS when the
        // first sector is gone.
        volume.FoundBySearch = true;
        volume.HowFound = found.HowFound;
        // Ranges are half open, so a volume starting exactly where another ends does not overlap
        // it. The whole-source volume, number 0, is passed over because it would overlap
        // everything. Volumes found earlier in this loop are compared too.
        const std::uint64_t end = found.StartByte + found.SizeBytes;
        for (const SourceVolume& before : source.Volumes)
            if (before.PartitionNumber > 0 && before.StartByte < end && found.StartByte < before.StartByte + before.SizeBytes) {
                volume.Overlaps = before.PartitionNumber;
                break;
            }
        volume.Device = std::make_shared<ByteRangeDevice>(source.Device, found.StartByte, found.SizeBytes);
        source.Volumes.push_back(std::move(volume));
    }
    // Starts at the old count, so volumes listed before the search are not probed again.
    for (std::size_t i = listed; i < source.Volumes.size(); ++i) ProbeVolume(source.Volumes[i], probing);
    return *source.Search;
}

std::uint64_t HeldBytes(const Source& source, const SourceVolume& volume)
{
    // Returning early keeps the subtraction below from wrapping. A 50-byte volume at byte 80 of a
    // 100-byte source holds 20 bytes.
    if (volume.StartByte >= source.SizeBytes) return 0;
    return std::min(volume.SizeBytes, source.SizeBytes - volume.StartByte);
}

SourceOpening OpenSource(const std::string& path, VolumeProbing probing)
{
    if (path.empty()) return SourceError{SourceFailure::NotFound, {}, {}};
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ErrorFromErrno(errno);
    struct stat info {};
    const bool isDevice = ::fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
    // Seeking to the end gives the size of a block device as well, for which st_size does not.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || (!isDevice && !S_ISREG(info.st_mode))) {
        // Saved now because ::close may change errno.
        const int error = end < 0 ? errno : EINVAL;
        ::close(fd);
        return end < 0 ? SourceError{SourceFailure::ReadFailed, {}, std::strerror(error)}
                       : SourceError{SourceFailure::NotFileOrDevice, {}, {}};
    }
    const auto sizeBytes = static_cast<std::uint64_t>(end);
    std::vector<std::byte> head(std::min<std::uint64_t>(HeadBytes, sizeBytes));
    std::vector<std::byte> tail(std::min<std::uint64_t>(TailBytes, sizeBytes));
    // Only a failed read is an error: what lies past the end now reads as zeros.
    const bool read = ReadDescriptorAt(fd, 0, head).Stop != DeviceReadStop::Failed &&
                      ReadDescriptorAt(fd, sizeBytes - tail.size(), tail).Stop != DeviceReadStop::Failed;
    const int readError = errno;
    ::close(fd);
    if (!read) return ErrorFromErrno(readError);

    // A block device skips the signature tests, so a disk that happens to start with an image
    // signature is still read byte for byte.
    if (isDevice) return DescribeSource(path, SourceFormat::BlockDevice, std::make_shared<FileVolumeDevice>(path), sizeBytes, probing);

    const SourceFormat format = RecognizeImageFormat(head, tail);
    if (!IsReadableFormat(format)) return SourceError{SourceFailure::NotReadableFormat, format, {}};
    if (IsContainerFormat(format)) {
        auto opened = OpenContainer(format, path);
        if (auto* reason = std::get_if<ContainerProblem>(&opened))
            return SourceError{SourceFailure::ContainerDamaged, format, {}, std::move(*reason)};
        auto device = std::get<std::shared_ptr<ContainerDevice>>(std::move(opened));
        // Taken before the call that moves the device away, since the order in which arguments are
        // evaluated is not fixed.
        const std::uint64_t mediaBytes = device->MediaBytes();
        return DescribeSource(path, format, std::move(device), mediaBytes, probing);
    }
    // Just raw images get this far. A lone .001 file yields no pieces and falls through to the
    // plain raw case.
    if (auto pieces = FindSplitPieces(path)) {
        auto device = std::make_shared<SplitRawDevice>(std::move(*pieces));
        const std::uint64_t total = device->TotalBytes();
        return DescribeSource(path, SourceFormat::SplitRawImage, std::move(device), total, probing);
    }
    return DescribeSource(path, SourceFormat::RawImage, std::make_shared<FileVolumeDevice>(path), sizeBytes, probing);
}

} // namespace velmora
