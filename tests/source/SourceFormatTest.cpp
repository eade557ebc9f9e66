/*
 * Checks how disk images are told apart by content, opened and refused. A table of signatures goes
 * straight to RecognizeImageFormat in memory; the other tests prepare an image in a scratch
 * folder, pass a path to OpenSource and look at whether the result holds a Source or a
 * SourceError. Most refusals are checked twice, by failure kind and by the sentence
 * SourceErrorReason makes of it. Cases whose fixture or outside program is absent are passed over,
 * so a green run may have covered fewer formats than the tables list.
 */
#include "RunCommand.h"
#include "SourceFixtures.h"
#include "WholeFile.h"
#include "source/Source.h"
#include "source/SourceMessages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdlib.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// One row of the table below. The name becomes part of the gtest test name, so it must be unique
// and hold only letters and digits.
struct SignatureCase {
    const char* name;
    // Counted from the start of the chosen buffer, so 0 with atEnd set means the first of the last
    // 512 bytes.
    std::size_t offset;
    // A std::string rather than a char pointer, because several signatures contain zero bytes and
    // the length has to travel with them.
    std::string signature;
    bool atEnd; // in the last 512 bytes rather than the first
    SourceFormat expected;
};

// gtest finds this through the argument's namespace, so it must stay beside the type; without it a
// failure prints the struct as raw bytes.
void PrintTo(const SignatureCase& c, std::ostream* os) { *os << c.name; }

class Signatures : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(Signatures, TellTheFormatByContent)
{
    const SignatureCase& c = GetParam();
    std::vector<std::byte> head(4096), tail(512);
    std::vector<std::byte>& where = c.atEnd ? tail : head;
    // Everything around the signature stays zero, so recognition rests on these bytes alone. A new
    // row must keep offset plus length within 4096 bytes, or 512 at the end; the VDI row reaches
    // byte 0x40 + 4 = 68.
    std::memcpy(where.data() + c.offset, c.signature.data(), c.signature.size());
    EXPECT_EQ(RecognizeImageFormat(head, tail), c.expected);
}

using namespace std::string_literals;
// Signatures with a zero byte need the s suffix: a plain literal would stop at the first zero, and
// the two QCOW rows, which differ in their last byte (3 or 1), would both shrink to "QFI\xfb". The
// NTFS row shows that a bare volume counts as a raw image.
INSTANTIATE_TEST_SUITE_P(
    Formats, Signatures,
    ::testing::Values(SignatureCase{"E01", 0, "EVF\x09\x0d\x0a\xff\x00"s, false, SourceFormat::E01},
                      SignatureCase{"Ex01", 0, "EVF2\x0d\x0a\x81\x00"s, false, SourceFormat::Ex01},
                      SignatureCase{"AFF", 0, "AFF10\x0d\x0a\x00"s, false, SourceFormat::AFF},
                      SignatureCase{"VHDX", 0, "vhdxfile", false, SourceFormat::VHDX},
                      SignatureCase{"DynamicVHD", 0, "conectix", false, SourceFormat::VHD},
                      SignatureCase{"FixedVHD", 0, "conectix", true, SourceFormat::VHD},
                      SignatureCase{"SparseVMDK", 0, "KDMV", false, SourceFormat::VMDK},
                      SignatureCase{"VMDKDescriptor", 0, "# Disk DescriptorFile", false, SourceFormat::VMDK},
                      SignatureCase{"QCOW2", 0, "QFI\xfb\x00\x00\x00\x03"s, false, SourceFormat::QCOW2},
                      SignatureCase{"QCOW1", 0, "QFI\xfb\x00\x00\x00\x01"s, false, SourceFormat::QCOW1},
                      SignatureCase{"VDI", 0x40, "\x7f\x10\xda\xbe", false, SourceFormat::VDI},
                      SignatureCase{"DMG", 0, "koly", true, SourceFormat::DMG},
                      SignatureCase{"NTFSVolume", 3, "NTFS    ", false, SourceFormat::RawImage}));

