// The find.ini loader over arbitrary bytes, checked against a plain reading of its rules.
//
// Input: two bytes giving a count N, then the file's text. The file written is N line
// feeds followed by that text, so the text can straddle the loader's 64 KiB read pieces.
// The same lines are split here, the simple way, and written into a plain list of
// sections that matches names with NamesEqual; the loaded store must hold the same.

#include "FuzzSupport.h"
#include "text/NameCase.h"
#include "scan/ResultsFile.h"
#include "text/Utf.h"

#include <fstream>

using namespace velmora;

namespace {

constexpr std::size_t MaxLineBytes = 1024 * 1024;

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Sections in the order made, lines in the order written, names matched as NamesEqual.
struct PlainResults {
    struct Section {
        std::u16string name;
        std::vector<ResultLine> lines;
    };
    std::vector<Section> sections;

    void Write(const std::u16string& section, const std::u16string& key, std::string_view value)
    {
        auto found = std::find_if(sections.begin(), sections.end(), [&](auto& s) { return NamesEqual(s.name, section); });
        if (found == sections.end()) found = sections.insert(sections.end(), {section, {}});
        for (auto& line : found->lines)
            if (NamesEqual(line.Key, key)) {
                line = {key, std::string(value)};
                return;
            }
        found->lines.push_back({key, std::string(value)});
    }
};

PlainResults ReadPlainly(std::string_view text)
{
    PlainResults results;
    std::u16string section;
    bool inSection = false;
    bool first = true;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = std::min(text.find_first_of("\r\n", at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end;
        if (at < text.size()) at += text.substr(at, 2) == "\r\n" ? 2 : 1;

        if (first && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
        first = false;
        if (line.size() > MaxLineBytes) {
            inSection = false;
            continue;
        }
        line = TrimBlanks(line);
        if (line.empty()) continue;
        if (line.front() == '[' && line.rfind(']') != line.npos) {
            section = FromUtf8(TrimBlanks(line.substr(1, line.rfind(']') - 1)));
            inSection = true;
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == line.npos) continue;
        results.Write(section, FromUtf8(TrimBlanks(line.substr(0, equals))), TrimBlanks(line.substr(equals + 1)));
    }
    return results;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    const std::size_t feeds = in.Bytes(2);
    std::string text(feeds, '\n');
    for (const std::byte b : in.Rest()) text.push_back(static_cast<char>(b));

    const auto path = fuzz::ScratchFolder() / "find.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    const LoadedResults loaded = LoadResultsFile(path.string());
    FUZZ_CHECK(loaded.Status == LoadStatus::Loaded);
    const ResultStore& store = loaded.Store;

    const PlainResults plain = ReadPlainly(text);
    std::vector<std::u16string> names;
    std::size_t lines = 0;
    for (const auto& section : plain.sections) {
        names.push_back(section.name);
        lines += section.lines.size();
        FUZZ_CHECK(store.HasSection(section.name) && store.HasSection(Upcase(section.name)));
        FUZZ_CHECK(store.Lines(section.name) == section.lines);
        for (const auto& line : section.lines) FUZZ_CHECK(store.Read(Upcase(section.name), Upcase(line.Key)) == line.Value);
    }
    FUZZ_CHECK(store.SectionNames() == names);
    FUZZ_CHECK(store.SectionCount() == names.size());
    FUZZ_CHECK(store.LineCount() == lines);
    return 0;
}
