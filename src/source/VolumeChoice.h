#pragma once

#include "source/Source.h"

#include <optional>
#include <variant>

namespace velmora {

enum class ChoiceFailure {
    NoSuchPartition, // the number asked for is not in the table
    SeveralNTFS,     // no number given, and more than one NTFS volume to pick from
};

// The volume to scan in `source`: partition `partition` when given; otherwise the one
// NTFS volume, or, when there is none, the first volume (the whole source when it has
// no table), whose check then says what it holds.
std::variant<SourceVolume, ChoiceFailure> ChooseVolume(const Source& source, std::optional<int> partition);

// The NTFS volumes of a source.
std::vector<const SourceVolume*> NTFSVolumes(const Source& source);

} // namespace velmora
