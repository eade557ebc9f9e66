#pragma once

#include "volume/AttributeWalk.h"
#include "volume/StreamLayout.h"

#include <cstdint>
#include <optional>
#include <span>

namespace velmora {

// The name a file keeps in one of its extension records (fixups applied): its $FILE_NAME
// attribute or, when the record holds none any more, what is left of one. Some drivers
// (ntfs-3g) take out of a deleted file every name that lies in an extension record: the
// attribute's header is overwritten by the end marker moved up over it, and its value
// stays just behind, where a name of the file no other record keeps can still be read.
std::optional<FileNameFields> ExtensionFileName(std::span<const std::byte> extension);

// The name of the file whose base record `record` (fixups applied, number `number`)
// holds none: from the extension record its attribute list names for $FILE_NAME.
std::optional<FileNameFields> FileNameThroughList(std::span<const std::byte> record, std::uint64_t number,
                                                  const RecordSource& source);

} // namespace velmora