// gtest builds a new object for each test, so every test gets a folder of its own and may reuse
// file names.
class ScratchFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Not const, because mkdtemp writes the chosen name over the X's in this very buffer.
        std::string pattern = (fs::temp_directory_path() / "velmora-format-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns the path as a string, as OpenSource takes it. The stream is a temporary that closes
    // at the end of its statement, so the bytes are in the file before the caller opens it.
    std::string Write(const std::string& name, const std::vector<std::byte>& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path folder;
};

TEST_F(ScratchFile, AFormatNotReadHereIsNamedWithHowToConvertIt)
{
    // No other header field is filled in, so the refusal has to come from the signature.
    std::vector<std::byte> vdi(8192);
    std::memcpy(vdi.data() + 0x40, "\x7f\x10\xda\xbe", 4);
    const std::string path = Write("disk.vdi", vdi);
    const auto opening = OpenSource(path);
    const auto* error = std::get_if<SourceError>(&opening);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Failure, SourceFailure::NotReadableFormat);
    // The whole sentence is compared, since it holds a command to be copied: the path must appear
    // both as the subject and as the input of qemu-img.
    EXPECT_EQ(SourceErrorReason(*error, path),
              path + " is a VDI (VirtualBox) image, which Velmora does not read; convert it to a raw image first: "
                     "qemu-img convert -f vdi -O raw " + path + " disk.img");
}

// A container cut short is refused by its library or reads as zeros past the cut; either
// way it ends with a reason, never a crash.
TEST_F(ScratchFile, TruncatedContainersGiveAReason)
{
    for (const char* name : {"gpt-disk.E01", "gpt-disk.vhd", "gpt-disk.vhdx", "gpt-disk.vmdk", "gpt-disk.qcow2"}) {
        SCOPED_TRACE(name);
        if (!test::HaveSourceFixture(name)) continue;
        const std::string whole = test::SourceFixture(name);
        for (const double part : {0.0005, 0.05, 0.5}) {
            // The cast rounds down: 0.0005 of a 10,001,000-byte file is 5000.5, which leaves 5000
            // bytes.
            const auto bytes = static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(whole)) * part);
            const fs::path cut = folder / fs::path(name).filename();
            // Copied afresh for each part. Resizing the previous copy from 0.0005 up to 0.05 would
            // pad it with zeros instead of the image's real bytes.
            fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
            fs::resize_file(cut, bytes);
            const auto opening = OpenSource(cut.string());
            if (const auto* error = std::get_if<SourceError>(&opening)) {
                EXPECT_FALSE(SourceErrorReason(*error, cut.string()).empty());
            } else {
                const Source& source = std::get<Source>(opening);
                for (const SourceVolume& volume : source.Volumes) {
                    std::vector<std::byte> buffer(65536);
                    // The result is not checked, as a failed read and one that gives zeros are
                    // both accepted; what matters is that the call returns.
                    volume.Device->ReadAt(0, buffer);
                }
            }
        }
    }
}

// libqcow reads past its own cluster buffer when a data cluster is cut off by the file's end,
// so such an image is refused before anything is read from it.
TEST_F(ScratchFile, AQcowImageCutShortIsRefusedBeforeItIsRead)
{
    if (!test::HaveSourceFixture("gpt-disk.qcow2")) GTEST_SKIP() << "no qemu-img to make the fixture";
    const std::string whole = test::SourceFixture("gpt-disk.qcow2");
    // The whole fixture must open first, or the refusals below would prove nothing about the cut.
    EXPECT_TRUE(std::holds_alternative<Source>(OpenSource(whole)));
    for (const double part : {0.05, 0.5, 0.99}) {
        SCOPED_TRACE(part);
        const fs::path cut = folder / "cut.qcow2";
        fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(whole)) * part));
        const auto opening = OpenSource(cut.string());
        const auto* error = std::get_if<SourceError>(&opening);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Failure, SourceFailure::ContainerDamaged);
        EXPECT_NE(SourceErrorReason(*error, cut.string()).find("the image is cut short"), std::string::npos);
    }
}

