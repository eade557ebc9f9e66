#pragma once

// The manifests written beside the fixture volumes by tools/make-fixtures.sh: what the
// real NTFS driver and the reference tools said about each volume and its deleted files.

#include "volume/DataRuns.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

struct ManifestFile {
    std::int64_t record = 0;
    std::int64_t size = 0;
    std::string sha256;
    std::set<std::string> flags; // "resident", "fragmented", "dos-alias=LONGFI~1.TXT", ...
    std::string path;            // "/deep/l1/file.txt"
    bool live = false;           // still in use: manifests that list live files say so per file

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The value of a "key=value" flag, such as overwritten-bytes=12288; empty without one.
    std::string Value(const std::string& key) const
    {
        for (const auto& flag : flags)
            if (flag.size() > key.size() && flag.compare(0, key.size(), key) == 0 && flag[key.size()] == '=')
                return flag.substr(key.size() + 1);
        return {};
    }
    // Written over since it was deleted: the image no longer holds the bytes of sha256.
    bool Changed() const { return Has("overwritten") || Has("partly-overwritten") || Has("content-mismatch"); }
    std::string Name() const { return path.substr(path.rfind('/') + 1); }
    std::string Folder() const { return path.substr(0, path.rfind('/') + 1); } // "/deep/l1/"
};

struct ManifestStream {
    std::int64_t record = 0;
    std::int64_t size = 0;
    std::string sha256;
    std::string name;
};

struct ManifestFolder {
    std::int64_t record = 0;
    std::set<std::string> flags;
    std::string path;
    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
};

struct FixtureManifest {
    std::string volume;
    std::int64_t bytesPerSector = 0;
    std::int64_t sectorsPerCluster = 0;
    std::int64_t totalSectors = 0;
    std::int64_t mftCluster = 0;
    std::int64_t mftMirrCluster = 0;
    std::int64_t mftRecordSize = 0;
    std::vector<DataRun> mftExtents;
    // A whole-disk image: its partition table ("mbr", "gpt"), size, and where the volume starts.
    std::string partitionTable;
    std::int64_t diskBytes = 0;
    std::int64_t volumeStart = 0;
    std::string directory; // where the manifest and its image lie
    std::vector<ManifestFile> files;
    std::vector<ManifestStream> streams;
    std::vector<ManifestFolder> folders;

    std::string ImagePath() const;
    // Where record `record` lies in the image, through the MFT's extents; -1 past them.
    std::int64_t RecordOffset(std::int64_t record) const;
    std::int64_t ClusterBytes() const { return bytesPerSector * sectorsPerCluster; }
    // Writes a copy of the image to `path` with the 4-byte `signature` over the "FILE" of
    // MFT record `record`: "BAAD" as NTFS marks a record whose check failed, zeros as
    // though the record had been wiped.
    void WriteCopyWithSignature(std::int64_t record, std::string_view signature, const std::string& path) const;
};

inline constexpr std::string_view BadRecordSignature = "BAAD";
inline constexpr std::string_view WipedRecordSignature{"\0\0\0\0", 4};

// A copy of the fixture's image in `folder` with the signature of `record` zeroed;
// returns the copy's path.
std::string CopyWithRecordWiped(const FixtureManifest& fixture, std::int64_t record, const std::string& folder);

// Reads one manifest; throws std::runtime_error with the line on a malformed one.
FixtureManifest LoadManifest(const std::string& path);

// Every fixture volume unpacked into the build folder, by name order.
std::vector<FixtureManifest> AllFixtures();
FixtureManifest Fixture(const std::string& name);

// The populated, formatted and whole-disk images made by tools/make-damaged-fixtures.sh.
FixtureManifest DamagedFixture(const std::string& name);

std::string FixtureDir();
std::string BinDir();

} // namespace velmora::test
