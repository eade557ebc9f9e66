#include "platform/BlockDevices.h"

#include "text/Decimal.h"
#include "text/TextFileReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t SysfsSectorSize = 512; // sysfs counts `size` in these, whatever the device's own

std::uint64_t SizeBytes(const fs::path& entry)
{
    return ParseDecimal<std::uint64_t>(ReadFirstLine(entry / "size")).value_or(0) * SysfsSectorSize;
}

// Digit runs compare by value, so sda2 comes before sda10.
bool NaturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && std::isdigit(static_cast<unsigned char>(a[iEnd]))) ++iEnd;
            while (jEnd < b.size() && std::isdigit(static_cast<unsigned char>(b[jEnd]))) ++jEnd;
            // Without leading zeros the longer run is the larger number.
            std::string_view x(a.data() + i, iEnd - i), y(b.data() + j, jEnd - j);
            while (x.size() > 1 && x.front() == '0') x.remove_prefix(1);
            while (y.size() > 1 && y.front() == '0') y.remove_prefix(1);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = iEnd;
            j = jEnd;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

bool IsSkippedKind(const std::string& name)
{
    return name.starts_with("ram") || name.starts_with("zram") || name.starts_with("sr");
}

// A partition inherits removability from its disk, the folder that holds it in sysfs.
bool IsRemovable(const fs::path& entry)
{
    std::error_code error;
    fs::path owner = entry;
    if (fs::exists(entry / "partition", error)) {
        const fs::path resolved = fs::canonical(entry, error);
        if (error) return false;
        owner = resolved.parent_path();
    }
    return ReadFirstLine(owner / "removable") == "1";
}

} // namespace

std::vector<BlockDevice> FixedBlockDevices(const std::string& sysClassBlock)
{
    std::vector<BlockDevice> found;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(sysClassBlock, error)) {
        const fs::path entry = item.path();
        std::string name = entry.filename().string();
        if (IsSkippedKind(name)) continue;
        // Size 0 also covers an empty card reader slot and a loop device without a backing file.
        const std::uint64_t sizeBytes = SizeBytes(entry);
        if (sizeBytes == 0 || IsRemovable(entry)) continue;
        found.push_back({std::move(name), sizeBytes, ReadFirstLine(entry / "dev")});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return NaturalLess(a.Name, b.Name); });
    return found;
}

std::uint64_t BlockDeviceBytes(const std::string& sysClassBlock, const std::string& name)
{
    return SizeBytes(fs::path(sysClassBlock) / name);
}

} // namespace velmora
