#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

// (parent record, upper-cased name) -> in-use folder record, as the scan found them.
using LiveFolderIndex = std::unordered_map<std::u16string, std::uint64_t>;

// When the record `loaded` (raw, as read) is an in-use folder, hands each of its names
// (its DOS alias too: a path may use either) to `emit` as a LiveFolderIndex key.
// `scratch` takes a copy when the fixups are needed.
void NoteLiveFolderNames(std::span<const std::byte> loaded, std::uint64_t number, std::vector<std::byte>& scratch,
                         const std::function<void(std::u16string key)>& emit);

// Answers whether a folder path such as C:\a\b\ still exists on a volume that is not
// mounted, from the in-use folder records the scan read: each component is looked up by
// its parent's record and its name, without regard to case.
class LiveFolders {
public:
    explicit LiveFolders(const LiveFolderIndex& folders) : folders_(folders) {}

    bool Exists(const std::u16string& folderPath) const;

private:
    const LiveFolderIndex& folders_;
};

} // namespace velmora
