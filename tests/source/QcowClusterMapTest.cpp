#include "RunCommand.h"
#include "WholeFile.h"
#include "language/ContainerMessages.h"
#include "language/SourceMessages.h"
#include "source/QcowClusterCheck.h"
#include "source/Source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <stdlib.h>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A tiny QCOW2 version 3 image with 4 KiB clusters, written byte by byte: the header in
// cluster 0, the L1 table in cluster 1, one L2 table in cluster 2, and data clusters 3 and 4
// holding the disk's first two clusters ('A's, then 'B's). Each case patches one field.
struct TinyQcow {
    static constexpr std::uint64_t Cluster = 4096;
    static constexpr std::uint64_t L1At = 1 * Cluster;
    static constexpr std::uint64_t L2At = 2 * Cluster;
    static constexpr std::uint64_t FirstDataAt = 3 * Cluster;
    static constexpr std::uint64_t LastDataAt = 4 * Cluster;
    static constexpr std::uint64_t DiskBytes = 64 * 1024;
    static constexpr std::uint64_t Copied = std::uint64_t{1} << 63;
    static constexpr std::uint64_t Compressed = std::uint64_t{1} << 62;
    // Header fields (big-endian).
    static constexpr std::size_t ClusterBitsAt = 20, DiskBytesAt = 24, L1OffsetAt = 40;

    std::vector<std::byte> Bytes = std::vector<std::byte>(5 * Cluster);

    TinyQcow()
    {
        Put(0, 0x514649fb, 4); // "QFI\xfb"
        Put(4, 3, 4);          // version
        Put(ClusterBitsAt, 12, 4);
        Put(DiskBytesAt, DiskBytes, 8);
        Put(36, 1, 4); // L1 entries
        Put(L1OffsetAt, L1At, 8);
        Put(96, 4, 4);   // refcount order
        Put(100, 104, 4); // header length
        SetL1(L2At | Copied);
        SetL2(0, FirstDataAt | Copied);
        SetL2(1, LastDataAt | Copied);
        std::fill_n(Bytes.begin() + static_cast<std::ptrdiff_t>(FirstDataAt), Cluster, std::byte{'A'});
        std::fill_n(Bytes.begin() + static_cast<std::ptrdiff_t>(LastDataAt), Cluster, std::byte{'B'});
    }

    void Put(std::uint64_t at, std::uint64_t value, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i) Bytes[at + i] = std::byte(value >> (8 * (width - 1 - i)));
    }
    std::uint64_t Get(std::uint64_t at) const
    {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) value = (value << 8) | std::to_integer<std::uint64_t>(Bytes[at + i]);
        return value;
    }
    void SetL1(std::uint64_t entry) { Put(L1At, entry, 8); }
    void SetL2(std::size_t index, std::uint64_t entry) { Put(L2At + 8 * index, entry, 8); }
    std::uint64_t L2(std::size_t index) const { return Get(L2At + 8 * index); }

    void Write(const std::string& path) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    }

    // Stores the disk's second cluster compressed at `at`, a byte offset: one stored deflate
    // block, with the file ending right after it, part way into a sector, as qemu leaves it.
    void CompressSecondCluster(std::uint64_t at, std::uint64_t sectorsOverride = 0)
    {
        const std::uint64_t length = 5 + Cluster;
        Bytes.resize(at + length);
        Put(at, 0x01, 1); // final block, stored
        Bytes[at + 1] = std::byte(Cluster & 0xff);
        Bytes[at + 2] = std::byte(Cluster >> 8);
        Bytes[at + 3] = ~Bytes[at + 1];
        Bytes[at + 4] = ~Bytes[at + 2];
        std::fill_n(Bytes.begin() + static_cast<std::ptrdiff_t>(at + 5), Cluster, std::byte{'C'});
        // Sectors beyond the one the data starts in, up to the one it ends in; at bit 62 - (12 - 8).
        const std::uint64_t additional = sectorsOverride ? sectorsOverride : (at + length - 1) / 512 - at / 512;
        SetL2(1, Compressed | (additional << 58) | at);
    }
};

struct QcowCase {
    const char* name;
    std::function<void(TinyQcow&)> patch;
    const char* refusal; // part of the reason; nullptr when the image reads
    // The disk's first clusters, one character each ('.' for zeros); every later one reads as zeros.
    const char* disk = "AB";
};

void PrintTo(const QcowCase& c, std::ostream* os) { *os << c.name; }

class QcowImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-qcow-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

class QcowClusterMap : public QcowImage, public ::testing::WithParamInterface<QcowCase> {};

// Reads the disk in pieces of `piece` bytes, so that reads start and end inside clusters and
// span a zero cluster and the clusters around it.
std::vector<std::byte> ReadInPieces(const VolumeDevice& device, std::uint64_t bytes, std::uint64_t piece)
{
    std::vector<std::byte> disk(bytes, std::byte{0x55});
    for (std::uint64_t at = 0; at < bytes; at += piece) {
        const std::span<std::byte> part = std::span(disk).subspan(at, std::min(piece, bytes - at));
        EXPECT_TRUE(device.ReadAt(at, part)) << "at byte " << at;
    }
    return disk;
}

// libqcow trusts the map's offsets: it reads the cluster that holds an unaligned offset, or
// copies past its buffer when that cluster is the file's last. The map is checked as libqcow
// will read it, so each damaged field is refused with its reason before a byte is read.
TEST_P(QcowClusterMap, IsReadOnlyWhenEveryFieldLibqcowTrustsIsSound)
{
    const QcowCase& c = GetParam();
    TinyQcow image;
    c.patch(image);
    const std::string path = (folder / "disk.qcow2").string();
    image.Write(path);

    const auto opening = OpenSource(path);
    if (c.refusal) {
        const auto* error = std::get_if<SourceError>(&opening);
        ASSERT_NE(error, nullptr) << "opened, though " << c.refusal;
        EXPECT_EQ(error->Failure, SourceFailure::ContainerDamaged);
        EXPECT_NE(SourceErrorReason(*error, path).find(c.refusal), std::string::npos) << SourceErrorReason(*error, path);
        return;
    }
    const auto* source = std::get_if<Source>(&opening);
    ASSERT_NE(source, nullptr) << SourceErrorReason(std::get<SourceError>(opening), path);
    std::vector<std::byte> expected(TinyQcow::DiskBytes, std::byte{0});
    for (std::size_t i = 0; c.disk[i]; ++i)
        if (c.disk[i] != '.')
            std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(i * TinyQcow::Cluster), TinyQcow::Cluster,
                        std::byte(c.disk[i]));
    std::vector<std::byte> disk(TinyQcow::DiskBytes, std::byte{0x55});
    ASSERT_TRUE(source->Device->ReadAt(0, disk));
    EXPECT_TRUE(disk == expected);
    for (const std::uint64_t piece : {std::uint64_t{1000}, std::uint64_t{6000}}) {
        SCOPED_TRACE("read in pieces of " + std::to_string(piece) + " bytes");
        EXPECT_TRUE(ReadInPieces(*source->Device, TinyQcow::DiskBytes, piece) == expected);
    }
}

constexpr std::uint64_t ReservedBit56 = std::uint64_t{1} << 56;

