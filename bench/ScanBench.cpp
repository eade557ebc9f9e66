// The record walk of the scan over an in-memory MFT: 200,000 records, half of them
// deleted files spread over 2,000 folders, like a well-used volume.

#include "ScanTestHost.h"
#include "SyntheticVolume.h"
#include "scan/VolumeScan.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

std::shared_ptr<MemoryVolumeDevice> BusyVolume()
{
    static const auto device = [] {
        constexpr std::int64_t records = 200'000, folders = 2'000;
        test::SyntheticVolume volume(records);
        // Record 5 is the root directory of an NTFS volume. The first 20 folders hang from it and
        // the others from those 20, so folder 45 lies in record 105 and no file is more than two
        // folders deep.
        for (std::int64_t f = 0; f < folders; ++f) volume.Folder(100 + f, f < 20 ? 5 : 100 + f % 20, u"folder" + std::u16string(1, char16_t(u'A' + f % 26)) + u"_" + std::u16string(1, char16_t(u'0' + f % 10)));
        for (std::int64_t r = 100 + folders; r < records; ++r) {
            const std::string number = std::to_string(r);
            // Fifty consecutive records share a folder: records 2100 to 2149 give 42, which is
            // folder record 142. Odd records are the deleted ones.
            volume.File(r, 100 + (r / 50) % folders, u"document-" + std::u16string(number.begin(), number.end()) + u".txt",
                        100 + r % 500, {.inUse = r % 2 == 0});
        }
        return volume.Device();
    }();
    return device;
}

class QuietHost final : public test::ScanTestHost {
public:
    void SetGauge(int) override {}
    void FlushMemory(std::int32_t, const std::function<void()>&) override {}
};

void BM_ScanDeletedRecords(benchmark::State& state)
{
    const auto device = BusyVolume();
    for (auto _ : state) {
        // State and host are new each time, so no results of an earlier iteration are counted
        // again.
        ScanState scan;
        QuietHost host;
        const auto result = CheckAndScanVolume(scan, host, host, Volume{"C:", device, {}});
        benchmark::DoNotOptimize(result.Counts.DeletedCount);
        state.counters["listed"] = static_cast<double>(scan.Results.LineCount());
    }
    // 200,000 repeats the record count set in BusyVolume; change both together.
    state.SetItemsProcessed(state.iterations() * 200'000);
}
BENCHMARK(BM_ScanDeletedRecords)->Unit(benchmark::kMillisecond);

} // namespace
