#include "cli/ScanListing.h"

#include "cli/Json.h"
#include "scan/FileVerdict.h"
#include "scan/Processors.h"
#include "scan/RecordName.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"
#include "volume/StreamLayout.h"

#include <atomic>
#include <deque>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::cli {

namespace {

constexpr std::size_t FlushAt = 1 << 20;
// Files judged per batch: enough to share between the threads, few enough that the
// batch's text stays small. The threads take the batch's chunks in turn.
constexpr std::size_t BatchFiles = 16384;
constexpr std::size_t ChunkFiles = 256;
// Threads that judge and format a batch, this one among them: one per processor, up to this.
constexpr std::size_t MostListingThreads = 8;

struct Folder {
    std::string Text; // UTF-8
    std::string Json; // the same as a JSON string, made once for all its files
};

// A line of the results store, seen in place: nothing changes the store while it is listed.
struct ListedLine {
    const Folder* In = nullptr;
    std::u16string_view Key;
    std::string_view Value;
};

// The file's named data streams as a JSON array of names and sizes.
void AppendStreamsJson(std::string& buffer, const std::vector<NamedStream>& streams)
{
    buffer += '[';
    bool first = true;
    for (const NamedStream& stream : streams) {
        if (!first) buffer += ',';
        first = false;
        buffer += "{\"name\":";
        AppendJsonString(buffer, ToUtf8(stream.Name));
        buffer += ",\"size\":";
        AppendJsonNumber(buffer, stream.Size);
        buffer += '}';
    }
    buffer += ']';
}

class Lister {
public:
    Lister(const ScanState& state, const ListingOptions& options) : state_(state), options_(options) {}

    // Judges `lines` and appends what the filter keeps to `out`, each JSON object after a
    // comma. Runs on either thread: everything it changes is its own.
    std::int64_t Append(std::span<const ListedLine> lines, std::string& out) const
    {
        VerdictOptions verdictOptions;
        verdictOptions.WithOwners = options_.Json;
        verdictOptions.Content = options_.CheckContent ? &ThreadContentChecker() : nullptr;
        std::vector<NamedStream> streams;
        if (options_.Json) verdictOptions.NamedStreams = &streams;
        std::string name;
        std::int64_t shown = 0;
        for (const ListedLine& line : lines) {
            const auto entry = ParseEntryValue(line.Value);
            name = ToUtf8(line.Key);
            Recoverability judged;
            streams.clear();
            if (entry) judged = JudgeListedFile(state_, entry->RecordOffset, name, verdictOptions);
            else judged.Reason = {VerdictWhy::NoRecord};
            if (options_.Only && !Keeps(*options_.Only, judged.Verdict)) continue;
            ++shown;
            if (options_.Json) AppendJson(out, *line.In, name, entry, judged, streams);
            else AppendPlain(out, *line.In, name, line.Value, entry, judged);
        }
        return shown;
    }

private:
    void AppendJson(std::string& out, const Folder& folder, const std::string& name,
                    const std::optional<ResultEntry>& entry, const Recoverability& judged,
                    const std::vector<NamedStream>& streams) const
    {
        const auto recordSize = std::max<std::int64_t>(state_.MFT.MFTRecordSize, 1);
        out += ",{\"folder\":";
        out += folder.Json;
        out += ",\"name\":";
        AppendJsonString(out, name);
        if (options_.Listing != ListedFiles::Deleted)
            out += entry && state_.Existing.Contains(entry->RecordOffset) ? ",\"existing\":true" : ",\"existing\":false";
        if (entry) {
            out += ",\"recordOffset\":";
            AppendJsonNumber(out, entry->RecordOffset);
            out += ",\"record\":";
            AppendJsonNumber(out, entry->RecordOffset / recordSize);
            out += ",\"size\":";
            AppendJsonNumber(out, entry->Size);
        }
        out += ",\"created\":";
        if (entry && !entry->DateTime.empty()) {
            // ISO 8601: the blank between date and time becomes "T".
            const std::size_t start = out.size();
            AppendJsonString(out, entry->DateTime);
            if (auto blank = out.find(' ', start); blank != std::string::npos) out[blank] = 'T';
        } else {
            out += "null";
        }
        out += ",\"recoverability\":";
        const OwnerName ownerName = [this](std::uint64_t record) { return ToUtf8(RecordName(state_, record)); };
        AppendRecoverabilityJson(out, judged, ownerName);
        out += judged.Encrypted ? ",\"encrypted\":true" : ",\"encrypted\":false";
        out += ",\"streams\":";
        AppendStreamsJson(out, streams);
        out += '}';
    }

