#pragma once

// A fixture volume read through a FaultyDevice: scanned while the device is sound, so
// that a test can then fail the bytes of the files it restores or previews.

#include "FakeDevices.h"
#include "FixtureManifest.h"
#include "ScanRun.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"
#include "recovery/ListedStream.h"
#include "text/Utf.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace velmora::test {

// Where byte `streamByte` of a listed file's clusters, counted in the order the file uses
// them, lies on the volume.
inline std::uint64_t VolumeByteOf(const ScanState& state, const RestoreItem& item, std::uint64_t streamByte)
{
    const ListedStream listed = DecodeListedStream(state, item.Folder, item.Name, item.RecordOffset);
    const std::uint64_t clusterBytes = state.ScannedVolume.Geometry.ClusterBytes();
    std::uint64_t vcn = streamByte / clusterBytes;
    for (const DataRun& stored : listed.Record.Layout.Runs) {
        const auto count = static_cast<std::uint64_t>(stored.Count);
        if (vcn < count && !stored.IsHole())
            return (static_cast<std::uint64_t>(stored.LCN) + vcn) * clusterBytes + streamByte % clusterBytes;
        if (vcn < count) break;
        vcn -= count;
    }
    throw std::runtime_error("no cluster holds that byte of " + ToUtf8(item.Name));
}

struct FaultyFixture {
    FixtureManifest fixture;
    std::shared_ptr<FaultyDevice> device;
    ScanRun run;

    explicit FaultyFixture(const std::string& name)
        : fixture(Fixture(name)),
          device(std::make_shared<FaultyDevice>(std::make_shared<FileVolumeDevice>(fixture.ImagePath())))
    {
        run.Find(device);
    }

    // The listed row of a file of the manifest.
    RestoreItem Item(const ManifestFile& file) const
    {
        std::string folder = "C:" + file.Folder();
        std::replace(folder.begin(), folder.end(), '/', '\\');
        const std::u16string section = FromUtf8(folder);
        const auto rows = FileListRows(run.state.Results, section);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].RecordOffset == file.record * fixture.mftRecordSize)
                return {section, rows[i].Name, static_cast<std::int64_t>(i), {}, rows[i].RecordOffset};
        throw std::runtime_error("not listed: " + file.path);
    }

    std::uint64_t VolumeByte(const RestoreItem& item, std::uint64_t streamByte) const
    {
        return VolumeByteOf(run.state, item, streamByte);
    }
};

} // namespace velmora::test
