/*
 * Reads regular files through one piecewise loop, ReadTextFile, and builds the whole-file and
 * first-line readers on it as consumers that differ in when they stop. SplitLines works
 * separately, on text already in memory.
 */
#include "text/TextFileReader.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace velmora {

namespace {

constexpr std::size_t ReadPieceBytes = 64 * 1024;

} // namespace

TextFileRead ReadTextFile(const std::string& path, const std::function<bool(std::string_view piece)>& consume)
{
    TextFileRead result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result.Error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        result.Status = errno == ENOENT || errno == ENOTDIR ? TextFileStatus::Missing : TextFileStatus::Failed;
        return result;
    }
    struct stat info {};
    // Checks the opened descriptor, not the path, so the type belongs to the very file being read.
    // On failure Status keeps its default, Failed.
    if (::fstat(fd, &info) != 0) {
        result.Error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        result.Status = TextFileStatus::NotRegular;
    } else {
        std::vector<char> piece(ReadPieceBytes);
        for (;;) {
            const ssize_t got = ::read(fd, piece.data(), piece.size());
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.Error = errno;
                break;
            }
            if (got == 0) {
                result.Status = TextFileStatus::Read;
                break;
            }
            if (!consume({piece.data(), static_cast<std::size_t>(got)})) {
                result.Stopped = true;
                result.Status = TextFileStatus::Read;
                break;
            }
        }
    }
    ::close(fd);
    return result;
}

std::optional<std::string> ReadWholeTextFile(const std::string& path)
{
    std::string text;
    const TextFileRead read = ReadTextFile(path, [&](std::string_view piece) {
        text.append(piece);
        return true;
    });
    // Text gathered before a failed read is dropped, so a caller never gets part of a file as the
    // whole.
    if (read.Status != TextFileStatus::Read) return std::nullopt;
    return text;
}

std::string ReadFirstLine(const std::string& path)
{
    std::string line;
    ReadTextFile(path, [&](std::string_view piece) {
        const auto end = piece.find('\n');
        // Without a line end in the piece, `end` is npos and the whole piece is added; a long line
        // thus grows over several pieces.
        line.append(piece.substr(0, end));
        return end == std::string_view::npos;
    });
    return line;
}

// The views point into `text`, whose storage must outlive them. "a\n\nb" gives "a", "" and "b",
// while "a\n" gives only "a".
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

} // namespace velmora
