/*
 * Checks that ReadDescriptorAt reports how many bytes it got and why it stopped, and that the part
 * of the buffer left without data comes back as zeros. The fixture writes one file with a known
 * byte at each offset. The tests open their own descriptors and compare the buffer, the result
 * and, for failures, errno.
 */
#include "platform/DescriptorRead.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t FileBytes = 1000;

// As 7 and 251 share no factor, the pattern repeats only after 251 bytes, so a read from a
// slightly wrong offset shows: offset 100 holds 198, offset 101 holds 205.
std::byte ByteAt(std::size_t offset) { return static_cast<std::byte>(offset * 7 % 251); }

class DescriptorReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.empty());
        std::ofstream out(dir / "file", std::ios::binary);
        for (std::size_t i = 0; i < FileBytes; ++i) out.put(static_cast<char>(ByteAt(i)));
    }

    test::TemporaryFolder folder;
    const fs::path& dir = folder.path;
};

TEST_F(DescriptorReadTest, ReadsUpToTheEndOfTheFileAndZeroesTheRest)
{
    struct Case {
        const char* name;
        std::uint64_t offset;
        std::size_t length;
        DeviceReadStop stop;
        std::size_t bytes;
    };
    // EndOfDevice means the read came up short, not that it touched the end: 800 + 200 stops
    // exactly at 1000 and gives None, while 900 + 300 gets 100 bytes and 200 zeros.
    const Case cases[] = {
        {"inside the file", 100, 200, DeviceReadStop::None, 200},
        {"to its last byte", 800, 200, DeviceReadStop::None, 200},
        {"across its end", 900, 300, DeviceReadStop::EndOfDevice, 100},
        {"at its end", 1000, 16, DeviceReadStop::EndOfDevice, 0},
        {"far past its end", 1u << 30, 16, DeviceReadStop::EndOfDevice, 0},
        {"nothing asked", 10, 0, DeviceReadStop::None, 0},
    };
    const int fd = ::open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a non-zero byte, so zeros found afterwards must have been written by the
        // call.
        std::vector<std::byte> buffer(c.length, std::byte{0xEE});
        const DeviceRead read = ReadDescriptorAt(fd, c.offset, buffer);
        EXPECT_EQ(read.Stop, c.stop);
        EXPECT_EQ(read.Bytes, c.bytes);
        for (std::size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], i < c.bytes ? ByteAt(c.offset + i) : std::byte{0}) << "at " << i;
    }
    ::close(fd);
}

TEST_F(DescriptorReadTest, AFailedReadSaysSoWithErrnoAndGivesZeros)
{
    struct Case {
        const char* name;
        int fd;
        int error;
    };
    // Opening a folder read-only succeeds; only reading from it fails, with EISDIR.
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int pipeEnds[2] = {-1, -1};
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const Case cases[] = {
        {"a folder", folder, EISDIR},
        {"a pipe", pipeEnds[0], ESPIPE},
        {"no descriptor", -1, EBADF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::byte> buffer(64, std::byte{0xEE});
        // Cleared so that a value left by an earlier call cannot pass for this one's.
        errno = 0;
        const DeviceRead read = ReadDescriptorAt(c.fd, 0, buffer);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(read.Stop, DeviceReadStop::Failed);
        EXPECT_EQ(read.Bytes, 0u);
        EXPECT_EQ(buffer, std::vector<std::byte>(64, std::byte{0}));
    }
    ::close(folder);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace
} // namespace velmora
