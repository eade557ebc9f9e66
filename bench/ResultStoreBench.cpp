/*
 * Times a ResultStore at the size of a big scan: filling it, writing over its lines, reading them
 * back by section and by key, and loading them from a file, with two short benchmarks of name
 * comparison and UTF-8 conversion. ScanResults prepares the section names, keys and values, and
 * its WriteInto puts them in a store. The million-line set is shared by the benchmarks that call
 * Million, so it must be built before a timed loop starts or a heap reading is taken.
 */
#include "text/NameCase.h"
#include "scan/ResultEntry.h"
#include "scan/ResultStore.h"
#include "scan/ResultsFile.h"
#include "text/Utf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora {
namespace {

constexpr int Lines = 1'000'000;
constexpr int Sections = 3'000;
constexpr int FolderLines = 43'000;

std::u16string Wide(const std::string& ascii)
{
    // Each char is widened by itself, which gives right UTF-16 for ASCII only.
    return std::u16string(ascii.begin(), ascii.end());
}

// What a scan writes, made up front so that only the store is timed. Lines come in
// record order, so consecutive ones land in different folders.
struct ScanResults {
    std::vector<std::u16string> sectionNames;
    std::vector<std::uint32_t> sectionOf;
    std::vector<std::u16string> keys;
    std::vector<std::string> values;

    ScanResults(int lines, int sections, const char* keyFormat)
    {
        // keyFormat must hold exactly one int conversion, and the text it makes must fit in 64
        // bytes, as snprintf cuts off what does not.
        char text[64];
        for (int s = 0; s < sections; ++s) {
            std::snprintf(text, sizeof text, "C:\\Users\\u%d\\Documents\\", s);
            sectionNames.push_back(Wide(text));
        }
        for (int i = 0; i < lines; ++i) {
            sectionOf.push_back(static_cast<std::uint32_t>((i * 7919LL) % sections));
            std::snprintf(text, sizeof text, keyFormat, i);
            keys.push_back(Wide(text));
            values.push_back(MakeEntryValue(40960LL + 1024LL * i, 1200 + i % 5000, "2017-03-14 09:05:12"));
        }
    }

    void WriteInto(ResultStore& store) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i) store.Write(sectionNames[sectionOf[i]], keys[i], values[i]);
    }
};

const ScanResults& Million()
{
    static const ScanResults results(Lines, Sections, "file_%06d.txt");
    return results;
}

// Heap bytes in use, small blocks and mapped ones.
std::size_t HeapInUse()
{
    // mallinfo2 has size_t fields; the int fields of mallinfo would wrap past 2 GiB.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_WriteMillionInto3000Sections(benchmark::State& state)
{
    const ScanResults& results = Million();
    double bytesPerLine = 0;
    for (auto _ : state) {
        // Read before the store exists and after the input is built, so the difference is the
        // store's own memory.
        const std::size_t before = HeapInUse();
        ResultStore store;
        results.WriteInto(store);
        bytesPerLine = static_cast<double>(HeapInUse() - before) / static_cast<double>(store.LineCount());
        benchmark::DoNotOptimize(store.LineCount());
        state.PauseTiming();
        // Freeing a million lines is kept out of the time; the destructor, which runs after timing
        // resumes, finds the store already cleared.
        store.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    state.counters["bytes_per_entry"] = bytesPerLine;
}
BENCHMARK(BM_WriteMillionInto3000Sections)->Unit(benchmark::kMillisecond);

void BM_ReplaceMillionExisting(benchmark::State& state)
{
    const ScanResults& results = Million();
    ResultStore store;
    results.WriteInto(store);
    for (auto _ : state) results.WriteInto(store); // every key already there, same value length
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_ReplaceMillionExisting)->Unit(benchmark::kMillisecond);

void BM_ReadBackBySection(benchmark::State& state)
{
    const ScanResults& results = Million();
    ResultStore store;
    results.WriteInto(store);
    // Listed once ahead of the loop so that only the fetching of lines is timed.
    const auto names = store.SectionNames();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const auto& name : names) lines += store.Lines(name).size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_ReadBackBySection)->Unit(benchmark::kMillisecond);

void BM_ReadEveryKey(benchmark::State& state)
{
    const ScanResults& results = Million();
    ResultStore store;
    results.WriteInto(store);
    for (auto _ : state) {
        std::size_t found = 0;
        // Keys are asked for in the order they were written, so consecutive reads land in
        // different sections.
        for (std::size_t i = 0; i < results.keys.size(); ++i)
            found += store.Read(results.sectionNames[results.sectionOf[i]], results.keys[i]).has_value();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_ReadEveryKey)->Unit(benchmark::kMillisecond);

void BM_OneFolderOf43000(benchmark::State& state)
{
    // One section takes all the lines, the case of a single crowded folder. Unlike the
    // million-line fill, the store is also destroyed inside the timed loop here.
    static const ScanResults results(FolderLines, 1, "file_%06d.txt");
    for (auto _ : state) {
        ResultStore store;
        results.WriteInto(store);
        const auto lines = store.Lines(results.sectionNames[0]);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * FolderLines);
}
BENCHMARK(BM_OneFolderOf43000)->Unit(benchmark::kMillisecond);

// Memory only: a million lines of a 20-character key and a 30-character value.
void BM_MemoryOf20And30CharacterLines(benchmark::State& state)
{
    static const ScanResults results(Lines, Sections, "document_%06d.docx");
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        ResultStore store;
        results.WriteInto(store);
        state.counters["bytes_per_entry"] =
            static_cast<double>(HeapInUse() - before) / static_cast<double>(store.LineCount());
        state.PauseTiming();
        store.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MemoryOf20And30CharacterLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadMillionLineFile(benchmark::State& state)
{
    const ScanResults& results = Million();
    const auto path = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()) + ".ini");
    {
        // The enclosing block ends before file_size is asked, so by then the stream has been
        // flushed and closed and the store freed.
        ResultStore store;
        results.WriteInto(store);
        std::ofstream out(path, std::ios::binary);
        for (const auto& name : store.SectionNames()) {
            out << '[' << ToUtf8(name) << "]\r\n";
            for (const ResultLine& line : store.Lines(name)) out << ToUtf8(line.Key) << '=' << line.Value << "\r\n";
        }
    }
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        auto loaded = LoadResultsFile(path.string());
        benchmark::DoNotOptimize(loaded.Store.LineCount());
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * Lines);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LoadMillionLineFile)->Unit(benchmark::kMillisecond);

void BM_NameHashAndEqual(benchmark::State& state)
{
    const std::u16string a = u"C:\\Users\\u123\\Documents\\R\u00E9sum\u00E9_000123.txt";
    // b is made from a by Upcase, so the two hold the same name in different case. One iteration
    // is one hash plus one comparison.
    const std::u16string b = Upcase(a);
    for (auto _ : state) {
        benchmark::DoNotOptimize(NameHash(a));
        benchmark::DoNotOptimize(NamesEqual(a, b));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameHashAndEqual);

void BM_Utf8RoundTrip(benchmark::State& state)
{
    // The name mixes characters of one, two and three UTF-8 bytes: ASCII, é and the two
    // ideographs.
    const std::u16string name = u"C:\\Users\\u123\\Documents\\R\u00E9sum\u00E9 \u6587\u4EF6_000123.txt";
    for (auto _ : state) benchmark::DoNotOptimize(FromUtf8(ToUtf8(name)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Utf8RoundTrip);

} // namespace
} // namespace velmora