// libewf opens an E01 whose segment file was cut and reads what was cut off as zeros, or
// refuses it without saying why; the image is refused as cut short, with where it ends,
// instead of being read as a disk with no NTFS on it.
TEST_F(ScratchFile, AnE01CutShortIsRefusedAsIncomplete)
{
    if (!test::HaveSourceFixture("gpt-disk.E01")) GTEST_SKIP() << "no ewfacquire to make the fixture";
    const std::string whole = test::SourceFixture("gpt-disk.E01");
    EXPECT_TRUE(std::holds_alternative<Source>(OpenSource(whole)));
    // From a cut early in the data to one that loses almost nothing: 0.99995 of a 10,000,000-byte
    // file drops just 500 bytes.
    for (const double part : {0.3, 0.9, 0.999, 0.99995}) {
        SCOPED_TRACE(part);
        const fs::path cut = folder / "cut.E01";
        // Kept in a variable because the reason must quote the same number: a file cut to 3000000
        // bytes has to be reported as ending at byte 3000000.
        const auto bytes = static_cast<std::uintmax_t>(static_cast<double>(fs::file_size(whole)) * part);
        fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, bytes);
        const auto opening = OpenSource(cut.string());
        const auto* error = std::get_if<SourceError>(&opening);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Failure, SourceFailure::ContainerDamaged);
        const std::string reason = SourceErrorReason(*error, cut.string());
        EXPECT_NE(reason.find("(segment file cut.E01 ends at byte " + std::to_string(bytes) + ", "), std::string::npos)
            << reason;
        EXPECT_NE(reason.find("the image was cut short"), std::string::npos) << reason;
    }

    // The command-line tool says so under its warning, instead of "Not NTFS".
    const auto scan = test::RunCommand(test::BinDir() + "/velmora-cli", {"scan", (folder / "cut.E01").string()});
    // The scan ran on the file the loop left behind, the 0.99995 cut. Standard output must stay
    // empty, so that a script reading it sees no results from a refused image.
    EXPECT_EQ(scan.exitCode, 2);
    EXPECT_EQ(scan.out, "");
    EXPECT_NE(scan.err.find("the image was cut short"), std::string::npos) << scan.err;
}

TEST_F(ScratchFile, NothingThereAndNoRightsAreToldApart)
{
    const auto missing = OpenSource((folder / "absent.img").string());
    // Stops the test here if the path opened, since std::get on the wrong alternative would throw.
    ASSERT_TRUE(std::holds_alternative<SourceError>(missing));
    EXPECT_EQ(std::get<SourceError>(missing).Failure, SourceFailure::NotFound);

    // Root ignores permission bits, so the open below would succeed. The missing-file half has
    // already run by now.
    if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
    const std::string locked = Write("locked.img", std::vector<std::byte>(4096));
    // TearDown can still delete the file, because that takes write permission on the folder, not
    // on the file.
    fs::permissions(locked, fs::perms::none);
    const auto denied = OpenSource(locked);
    ASSERT_TRUE(std::holds_alternative<SourceError>(denied));
    EXPECT_EQ(std::get<SourceError>(denied).Failure, SourceFailure::PermissionDenied);
    EXPECT_NE(SourceErrorReason(std::get<SourceError>(denied), locked).find("sudo"), std::string::npos);
}

TEST_F(ScratchFile, ABitLockerVolumeIsNamedWithTheWayToUnlockIt)
{
    // Zeros but for the signature at byte 3, the place where an NTFS volume has its own.
    std::vector<std::byte> volume(1 << 20);
    std::memcpy(volume.data() + 3, "-FVE-FS-", 8);
    const auto opening = OpenSource(Write("bitlocker.img", volume));
    // Unlike a damaged container, an encrypted volume opens; its kind is reported on the volume,
    // and the advice comes from NotNTFSReason.
    ASSERT_TRUE(std::holds_alternative<Source>(opening));
    const Source& source = std::get<Source>(opening);
    ASSERT_EQ(source.Volumes.size(), 1u);
    EXPECT_EQ(source.Volumes[0].FileSystem, FileSystemKind::BitLocker);
    EXPECT_NE(NotNTFSReason(source, source.Volumes[0]).find("cryptsetup open --type bitlk"), std::string::npos);
}

const std::string QemuImg = "/usr/bin/qemu-img";
const std::string EwfAcquire = "/usr/bin/ewfacquire";

// ASSERT needs a function returning void and leaves this function alone, not its caller. Whoever
// runs a tool through here must check HasFatalFailure before using what it should have made.
void Run(const std::string& program, const std::vector<std::string>& args)
{
    const auto result = test::RunCommand(program, args, std::chrono::minutes(1));
    ASSERT_EQ(result.exitCode, 0) << program << ": " << result.err;
}

