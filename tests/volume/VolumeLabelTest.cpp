/*
 * Checks ReadVolumeLabel from both sides: the labels of real image files, and an in-memory image
 * with one field of its $Volume record damaged per case. Both tests go through LabelOf, which
 * reads the boot sector into a Volume and then asks for the label. Results stay optional
 * throughout, because an empty label (no name set) and no label (record refused) are different
 * outcomes.
 */
#include "volume/VolumeLabel.h"

#include "FakeDevices.h"
#include "WholeFile.h"
#include "FixtureManifest.h"
#include "RecordBuilder.h"
#include "RunCommand.h"
#include "platform/FileVolumeDevice.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/BootSector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace velmora {
namespace {

using test::PutLE;
using test::RecordingDevice;

// The boot sector has to be read first, on the same Volume that ReadVolumeLabel then gets. A
// failure in either step comes back as nullopt, so a caller cannot tell which one refused.
std::optional<std::u16string> LabelOf(std::shared_ptr<const VolumeDevice> device, std::uint64_t bytes)
{
    Volume volume;
    volume.Device = std::move(device);
    volume.DeviceBytes = bytes;
    if (!ReadBootSector(volume)) return std::nullopt;
    return ReadVolumeLabel(volume);
}

// Cuts each UTF-16 unit to one char, which is faithful only for ASCII labels such as those used
// here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// What ntfs-3g's ntfslabel reads as the label, when it is installed: the outside reference.
std::optional<std::string> NtfslabelSays(const std::string& image)
{
    // A missing tool or a failed run gives nullopt, and the caller then skips the comparison
    // instead of failing.
    if (!std::filesystem::exists("/usr/sbin/ntfslabel")) return std::nullopt;
    const auto result = test::RunCommand("/usr/sbin/ntfslabel", {"--force", image});
    if (result.exitCode != 0) return std::nullopt;
    std::string label = result.out;
    while (!label.empty() && label.back() == '\n') label.pop_back();
    return label;
}

// Each fixture's label as mkntfs -L gave it; the 2 MiB-cluster volume keeps its MFT at
// 4 MiB, beyond the first MiB that a probe of the volume's head sees.
TEST(ReadVolumeLabel, ReadsTheNameThatMkntfsGaveEveryFixture)
{
    struct Case {
        std::string image;
        std::string label;
    };
    std::vector<Case> cases;
    const std::map<std::string, std::string> labels = {
        {"basic", "Basic"},     {"cluster512", "Cluster512"}, {"cluster64k", "Cluster64K"}, {"demo", "Demo"},
        {"restore", "Restore"}, {"sector4k", "Sector4K"},     {"verdict", "Verdict"},       {"extension", "Extension"}};
    // at() throws for a fixture whose volume has no entry in labels, so a new fixture volume needs
    // one there.
    for (const auto& fixture : test::AllFixtures()) cases.push_back({fixture.ImagePath(), labels.at(fixture.volume)});
    for (const auto& [name, label] : {std::pair{"cluster2m.img", "Cluster2M"}, std::pair{"huge.img", "Huge"}})
        if (const std::string image = test::FixtureDir() + "/sources/" + name; std::filesystem::exists(image))
            cases.push_back({image, label});
    // Without this, a short or empty fixture list would let the loop pass with little or nothing
    // checked.
    ASSERT_GE(cases.size(), labels.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const auto label = LabelOf(std::make_shared<FileVolumeDevice>(c.image), std::filesystem::file_size(c.image));
        ASSERT_TRUE(label);
        EXPECT_EQ(Narrow(*label), c.label);
        if (const auto reference = NtfslabelSays(c.image)) {
            EXPECT_EQ(Narrow(*label), *reference);
        }
    }
}

// A damaged $Volume record gives no label rather than a wrong one; a volume without a
// $VOLUME_NAME has none.
TEST(ReadVolumeLabel, ADamagedVolumeRecordGivesNoLabel)
{
    const auto basic = test::Fixture("basic");
    const auto intact = test::ReadWholeFileBytes(basic.ImagePath());
    // Byte offset of the record in the image: with the MFT at cluster 4, 8 sectors of 512 bytes
    // and 1024-byte records, 16384 + 3 * 1024 = 19456.
    const std::size_t record = static_cast<std::size_t>(basic.mftCluster * basic.sectorsPerCluster * basic.bytesPerSector +
                                                        VolumeRecordNumber * basic.mftRecordSize);
    // The $VOLUME_NAME attribute, found by walking record 3 as NTFS lays it out.
    const LittleEndianReader reader(
        std::span<const std::byte>(intact).subspan(record, static_cast<std::size_t>(basic.mftRecordSize)));
    // Offsets here count from the start of the record, and each attribute's length leads to the
    // next. The walk has no end check, so it relies on this fixture having a $VOLUME_NAME.
    std::size_t name = *reader.U16(RecordField::FirstAttribute);
    while (*reader.U32(name) != AttributeType::VolumeName) name += *reader.U32(name + AttributeField::Length);
    const std::size_t attribute = record + name;

    struct Case {
        const char* name;
        std::function<void(std::vector<std::byte>&)> damage;
        std::optional<std::string> label;
    };
    // "Basic" takes 10 bytes, so a value length of 9 splits its last unit, while 0x200 claims 512
    // bytes. An update sequence count of 9 stands for 8 strides of 512 bytes, 4096 in all, more
    // than a 1024-byte record holds.
    const Case cases[] = {
        {"intact", [](auto&) {}, "Basic"},
        {"no $VOLUME_NAME", [&](auto& d) { PutLE(d, attribute + AttributeField::Type, 0x61, 4); }, ""},
        {"no FILE signature", [&](auto& d) { PutLE(d, record, 0, 4); }, std::nullopt},
        {"not in use", [&](auto& d) { PutLE(d, record + RecordField::Flags, 0, 2); }, std::nullopt},
        {"fixups past the record", [&](auto& d) { PutLE(d, record + RecordField::UpdateSequenceCount, 9, 2); },
         std::nullopt},
        {"name marked non-resident", [&](auto& d) { PutLE(d, attribute + AttributeField::NonResident, 1, 1); },
         std::nullopt},
        {"name longer than its attribute", [&](auto& d) { PutLE(d, attribute + AttributeField::ValueLength, 0x200, 4); },
         std::nullopt},
        {"half a UTF-16 unit", [&](auto& d) { PutLE(d, attribute + AttributeField::ValueLength, 9, 4); }, std::nullopt},
        {"attribute chain broken before it", [&](auto& d) { PutLE(d, record + RecordField::FirstAttribute, 0x3FF, 2); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one damage from carrying over into the next.
        auto bytes = intact;
        c.damage(bytes);
        // Taken before the move below, which gives the bytes away.
        const auto size = bytes.size();
        const auto label = LabelOf(std::make_shared<RecordingDevice>(std::move(bytes)), size);
        EXPECT_EQ(label ? std::optional(Narrow(*label)) : std::nullopt, c.label);
    }

    // A read of record 3 that fails gives no label either.
    auto device = std::make_shared<RecordingDevice>(intact);
    // Refuses just the reads whose range covers the record's first byte, so the boot sector can
    // still be read.
    device->refuse = [&](std::uint64_t offset, std::size_t size) { return offset <= record && record < offset + size; };
    EXPECT_FALSE(LabelOf(device, intact.size()));
}

} // namespace
} // namespace velmora
