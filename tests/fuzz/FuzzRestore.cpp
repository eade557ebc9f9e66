// The restore engine over an arbitrary record, geometry and volume.
//
// Input: a FaultPlan, then as RecordScene reads it (geometry, the file's name and folders,
// its listed size, its record, then the volume). The file is restored into a scratch
// folder OUT that holds a symbolic link to a file outside, one to a folder outside and a
// hard link to a file outside, under names the input may pick. Afterwards the folder
// around OUT must hold exactly what it held, the files the links lead to unchanged, and
// OUT only folders, regular files and the planted links; no restored file may be larger
// than the volume's geometry says the volume is.
//
// With faults the file is restored twice more, from the sound device and from one that
// fails as the plan says: a file called exact from the failing one was read in full, so
// it is exact from the sound one too, with the same bytes.

#include "FuzzSupport.h"
#include "recovery/RestoreEngine.h"

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/resource.h>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct Scratch {
    fs::path around = fuzz::ScratchFolder() / "restore";
    fs::path out = around / "out";

    Scratch()
    {
        fs::remove_all(around);
        fs::create_directories(out);
        Write(around / "target", "T");
        fs::create_directory(around / "targetdir");
        Write(around / "hardtarget", "H");
        fs::create_symlink("../target", out / "link");
        fs::create_directory_symlink("../targetdir", out / "dirlink");
        fs::create_hard_link(around / "hardtarget", out / "hard");
    }

    void Check(std::uint64_t largestFile) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(around)) names.insert(entry.path().filename().string());
        FUZZ_CHECK((names == std::set<std::string>{"out", "target", "targetdir", "hardtarget"}));
        FUZZ_CHECK(Read(around / "target") == "T");
        FUZZ_CHECK(Read(around / "hardtarget") == "H");
        FUZZ_CHECK(fs::is_empty(around / "targetdir"));
        FUZZ_CHECK(fs::read_symlink(out / "link") == "../target");
        FUZZ_CHECK(fs::read_symlink(out / "dirlink") == "../targetdir");

        for (auto it = fs::recursive_directory_iterator(out); it != fs::recursive_directory_iterator(); ++it) {
            const auto status = it->symlink_status();
            if (fs::is_symlink(status)) {
                FUZZ_CHECK(it.depth() == 0 && (it->path().filename() == "link" || it->path().filename() == "dirlink"));
                continue;
            }
            FUZZ_CHECK(fs::is_directory(status) || fs::is_regular_file(status));
            if (fs::is_regular_file(status) && it->path() != out / "hard") FUZZ_CHECK(fs::file_size(it->path()) <= largestFile);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A last guard for the machine's disk: a write past this fails instead of filling it.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256u << 20, 256u << 20};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const fuzz::FaultPlan faults(in);
    fuzz::RecordScene scene(in);
    const Scratch scratch;
    HeadlessHost host = fuzz::QuietHost();

    // The file twice: the second output takes the name "... (2)".
    const std::vector<RestoreItem> items{{scene.Section, scene.Key, 1, scene.SubFolders},
                                         {scene.Section, scene.Key, 2, scene.SubFolders}};
    const RestoreResult result = RestoreFiles(scene.state, host, scratch.out.string(), items);

    FUZZ_CHECK(result.Reports.size() == items.size());
    FUZZ_CHECK(result.Restored + result.Partial + result.NotRestored == 2);
    FUZZ_CHECK(result.Restored >= 0 && result.Restored <= 2);
    FUZZ_CHECK(!result.Stopped && !scene.state.ScanActive);

    if (faults.Any()) {
        RestoreOptions hashed;
        hashed.Hash = true;
        const auto sound = scene.state.ScannedVolume.Device;
        const RestoreResult soundResult = RestoreFiles(scene.state, host, scratch.out.string(), {items[0]}, hashed);
        scene.state.ScannedVolume.Device =
            faults.Over(sound, static_cast<std::uint64_t>(scene.state.ScannedVolume.Geometry.BytesPerSector));
        const RestoreResult faulty = RestoreFiles(scene.state, host, scratch.out.string(), {items[0]}, hashed);
        scene.state.ScannedVolume.Device = sound;
        const ItemReport& read = faulty.Reports[0];
        if (read.Outcome == ItemOutcome::Exact) {
            FUZZ_CHECK(soundResult.Reports[0].Outcome == ItemOutcome::Exact);
            FUZZ_CHECK(read.Sha256 == soundResult.Reports[0].Sha256);
        }
        for (const ZeroRange& zeros : read.Zeros) FUZZ_CHECK(zeros.Offset >= 0 && zeros.Length > 0);
    }
    const std::uint64_t recordSize = static_cast<std::uint64_t>(scene.state.MFT.MFTRecordSize);
    scratch.Check(std::max(recordSize, scene.GeometryBytes()));
    return 0;
}
