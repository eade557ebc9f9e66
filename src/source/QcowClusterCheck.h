#pragma once

#include "source/ContainerProblem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace velmora {

// The disk bytes a version 3 image's cluster map marks as zeros (zero clusters, with or without
// a cluster kept for them). libqcow does not know the mark and would read other bytes there, so
// the device serves these bytes as zeros itself. Held as sorted runs, adjacent clusters merged:
// one entry per run of zero clusters, however large the run.
class QcowZeroClusters {
public:
    // Adds the `bytes` from `diskByte`; each call starts at or above the end of the one before.
    void Add(std::uint64_t diskByte, std::uint64_t bytes);

    // From `diskByte`, how many bytes (1 to `limit`) are alike: all inside a run (Zeros) or
    // all outside every run.
    struct Stretch {
        bool Zeros = false;
        std::uint64_t Bytes = 0;
    };
    Stretch At(std::uint64_t diskByte, std::uint64_t limit) const;

    std::size_t Runs() const { return runs_.size(); }

private:
    struct Run {
        std::uint64_t Begin;
        std::uint64_t End;
    };
    std::vector<Run> runs_;
};

// What checking a cluster map gave: the zero clusters of a sound map, or the first fault.
using QcowClusterMapCheck = std::variant<QcowZeroClusters, ContainerProblem>;

// Checks every header field and cluster-map entry of a QCOW2 image that libqcow takes on trust
// when it reads: the tables' offsets (aligned to the cluster size, reserved bits clear, no L2
// table shared by two L1 entries), every data cluster (aligned, inside the file) and every
// compressed cluster's offset and length (inside the file). libqcow copies past its own cluster
// buffer or returns bytes from the wrong place when one of them is off, so the exact values are
// checked, never rounded ones. Zero clusters, which libqcow cannot honour, are collected for the
// device to serve.
QcowClusterMapCheck CheckQcowClusterMap(const std::string& path);

} // namespace velmora
