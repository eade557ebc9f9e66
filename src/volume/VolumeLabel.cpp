/*
 * Finds record 3 by arithmetic from the boot sector's values, reads the whole sectors around it
 * and works on the record's bytes in place. The attribute walk calls back until a name turns up,
 * which leaves either a label or a damage mark. The result follows from these two first, then from
 * how the walk ended.
 */
#include "volume/VolumeLabel.h"

#include "volume/AttributeWalk.h"
#include "volume/ByteBuffer.h"
#include "volume/SectorReader.h"
#include "volume/UpdateSequence.h"

namespace velmora {

std::optional<std::u16string> ReadVolumeLabel(const Volume& volume)
{
    const VolumeGeometry& geometry = volume.Geometry;
    if (geometry.FileRecordBytes <= 0 || geometry.BytesPerSector <= 0) return std::nullopt;
    const auto recordBytes = static_cast<std::uint64_t>(geometry.FileRecordBytes);
    const auto sectorBytes = static_cast<std::uint64_t>(geometry.BytesPerSector);
    // NTFS keeps records 0 to 15 together at the MFT's start, so record 3 needs no run list.
    const std::uint64_t start =
        SectorByteOffset(static_cast<std::uint64_t>(ClusterToSector(geometry, geometry.MFTCluster)), geometry.BytesPerSector) +
        VolumeRecordNumber * recordBytes;
    // Reads cover whole sectors, and a record can be smaller than one: with 4096-byte sectors and
    // 1024-byte records, record 3 begins 3072 bytes into its sector and the buffer comes to 4096
    // bytes.
    const std::uint64_t skip = start % sectorBytes;
    ByteBuffer sectors(static_cast<std::size_t>((skip + recordBytes + sectorBytes - 1) / sectorBytes * sectorBytes));
    if (!ReadSectors(volume, start / sectorBytes, sectors)) return std::nullopt;

    const std::span<std::byte> record(sectors.data() + skip, static_cast<std::size_t>(recordBytes));
    const LittleEndianReader reader(record);
    if (!HasRecordSignature(record) || !IsRecordInUse(reader) || !ApplyUpdateSequence(record)) return std::nullopt;

    std::optional<std::u16string> label;
    bool damaged = false;
    const WalkOutcome walk = WalkAttributes(record, [&](const AttributeHeader& attribute) {
        if (attribute.Type != AttributeType::VolumeName) return true;
        // The name is always resident and whole UTF-16 units, inside its attribute.
        const auto resident = reader.U8(attribute.Position + AttributeField::NonResident);
        const auto length = reader.U32(attribute.Position + AttributeField::ValueLength);
        const auto offset = reader.U16(attribute.Position + AttributeField::ValueOffset);
        // The offset is tested first so that the subtraction cannot go below zero. With a Length
        // of 40 and an offset of 24, a value of 16 bytes fits and one of 18 does not.
        if (resident != 0 || !length || !offset || *length % 2 != 0 || *offset > attribute.Length ||
            *length > attribute.Length - *offset) {
            damaged = true;
            return false;
        }
        std::u16string name(*length / 2, u'\0');
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = static_cast<char16_t>(*reader.U16(attribute.Position + *offset + 2 * i));
        label = std::move(name);
        return false;
    });
    // Damage returns nothing here, so a name that was present but unreadable is not reported as an
    // empty label.
    if (label || damaged) return label;
    // A volume without a label may have no $VOLUME_NAME at all.
    if (walk == WalkOutcome::Ok) return std::u16string();
    return std::nullopt;
}

} // namespace velmora
