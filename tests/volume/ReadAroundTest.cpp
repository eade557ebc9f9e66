/*
 * Checks a read that goes around bad sectors: what can be read lands in the buffer, what cannot
 * becomes zeros and is listed with its reason. A faulty device wrapped around an image in memory
 * supplies bad ranges, an early end or silence. Each case fixes the missed stretches, the number
 * of device reads and the count of failures in a row, which is carried from one call to the next
 * through the retry state. At the end every byte of the buffer is compared with the device's
 * pattern.
 */
#include "volume/ReadAround.h"

#include "FakeDevices.h"
#include "volume/MemoryVolumeDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

constexpr std::size_t Sector = 512;
constexpr std::uint64_t FirstSector = 4;
// The buffer does not begin at the device's start, so offsets into the buffer and offsets on the
// device differ by 2048 and cannot be mixed up unnoticed.
constexpr std::uint64_t Start = FirstSector * Sector; // the buffer's first byte on the device

// No byte of the device is zero, so a zero in the buffer is one that was not read.
std::byte DeviceByte(std::uint64_t offset) { return static_cast<std::byte>(offset % 251 + 1); }

struct Case {
    const char* behaviour;
    std::size_t sectors;                          // the buffer's size
    std::vector<test::FaultyDevice::Range> bad;   // relative to Start
    std::uint64_t endsAt = 0;                     // relative to Start; 0: the device does not end early
    std::uint64_t answersReads = UINT64_MAX;
    int failedBefore = 0;                         // carried from earlier reads
    bool goOn = true;
    std::vector<MissedBytes> missed;
    std::uint64_t reads;                          // by the device, the first included
    int failedAfter = 0;
};

TEST(ReadSectorsAround, OnlyWhatCannotBeReadIsZeros)
{
    using enum SectorReadProblem;
    // The read counts show where the retry starts. With sector 5 of 16 bad, the first read fails
    // there and sectors 5 to 15 are read singly: 1 + 11. The sectors before the bad one are not
    // read again. When the image ends at sector 10 and sector 2 is bad, the single reads cover 2
    // to 9 and one more meets the end: 1 + 9. A first read that fails does not itself add to the
    // failures in a row, as the Stop case shows with its 0.
    const Case cases[] = {
        {"every byte read, in one read", 16, {}, 0, UINT64_MAX, 0, true, {}, 1},
        {"one bad sector: the rest of the piece is read a sector at a time and only it is zeros", 16,
         {{5 * Sector, 6 * Sector}}, 0, UINT64_MAX, 0, true, {{5 * Sector, Sector, DeviceFailed}}, 1 + 11},
        {"a few bad bytes spoil their sector, not more", 16, {{3 * Sector + 100, 3 * Sector + 110}}, 0, UINT64_MAX, 0,
         true, {{3 * Sector, Sector, DeviceFailed}}, 1 + 13},
        {"bad sectors next to each other are one stretch", 16, {{5 * Sector, 7 * Sector}}, 0, UINT64_MAX, 0, true,
         {{5 * Sector, 2 * Sector, DeviceFailed}}, 1 + 11, 0},
        {"an image cut inside the piece: what lies past its end is missed, and nothing retried", 16, {},
         6 * Sector + 100, UINT64_MAX, 0, true, {{6 * Sector + 100, 10 * Sector - 100, PastDeviceEnd}}, 1},
        {"a bad sector, then the image's end", 16, {{2 * Sector, 3 * Sector}}, 10 * Sector, UINT64_MAX, 0, true,
         {{2 * Sector, Sector, DeviceFailed}, {10 * Sector, 6 * Sector, PastDeviceEnd}}, 1 + 9},
        {"a device that stops answering is tried for 64 sectors, then given up", 128, {}, 0, 0, 0, true,
         {{0, 128 * Sector, DeviceFailed}}, 1 + MaxFailedSectorsInARow, MaxFailedSectorsInARow},
        {"after 64 failures in a row a failed read is not retried", 16, {{5 * Sector, 6 * Sector}}, 0, UINT64_MAX,
         MaxFailedSectorsInARow, true, {{5 * Sector, 11 * Sector, DeviceFailed}}, 1, MaxFailedSectorsInARow},
        {"the 64th failure in a row ends the retry", 16, {{5 * Sector, 6 * Sector}}, 0, UINT64_MAX,
         MaxFailedSectorsInARow - 1, true, {{5 * Sector, 11 * Sector, DeviceFailed}}, 1 + 1, MaxFailedSectorsInARow},
        {"a read that succeeds ends the run of failures", 16, {}, 0, UINT64_MAX, MaxFailedSectorsInARow, true, {}, 1, 0},
        {"a Stop ends the retry", 16, {{5 * Sector, 6 * Sector}}, 0, UINT64_MAX, 0, false,
         {{5 * Sector, 11 * Sector, DeviceFailed}}, 1},
    };
    // 256 sectors follow the start and the largest buffer takes 128, so the device ends early only
    // where a case asks for it.
    std::vector<std::byte> image(Start + 256 * Sector);
    // The pattern repeats every 251 bytes, and 512 is 2 * 251 + 10, so each sector starts 10
    // values further on than the one before. Data put one sector off is therefore noticed.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = DeviceByte(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        auto device = std::make_shared<test::FaultyDevice>(std::make_shared<MemoryVolumeDevice>(image));
        for (const auto& bad : c.bad) device->BadRanges.push_back({Start + bad.Begin, Start + bad.End});
        if (c.endsAt != 0) device->EndsAt = Start + c.endsAt;
        device->AnswersReads = c.answersReads;
        Volume volume;
        volume.Device = device;
        volume.Geometry = {512, 8, 1000, 4};

        // The filler is not zero, so the zeros expected in missed places must have been written by
        // the call.
        std::vector<std::byte> buffer(c.sectors * Sector, std::byte{0xEE});
        // The count of failures comes in with the case and is changed by the call, which is how a
        // caller's successive reads share one limit.
        ReadRetry retry{c.failedBefore};
        const auto missed = ReadSectorsAround(volume, FirstSector, buffer, retry, [&] { return c.goOn; });
        EXPECT_EQ(missed, c.missed);
        EXPECT_EQ(device->ReadsAnswered(), c.reads);
        EXPECT_EQ(retry.FailedInARow, c.failedAfter);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < buffer.size(); ++i) {
            const bool lost = std::any_of(missed.begin(), missed.end(),
                                          [i](const MissedBytes& m) { return i >= m.Offset && i < m.Offset + m.Length; });
            // A byte counts as lost only if a reported stretch covers it, so a stretch that is too
            // long or too short is caught here too. Mismatches are counted so that a failing case
            // gives one message and not thousands.
            wrong += buffer[i] != (lost ? std::byte{0} : DeviceByte(Start + i));
        }
        EXPECT_EQ(wrong, 0u) << "missed bytes are zeros, the others the device's";
    }
}

} // namespace
} // namespace velmora