INSTANTIATE_TEST_SUITE_P(
    Fields, QcowClusterMap,
    ::testing::Values(
        QcowCase{"SoundImage", [](TinyQcow&) {}, nullptr},
        QcowCase{"UnallocatedClusterReadsAsZeros", [](TinyQcow& q) { q.SetL2(1, 0); }, nullptr, "A."},
        // Its descriptor's bit 0 is set: part of the offset, not the zero mark.
        QcowCase{"CompressedClusterEndingInsideItsLastSector",
                 [](TinyQcow& q) { q.CompressSecondCluster(TinyQcow::LastDataAt + 0x87); }, nullptr, "AC"},
        // The last cluster of the file, 0x40 bytes on: libqcow copied past its block here.
        QcowCase{"DataClusterOffByBytesAtTheFileEnd", [](TinyQcow& q) { q.SetL2(1, q.L2(1) + 0x40); },
                 "the data of disk byte 4096 at byte 16448 (0x4040) is not aligned to the 4096-byte clusters"},
        QcowCase{"DataClusterOnASectorButNotAClusterBoundary", [](TinyQcow& q) { q.SetL2(0, q.L2(0) + 0x200); },
                 "the data of disk byte 0 at byte 12800 (0x3200) is not aligned"},
        QcowCase{"DataEntryWithReservedBits", [](TinyQcow& q) { q.SetL2(0, q.L2(0) | ReservedBit56); },
                 "the data of disk byte 0 sets reserved bits of its entry (0x8100000000003000)"},
        QcowCase{"DataClusterPastTheEnd", [](TinyQcow& q) { q.SetL2(1, 5 * TinyQcow::Cluster); },
                 "the data of disk byte 4096 at byte 20480 lies past the end of the file (20480 bytes)"},
        // libqcow would read the header (offset 0) there, or the 'A's the zeroed cluster kept.
        QcowCase{"ZeroClusterReadsAsZeros", [](TinyQcow& q) { q.SetL2(1, 1); }, nullptr, "A."},
        QcowCase{"ZeroClusterWithTheCopiedFlag", [](TinyQcow& q) { q.SetL2(1, TinyQcow::Copied | 1); }, nullptr, "A."},
        QcowCase{"PreallocatedZeroClusterReadsAsZeros", [](TinyQcow& q) { q.SetL2(0, q.L2(0) | 1); }, nullptr, ".B"},
        QcowCase{"ZeroClustersSideBySide", [](TinyQcow& q) { q.SetL2(0, q.L2(0) | 1), q.SetL2(1, 1); }, nullptr, ".."},
        // The cluster it keeps is never read.
        QcowCase{"PreallocatedZeroClusterKeptPastTheEnd", [](TinyQcow& q) { q.SetL2(0, 5 * TinyQcow::Cluster | 1); },
                 nullptr, ".B"},
        QcowCase{"PreallocatedZeroClusterOffTheClusters", [](TinyQcow& q) { q.SetL2(0, (q.L2(0) + 0x200) | 1); },
                 "the zeroed cluster of disk byte 0 at byte 12800 (0x3200) is not aligned"},
        QcowCase{"PreallocatedZeroClusterWithReservedBits",
                 [](TinyQcow& q) { q.SetL2(0, q.L2(0) | ReservedBit56 | 1); },
                 "the zeroed cluster of disk byte 0 sets reserved bits of its entry (0x8100000000003001)"},
        QcowCase{"ZeroClusterInAVersion2Image", [](TinyQcow& q) { q.Put(4, 2, 4), q.SetL2(1, 1); },
                 "marks disk bytes 4096 to 8191 as zeros (0x1), a mark only version 3 images have"},
        QcowCase{"L2TableSharedByTwoL1Entries",
                 [](TinyQcow& q) { q.Put(36, 2, 4), q.Put(TinyQcow::L1At + 8, TinyQcow::L2At, 8); },
                 "the L2 tables of disk bytes 0 and 2097152 are one table, at byte 8192"},
        QcowCase{"ClusterTableOnASectorButNotAClusterBoundary",
                 [](TinyQcow& q) { q.SetL1(TinyQcow::L2At + 0x200); },
                 "the L2 table of disk byte 0 at byte 8704 (0x2200) is not aligned"},
        QcowCase{"ClusterTableEntryWithReservedBits",
                 [](TinyQcow& q) { q.SetL1(TinyQcow::L2At | TinyQcow::Copied | (ReservedBit56 << 5)); },
                 "the L2 table of disk byte 0 sets reserved bits"},
        QcowCase{"FirstTableOnASectorButNotAClusterBoundary",
                 [](TinyQcow& q) { q.Put(TinyQcow::L1OffsetAt, TinyQcow::L1At + 0x200, 8); },
                 "the L1 table at byte 4608 (0x1200) is not aligned"},
        QcowCase{"CompressedDataPastTheEnd",
                 [](TinyQcow& q) { q.SetL2(1, TinyQcow::Compressed | (5 * TinyQcow::Cluster + 0x87)); },
                 "the compressed data of disk byte 4096 at byte 20615 lies past the end of the file"},
        QcowCase{"CompressedSectorsPastTheEnd",
                 [](TinyQcow& q) { q.CompressSecondCluster(TinyQcow::LastDataAt + 0x87, 15); },
                 "the compressed data of disk byte 4096 at byte 16519 runs to byte 24576, past the end of the file"},
        QcowCase{"ClustersAbove2MiB", [](TinyQcow& q) { q.Put(TinyQcow::ClusterBitsAt, 22, 4); },
                 "the header gives clusters of 2^22 bytes; QCOW2 allows 512 bytes to 2 MiB"},
        QcowCase{"DiskLargerThanTheTableMaps", [](TinyQcow& q) { q.Put(TinyQcow::DiskBytesAt, 3 << 20, 8); },
                 "the disk is 3145728 bytes, but its L1 table maps only 2097152"}),
    [](const ::testing::TestParamInfo<QcowCase>& info) { return std::string(info.param.name); });

