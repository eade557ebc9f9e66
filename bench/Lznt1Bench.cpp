// LZNT1 decompression of 64 KiB compression units, in bytes of output per second.
// Restore must decompress at 300 MB/s or more so that a compressed file restores
// about as fast as a plain one is read.
#include "Lznt1Encoder.h"
#include "recovery/Lznt1.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::size_t UnitBytes = 65536;

// Text lines, each a little different, as a compressed folder of documents holds.
std::vector<std::byte> TextUnit()
{
    std::vector<std::byte> unit;
    for (int line = 0; unit.size() < UnitBytes; ++line) {
        const std::string text = "invoice " + std::to_string(line * 7919 % 100000) + " paid on 2024-03-" +
                                 std::to_string(1 + line % 28) + ", amount " + std::to_string(line * 37 % 9000) + "\n";
        for (char c : text) unit.push_back(static_cast<std::byte>(c));
    }
    unit.resize(UnitBytes);
    return unit;
}

std::vector<std::byte> NoiseUnit()
{
    std::vector<std::byte> unit(UnitBytes);
    std::uint64_t state = 88172645463325252ull;
    for (auto& b : unit) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        b = static_cast<std::byte>(state);
    }
    return unit;
}

void Decompress(benchmark::State& state, const std::vector<std::byte>& unit)
{
    const auto stream = velmora::test::Lznt1Compress(unit);
    std::vector<std::byte> output(UnitBytes);
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmora::DecompressLznt1Unit(stream, output));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(UnitBytes));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(UnitBytes);
}

void BM_Lznt1Text(benchmark::State& state) { Decompress(state, TextUnit()); }
void BM_Lznt1Noise(benchmark::State& state) { Decompress(state, NoiseUnit()); }

} // namespace

BENCHMARK(BM_Lznt1Text);
BENCHMARK(BM_Lznt1Noise);
