/*
 * Reads the tab-separated manifests that describe the test images, and makes copies of an image
 * with one record's signature overwritten. Each line is stripped of comments, split at tabs and
 * stored by its first field; lines of an unknown kind are passed over. The loaded manifest
 * remembers its own folder, which is how it later finds the image beside it. Extents keep their
 * order in the file, and the lookup of a record's byte relies on that order.
 */
#include "FixtureManifest.h"

#include "text/TextFileReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::test {

namespace {

// Adjacent tabs give an empty field, so later fields keep their positions, but nothing is added
// after a final tab: "a\t\tb" gives three fields, "a\t" one.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    return fields;
}

std::set<std::string> SplitFlags(const std::string& text)
{
    std::set<std::string> flags;
    // A lone "-" stands for no flags and keeps the column filled, so the fields after it do not
    // shift.
    if (text == "-") return flags;
    std::stringstream stream(text);
    std::string flag;
    while (std::getline(stream, flag, ',')) flags.insert(flag);
    return flags;
}

std::string StripComment(std::string line)
{
    // A '#' in first place blanks the line. Further in, it starts a comment except on lines
    // beginning with file, folder or stream, where it may belong to a name: "mft_cluster\t4 # x"
    // becomes "mft_cluster\t4".
    const auto hash = line.find('#');
    if (hash == 0 || (hash != std::string::npos && line.compare(0, 4, "file") != 0 &&
                      line.compare(0, 6, "folder") != 0 && line.compare(0, 6, "stream") != 0))
        line.erase(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    return line;
}

} // namespace

std::string FixtureDir() { return VELMORA_FIXTURE_DIR; }
std::string BinDir() { return VELMORA_BIN_DIR; }

// A manifest not loaded from a folder has an empty directory and falls back to the main fixture
// folder.
std::string FixtureManifest::ImagePath() const { return (directory.empty() ? FixtureDir() : directory) + "/" + volume + ".img"; }

// Walks the extents, taking each one's length off the record's MFT offset until the rest falls
// inside one. With 4096-byte clusters and 1024-byte records, record 10 is at byte 10240; a first
// extent of 2 clusters leaves 2048, so a second at LCN 50 gives 206848. The result counts from the
// volume's first byte, and is -1 when the record lies past the last extent.
std::int64_t FixtureManifest::RecordOffset(std::int64_t record) const
{
    const std::int64_t clusterBytes = bytesPerSector * sectorsPerCluster;
    std::int64_t byte = record * mftRecordSize;
    for (const DataRun& run : mftExtents) {
        const std::int64_t runBytes = run.Count * clusterBytes;
        if (byte < runBytes) return run.LCN * clusterBytes + byte;
        byte -= runBytes;
    }
    return -1;
}

std::string CopyWithRecordWiped(const FixtureManifest& fixture, std::int64_t record, const std::string& folder)
{
    const std::string copy = folder + "/" + fixture.volume + "-without-" + std::to_string(record) + ".img";
    fixture.WriteCopyWithSignature(record, WipedRecordSignature, copy);
    return copy;
}

void FixtureManifest::WriteCopyWithSignature(std::int64_t record, std::string_view signature, const std::string& path) const
{
    std::filesystem::copy_file(ImagePath(), path, std::filesystem::copy_options::overwrite_existing);
    // Opening for both reading and writing keeps the copied contents; output alone would truncate
    // the file.
    std::fstream image(path, std::ios::binary | std::ios::in | std::ios::out);
    // For a record outside the extents the offset is -1, the seek fails, and the check after the
    // write throws. The copy already exists by then.
    image.seekp(RecordOffset(record));
    image.write(signature.data(), static_cast<std::streamsize>(signature.size()));
    if (!image.flush()) throw std::runtime_error("cannot write record " + std::to_string(record) + " of " + path);
}

FixtureManifest LoadManifest(const std::string& path)
{
    const auto text = ReadWholeTextFile(path);
    if (!text) throw std::runtime_error("cannot open manifest " + path);
    FixtureManifest manifest;
    for (const std::string_view rawLine : SplitLines(*text)) {
        const std::string raw(rawLine);
        const std::string line = StripComment(raw);
        if (line.empty()) continue;
        const auto f = SplitTabs(line);
        const std::string& kind = f[0];
        // A missing field or a number that does not parse throws inside this block, and the
        // handler reports either with the path and the raw line, comment included.
        try {
            if (kind == "volume") manifest.volume = f.at(1);
            else if (kind == "bytes_per_sector") manifest.bytesPerSector = std::stoll(f.at(1));
            else if (kind == "sectors_per_cluster") manifest.sectorsPerCluster = std::stoll(f.at(1));
            else if (kind == "total_sectors") manifest.totalSectors = std::stoll(f.at(1));
            else if (kind == "mft_cluster") manifest.mftCluster = std::stoll(f.at(1));
            else if (kind == "mft_record_size") manifest.mftRecordSize = std::stoll(f.at(1));
            else if (kind == "mftmirr_cluster") manifest.mftMirrCluster = std::stoll(f.at(1));
            else if (kind == "partition_table") manifest.partitionTable = f.at(1);
            else if (kind == "disk_bytes") manifest.diskBytes = std::stoll(f.at(1));
            else if (kind == "volume_start") manifest.volumeStart = std::stoll(f.at(1));
            else if (kind == "mft_extent")
                manifest.mftExtents.push_back({std::stoll(f.at(1)), std::stoll(f.at(2))});
            else if (kind == "file") {
                // The seventh field is optional, and a file without it counts as not live. The
                // text thrown here never reaches the caller, as the handler below replaces it.
                if (f.size() > 6 && f[6] != "live" && f[6] != "deleted") throw std::runtime_error("state");
                manifest.files.push_back({std::stoll(f.at(1)), std::stoll(f.at(2)), f.at(3), SplitFlags(f.at(4)), f.at(5),
                                          f.size() > 6 && f[6] == "live"});
            }
            else if (kind == "stream")
                manifest.streams.push_back({std::stoll(f.at(1)), std::stoll(f.at(2)), f.at(3), f.at(4)});
            else if (kind == "folder")
                manifest.folders.push_back({std::stoll(f.at(1)), SplitFlags(f.at(2)), f.at(3)});
        } catch (const std::exception&) {
            throw std::runtime_error("malformed line in " + path + ": " + raw);
        }
    }
    // The volume name is required because the image's file name is built from it.
    if (manifest.volume.empty()) throw std::runtime_error("manifest without a volume line: " + path);
    manifest.directory = std::filesystem::path(path).parent_path().string();
    return manifest;
}

std::vector<FixtureManifest> AllFixtures()
{
    std::vector<std::string> paths;
    // The iterator does not descend into subfolders, so manifests under damaged/ are left out.
    for (const auto& entry : std::filesystem::directory_iterator(FixtureDir()))
        if (entry.path().extension() == ".manifest") paths.push_back(entry.path().string());
    // Directory order is unspecified; sorting gives the same fixture order on every run.
    std::sort(paths.begin(), paths.end());
    std::vector<FixtureManifest> fixtures;
    for (const auto& path : paths) fixtures.push_back(LoadManifest(path));
    return fixtures;
}

FixtureManifest Fixture(const std::string& name) { return LoadManifest(FixtureDir() + "/" + name + ".manifest"); }

FixtureManifest DamagedFixture(const std::string& name)
{
    return LoadManifest(FixtureDir() + "/damaged/" + name + ".manifest");
}

} // namespace velmora::test