// A run of zero clusters is one entry however many clusters it holds, and a read's pieces end
// at the runs' edges.
TEST_F(QcowImage, ZeroClustersAreKeptAsRuns)
{
    TinyQcow image;
    image.SetL2(1, 1);
    image.SetL2(2, 1);
    image.SetL2(3, TinyQcow::LastDataAt | 1);
    image.SetL2(5, 1);
    const std::string path = (folder / "disk.qcow2").string();
    image.Write(path);

    const auto map = CheckQcowClusterMap(path);
    const auto* zeros = std::get_if<QcowZeroClusters>(&map);
    ASSERT_NE(zeros, nullptr) << ContainerProblemText(std::get<ContainerProblem>(map));
    EXPECT_EQ(zeros->Runs(), 2u);
    struct Case {
        std::uint64_t at, limit;
        bool zeros;
        std::uint64_t bytes;
    };
    for (const Case& c : {Case{0, 65536, false, 4096}, Case{4106, 65536, true, 12278}, Case{16384, 65536, false, 4096},
                          Case{20480, 100, true, 100}, Case{24575, 65536, true, 1}, Case{24576, 65536, false, 65536}}) {
        SCOPED_TRACE("at byte " + std::to_string(c.at));
        const auto stretch = zeros->At(c.at, c.limit);
        EXPECT_EQ(stretch.Zeros, c.zeros);
        EXPECT_EQ(stretch.Bytes, c.bytes);
    }
}

// qemu writes zero clusters where a guest zeroes or discards space: such an image reads through
// the device byte for byte as qemu-img converts it to a raw one.
TEST_F(QcowImage, WithZeroClustersFromQemuReadsAsQemuConvertsIt)
{
    const std::string qemuImg = "/usr/bin/qemu-img", qemuIo = "/usr/bin/qemu-io";
    if (!fs::exists(qemuImg) || !fs::exists(qemuIo)) GTEST_SKIP() << "no qemu-img and qemu-io to make the image";
    const std::string path = (folder / "disk.qcow2").string(), raw = (folder / "disk.raw").string();
    const auto run = [](const std::string& program, const std::vector<std::string>& args) {
        const auto result = test::RunCommand(program, args, std::chrono::minutes(1));
        ASSERT_TRUE(result.Exited() && result.exitCode == 0) << program << ": " << result.Describe();
    };
    run(qemuImg, {"create", "-q", "-f", "qcow2", "-o", "compat=1.1,cluster_size=65536", path, "1M"});
    run(qemuIo, {"-f", "qcow2", "-c", "write -q -P 0x5a 0 1M", path});
    // Zeroing keeps the cluster with its 0x5a bytes (a preallocated zero cluster); discarding
    // frees the clusters (plain zero clusters).
    run(qemuIo, {"-f", "qcow2", "-c", "write -q -z 64k 64k", path});
    run(qemuIo, {"-f", "qcow2", "-c", "write -q -z -u 256k 128k", path});
    run(qemuImg, {"convert", "-f", "qcow2", "-O", "raw", path, raw});
    if (HasFatalFailure()) return;

    const auto map = CheckQcowClusterMap(path);
    const auto* zeros = std::get_if<QcowZeroClusters>(&map);
    ASSERT_NE(zeros, nullptr) << ContainerProblemText(std::get<ContainerProblem>(map));
    EXPECT_EQ(zeros->Runs(), 2u) << "qemu wrote no zero clusters";

    const std::string converted = test::ReadWholeFile(raw);
    ASSERT_EQ(converted.size(), 1u << 20);
    std::vector<std::byte> expected(converted.size());
    std::transform(converted.begin(), converted.end(), expected.begin(), [](char c) { return std::byte(c); });
    const auto opening = OpenSource(path);
    const auto* source = std::get_if<Source>(&opening);
    ASSERT_NE(source, nullptr) << SourceErrorReason(std::get<SourceError>(opening), path);
    for (const std::uint64_t piece : {std::uint64_t{1} << 20, std::uint64_t{40000}}) {
        SCOPED_TRACE("read in pieces of " + std::to_string(piece) + " bytes");
        EXPECT_TRUE(ReadInPieces(*source->Device, expected.size(), piece) == expected);
    }
}

} // namespace
} // namespace velmora
