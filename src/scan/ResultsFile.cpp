#include "scan/ResultsFile.h"

#include "text/TextFileReader.h"
#include "text/Utf.h"

#include <string_view>

namespace velmora {

namespace {

// Results files are read in pieces of this size; a line longer than the cap (far beyond
// any path) is not kept whole, so a binary file cannot make the loader hold it all.
constexpr std::size_t MaxLineBytes = 1024 * 1024;

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Splits the bytes of a results file into lines as they arrive and writes their
// entries into a store.
class ResultsFileParser {
public:
    explicit ResultsFileParser(ResultStore& store) : store_(store) {}

    void Feed(std::string_view bytes)
    {
        std::size_t i = 0;
        if (afterCR_ && !bytes.empty() && bytes[0] == '\n') ++i; // the LF of a CR LF cut in two
        afterCR_ = false;
        while (i < bytes.size()) {
            std::size_t end = i;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
            if (end == bytes.size()) {
                Append(bytes.substr(i));
                break;
            }
            EndLine(bytes.substr(i, end - i));
            if (bytes[end] == '\r') {
                if (end + 1 == bytes.size()) afterCR_ = true;
                else if (bytes[end + 1] == '\n') ++end;
            }
            i = end + 1;
        }
    }

    void Finish()
    {
        if (!pending_.empty() || overlong_) EndLine({});
    }

private:
    void Append(std::string_view part)
    {
        if (overlong_) return;
        if (pending_.size() + part.size() > MaxLineBytes) {
            overlong_ = true;
            pending_ = std::string();
            return;
        }
        pending_ += part;
    }

    // Ends the line whose last part is `tail`.
    void EndLine(std::string_view tail)
    {
        if (pending_.empty() && !overlong_ && tail.size() <= MaxLineBytes) {
            Line(tail); // the whole line lies in this piece: no copy
        } else {
            Append(tail);
            if (overlong_) {
                // What the line was cannot be told, so the lines after it belong
                // nowhere until the next section starts.
                inSection_ = false;
                overlong_ = false;
            } else {
                Line(pending_);
            }
            pending_.clear();
        }
        atFileStart_ = false;
    }

    void Line(std::string_view line)
    {
        if (atFileStart_ && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        line = TrimBlanks(line);
        if (line.empty()) return;
        if (line.front() == '[') {
            const auto close = line.rfind(']');
            if (close != std::string_view::npos) {
                section_ = FromUtf8(TrimBlanks(line.substr(1, close - 1)));
                inSection_ = true;
                return;
            }
        }
        const auto equals = line.find('=');
        if (!inSection_ || equals == std::string_view::npos) return;
        store_.Write(section_, FromUtf8(TrimBlanks(line.substr(0, equals))), TrimBlanks(line.substr(equals + 1)));
    }

    ResultStore& store_;
    std::string pending_;
    bool overlong_ = false;
    bool afterCR_ = false;
    bool atFileStart_ = true;
    bool inSection_ = false;
    std::u16string section_;
};

} // namespace

LoadedResults LoadResultsFile(const std::string& path)
{
    LoadedResults result;
    ResultsFileParser parser(result.Store);
    // Only a regular file has an end; a folder, device or pipe is not a results file.
    const TextFileRead read = ReadTextFile(path, [&](std::string_view piece) {
        parser.Feed(piece);
        return true;
    });
    if (read.Status != TextFileStatus::Read) {
        result.Store.Clear();
        result.Status = read.Status == TextFileStatus::Missing ? LoadStatus::Missing : LoadStatus::Unreadable;
        return result;
    }
    parser.Finish();
    result.Status = LoadStatus::Loaded;
    return result;
}

} // namespace velmora
