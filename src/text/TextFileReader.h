#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

enum class TextFileStatus {
    Read,       // every byte went to the consumer, or it stopped the read
    Missing,    // no such file
    NotRegular, // a folder, device or pipe: nothing with an end
    Failed,     // open, stat or read failed (Error holds the errno)
};

struct TextFileRead {
    TextFileStatus Status = TextFileStatus::Failed;
    int Error = 0;
    bool Stopped = false; // the consumer returned false before the end
};

// Reads the regular file at `path` in pieces and hands each to `consume`, which returns
// false to stop. The open does not block, so a named pipe cannot stall it; a pipe, folder
// or device is refused before any read.
TextFileRead ReadTextFile(const std::string& path, const std::function<bool(std::string_view piece)>& consume);

} // namespace velmora
