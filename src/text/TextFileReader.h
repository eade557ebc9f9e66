#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The whole regular file at `path`, read the same way; nothing when it cannot be read. Files
// under /proc and /sys report no size, so the read goes on to the end rather than to a size.
std::optional<std::string> ReadWholeTextFile(const std::string& path);

// The first line of the file at `path` (a sysfs attribute, say) without its line end; empty
// when the file is empty or cannot be read.
std::string ReadFirstLine(const std::string& path);

// The lines of `text`, split at each '\n', which they leave out; text after the last '\n' is
// a line too, and an empty text has none.
std::vector<std::string_view> SplitLines(std::string_view text);

} // namespace velmora
