// The preview of one listed file over an arbitrary record, geometry and volume.
//
// Input: a FaultPlan, then as RecordScene reads it. The start of the file the window's
// preview reads is never more than asked, as much as the file has up to that when it is
// read (less only where it names the rest as not read), and nothing when it says why not.
// Read again from a device that fails as the plan says, every byte of it outside the
// stretches it names as not read is the byte the sound device gives, and those stretches
// are zeros; or, when the file's record itself cannot be read again, there is nothing.

#include "FuzzSupport.h"
#include "recovery/FileStart.h"
#include "text/ShortenPath.h"

#include <algorithm>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const fuzz::FaultPlan faults(in);
    fuzz::RecordScene scene(in);
    constexpr std::int64_t StartBytes = 4096;
    const FileStart start = ReadFileStart(scene.state, scene.Section, scene.Key, 0, StartBytes);
    FUZZ_CHECK(start.Bytes.size() <= static_cast<std::size_t>(StartBytes));
    FUZZ_CHECK(start.Problem == ItemOutcome::Exact ? !start.Bytes.empty() : start.Bytes.empty());
    // What is read is the file's start up to what was asked; where it stops short, the
    // stretches not read say so.
    auto covered = static_cast<std::int64_t>(start.Bytes.size());
    for (const ZeroRange& zeros : start.Zeros) {
        FUZZ_CHECK(zeros.Offset >= 0 && zeros.Length > 0);
        covered = std::max(covered, zeros.Offset + zeros.Length);
    }
    if (start.Problem == ItemOutcome::Exact) FUZZ_CHECK(covered >= std::min(start.FileSize, StartBytes));

    if (faults.Any()) {
        const auto sound = scene.state.ScannedVolume.Device;
        scene.state.ScannedVolume.Device =
            faults.Over(sound, static_cast<std::uint64_t>(scene.state.ScannedVolume.Geometry.BytesPerSector));
        const FileStart faulty = ReadFileStart(scene.state, scene.Section, scene.Key, 0, StartBytes);
        scene.state.ScannedVolume.Device = sound;
        if (faulty.Problem == ItemOutcome::Unreadable && start.Problem != ItemOutcome::Unreadable) {
            FUZZ_CHECK(faulty.Bytes.empty());
            return 0;
        }
        FUZZ_CHECK(faulty.Problem == start.Problem && faulty.Bytes.size() == start.Bytes.size());
        for (std::size_t i = 0; i < faulty.Bytes.size(); ++i) {
            const auto at = static_cast<std::int64_t>(i);
            const bool named = std::any_of(faulty.Zeros.begin(), faulty.Zeros.end(), [at](const ZeroRange& z) {
                return at >= z.Offset && at - z.Offset < z.Length;
            });
            FUZZ_CHECK(named ? faulty.Bytes[i] == std::byte{0} : faulty.Bytes[i] == start.Bytes[i]);
        }
    }

    // The caption of the file, shortened to ever smaller widths, always ends in its name.
    const std::u16string caption = scene.Section + scene.Key;
    const std::u16string name = caption.substr(caption.rfind(u'\\') + 1);
    for (std::size_t width : {0u, 4u, 12u, 1000u}) {
        const auto shortened = ShortenPath(caption, [&](std::u16string_view t) { return t.size() <= width; });
        FUZZ_CHECK(shortened.ends_with(name));
        FUZZ_CHECK(shortened.size() <= width || shortened == name);
    }
    return 0;
}
