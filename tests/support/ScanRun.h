/*
 * Runs one scan against a test device and flattens the stored result lines into a plain list. Find
 * fills the state and result; Listing and Entry then read that state, so a scan has to run first
 * for them to show its entries.
 */
#pragma once

#include "ScanTestHost.h"
#include "scan/ResultEntry.h"
#include "scan/VolumeScan.h"
#include "text/Utf.h"
#include "volume/VolumeDevice.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::test {

struct Listed {
    std::string folder;
    std::string name;
    ResultEntry entry;
};

// One Find over a device, with the state and host kept for inspection.
struct ScanRun {
    ScanState state;
    ScanTestHost host;
    ScanResult result;

    void Find(std::shared_ptr<const VolumeDevice> device, const std::string& driveName = "C:")
    {
        Volume volume;
        volume.DriveName = driveName;
        volume.Device = std::move(device);
        result = CheckAndScanVolume(state, host, host, std::move(volume));
    }

    std::vector<Listed> Listing() const
    {
        std::vector<Listed> listed;
        // A line whose value does not parse is still listed, with a default ResultEntry, so its
        // row is not lost.
        for (const auto& section : state.Results.SectionNames())
            for (const auto& line : state.Results.Lines(section))
                listed.push_back({ToUtf8(section), ToUtf8(line.Key), ParseEntryValue(line.Value).value_or(ResultEntry{})});
        return listed;
    }

    std::optional<Listed> Entry(const std::string& folder, const std::string& name) const
    {
        // Names match exactly, case included, and the first match wins.
        for (auto& entry : Listing())
            if (entry.folder == folder && entry.name == name) return entry;
        return std::nullopt;
    }
};

} // namespace velmora::test