// A VHD footer (at the file's start and end of a dynamic image) with its disk type set to
// "differencing" (4) and its checksum made again.
void MarkDifferencing(std::string& image, std::size_t footer)
{
    constexpr std::size_t DiskType = 60, Checksum = 64;
    // Makes sure a footer really starts here before bytes are overwritten.
    ASSERT_EQ(image.compare(footer, 8, "conectix"), 0);
    // The explicit length matters: the literal starts with a zero byte, so without it the string
    // would be empty and replace would delete four bytes, shifting the rest of the image.
    image.replace(footer + DiskType, 4, std::string("\0\0\0\x04", 4));
    // The checksum is taken with its own field as zero, so the old value must go before summing.
    image.replace(footer + Checksum, 4, std::string(4, '\0'));
    std::uint32_t sum = 0;
    // Through unsigned char, since a signed 0xff would subtract 1 instead of adding 255.
    for (std::size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(image[footer + i]);
    sum = ~sum;
    // Stored inverted and big-endian: a sum of 0x1234 becomes 0xffffedcb, written as ff ff ed cb.
    for (int i = 0; i < 4; ++i) image[footer + Checksum + i] = static_cast<char>(sum >> (24 - 8 * i));
}

struct RefusalCase {
    const char* name;
    const char* fixture; // the source fixture it is made from
    // Empty when the case edits the fixture's bytes itself and needs no program.
    std::string tool;    // what makes it; the case skips without it
    // Makes the image in `folder` and returns its path.
    std::function<std::string(const fs::path& folder, const std::string& fixture)> make;
    const char* reason; // a part of what the refusal says
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// ScratchFile already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ContainerRefusals : public ScratchFile, public ::testing::WithParamInterface<RefusalCase> {};

// What a container library opens but Velmora cannot read as a disk is refused before any
// read, with what to do about it, instead of being listed as a disk without NTFS.
TEST_P(ContainerRefusals, SayWhatIsMissing)
{
    const RefusalCase& c = GetParam();
    if (!test::HaveSourceFixture(c.fixture)) GTEST_SKIP() << c.fixture << " was not made";
    if (!c.tool.empty() && !fs::exists(c.tool)) GTEST_SKIP() << "no " << c.tool;
    const std::string path = c.make(folder, test::SourceFixture(c.fixture));
    // A failed Run inside make ends neither make nor this test, so it is caught here, before a
    // missing image is mistaken for a refusal.
    if (HasFatalFailure()) return;

    const auto opening = OpenSource(path);
    const auto* error = std::get_if<SourceError>(&opening);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->Failure, SourceFailure::ContainerDamaged);
    const std::string reason = SourceErrorReason(*error, path);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ContainerRefusals,
    ::testing::Values(
        RefusalCase{"DifferencingVHD", "gpt-disk.vhd", "",
                    [](const fs::path& folder, const std::string& fixture) {
                        std::string image = test::ReadWholeFile(fixture);
                        MarkDifferencing(image, 0);
                        // The copy in the last 512 bytes is changed too, so that both footers
                        // agree on the disk type.
                        MarkDifferencing(image, image.size() - 512);
                        const std::string path = (folder / "child.vhd").string();
                        std::ofstream(path, std::ios::binary) << image;
                        return path;
                    },
                    "a differencing image holds only changes to its parent: convert the chain to a raw image first"},
        RefusalCase{"QCOW2Overlay", "gpt-disk.qcow2", QemuImg,
                    [](const fs::path& folder, const std::string& fixture) {
                        const std::string path = (folder / "overlay.qcow2").string();
                        Run(QemuImg, {"create", "-q", "-f", "qcow2", "-b", fixture, "-F", "qcow2", path});
                        return path;
                    },
                    "an overlay image holds only changes to its backing file: convert the chain to a raw image first"},
        RefusalCase{"VMDKWithoutItsExtent", "gpt-disk.img", QemuImg,
                    [](const fs::path& folder, const std::string& fixture) {
                        const std::string path = (folder / "split.vmdk").string();
                        Run(QemuImg, {"convert", "-f", "raw", "-O", "vmdk", "-o", "subformat=twoGbMaxExtentFlat",
                                      fixture, path});
                        // This subformat puts the disk's data in files beside a small text
                        // descriptor. With the data file gone the descriptor is intact but points
                        // at nothing, and the reason must name the absent file.
                        fs::remove(folder / "split-f001.vmdk");
                        return path;
                    },
                    "split-f001.vmdk"},
        RefusalCase{"E01WithoutItsLaterSegments", "gpt-disk.img", EwfAcquire,
                    [](const fs::path& folder, const std::string& fixture) {
                        // Uncompressed 1 MiB segments: the disk takes dozens of them.
                        Run(EwfAcquire, {"-u", "-q", "-t", (folder / "disk").string(), "-c", "none", "-f", "encase6",
                                         "-S", "1M", fixture});
                        // Leaves a gap rather than a shorter set: disk.E02 still announces a
                        // successor, and segments from disk.E06 on remain. The reason must
                        // therefore name disk.E02, the last one before the gap.
                        for (const char* later : {"disk.E03", "disk.E04", "disk.E05"}) fs::remove(folder / later);
                        return (folder / "disk.E01").string();
                    },
                    "segment file disk.E02 names one after it, and there is none: a segment file is missing"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