    void AppendPlain(std::string& out, const Folder& folder, const std::string& name, std::string_view value,
                     const std::optional<ResultEntry>& entry, const Recoverability& judged) const
    {
        out += folder.Text;
        out += '\t';
        out += name;
        out += '\t';
        if (entry) {
            AppendJsonNumber(out, entry->Size);
            out += '\t';
            out += entry->DateTime;
        } else {
            out += '\t';
            out += value;
        }
        out += '\t';
        out += VerdictColumn(judged);
        if (options_.Listing != ListedFiles::Deleted)
            out += entry && state_.Existing.Contains(entry->RecordOffset) ? "\texisting" : "\tdeleted";
        out += '\n';
    }

    const ScanState& state_;
    const ListingOptions& options_;
};

} // namespace

std::optional<ListedFiles> ListedFilesFlag(std::string_view arg)
{
    if (arg == "--all") return ListedFiles::All;
    if (arg == "--deleted") return ListedFiles::Deleted;
    if (arg == "--existing") return ListedFiles::Existing;
    return std::nullopt;
}

void Flush(std::string& buffer, std::FILE* out)
{
    std::fwrite(buffer.data(), 1, buffer.size(), out);
    buffer.clear();
}

std::int64_t WriteListedFiles(const ScanState& state, const ListingOptions& options, std::string& buffer,
                              std::FILE* out)
{
    const Lister lister(state, options);
    std::deque<Folder> folders;
    std::vector<ListedLine> batch;
    batch.reserve(BatchFiles);
    std::int64_t shown = 0;

    const auto emit = [&](const std::string& text) {
        // The first JSON object of the array takes no comma before it.
        buffer.append(text, options.Json && shown == 0 && !text.empty() ? 1 : 0);
    };
    struct Chunk {
        std::string Text;
        std::int64_t Shown = 0;
        bool Done = false;
    };
    std::vector<Chunk> chunks(BatchFiles / ChunkFiles);
    const std::size_t threads = std::min(UsableProcessors(), MostListingThreads);
    const auto listBatch = [&] {
        const std::span<const ListedLine> lines(batch);
        const std::size_t count = (lines.size() + ChunkFiles - 1) / ChunkFiles;
        const auto chunkLines = [&](std::size_t i) {
            return lines.subspan(i * ChunkFiles, std::min(ChunkFiles, lines.size() - i * ChunkFiles));
        };
        for (std::size_t i = 0; i < count; ++i) {
            chunks[i].Text.clear();
            chunks[i].Done = false;
        }
        // Every thread takes the next chunk until none is left, so none waits long for another.
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < count;) {
                chunks[i].Shown = lister.Append(chunkLines(i), chunks[i].Text);
                chunks[i].Done = true;
            }
        };
        {
            std::vector<std::jthread> helpers;
            for (std::size_t i = 1; i < threads && i * ChunkFiles < lines.size(); ++i) {
                try {
                    helpers.emplace_back([&] {
                        try {
                            work();
                        } catch (...) {
                            // Out of memory, most likely: this thread lists the chunk it left.
                        }
                    });
                } catch (const std::system_error&) {
                    break; // no more threads: those there are list the rest
                }
            }
            work();
        }
        for (std::size_t i = 0; i < count; ++i) {
            Chunk& chunk = chunks[i];
            if (!chunk.Done) {
                chunk.Text.clear();
                chunk.Shown = lister.Append(chunkLines(i), chunk.Text);
            }
            emit(chunk.Text);
            shown += chunk.Shown;
        }
        batch.clear();
        if (buffer.size() >= FlushAt) Flush(buffer, out);
    };

    for (const auto& section : state.Results.SectionNames()) {
        Folder& folder = folders.emplace_back();
        folder.Text = ToUtf8(section);
        if (options.Json) AppendJsonString(folder.Json, folder.Text);
        state.Results.ForEachLine(section, [&](std::u16string_view key, std::string_view value) {
            batch.push_back({&folder, key, value});
            if (batch.size() == BatchFiles) listBatch();
        });
    }
    if (!batch.empty()) listBatch();
    return shown;
}

} // namespace velmora::cli
