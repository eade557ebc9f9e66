#include "text/NameCase.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace velmora {

namespace {

// Units First, First + Step, ... Last map to unit + Delta.
struct UpcaseRun {
    char16_t First;
    char16_t Last;
    int Step;
    int Delta;
};

constexpr UpcaseRun Runs[] = {
#include "text/UpcaseTable.inc"
};

constexpr bool RunsAreOrdered()
{
    for (std::size_t i = 0; i < std::size(Runs); ++i) {
        if (Runs[i].First > Runs[i].Last || Runs[i].Step < 1) return false;
        if (i > 0 && Runs[i - 1].Last >= Runs[i].First) return false;
    }
    return true;
}
static_assert(RunsAreOrdered(), "UpcaseTable.inc must list disjoint runs in unit order");

// The runs are compact to store but slow to search, so at compile time they are
// expanded into a two-level table: 256 pages of 256 deltas, identical pages shared.
// A lookup is then two loads.
constexpr std::size_t PageBits = 8;
constexpr std::size_t PageSize = std::size_t{1} << PageBits;
constexpr std::size_t PageCount = 0x10000 / PageSize;
using Page = std::array<std::uint16_t, PageSize>;

// Every page, identical ones shared; sized for the worst case and trimmed below.
struct ExpandedTable {
    std::array<std::uint8_t, PageCount> PageOf{};
    std::array<Page, PageCount> Pages{};
    std::size_t Count = 0;
};

constexpr ExpandedTable Expand()
{
    ExpandedTable table;
    std::size_t identityPage = PageCount; // not made yet
    std::size_t firstRun = 0;
    for (std::size_t p = 0; p < PageCount; ++p) {
        const unsigned low = static_cast<unsigned>(p * PageSize), high = low + PageSize;
        while (firstRun < std::size(Runs) && Runs[firstRun].Last < low) ++firstRun;
        Page page{};
        bool identity = true;
        for (std::size_t r = firstRun; r < std::size(Runs) && Runs[r].First < high; ++r) {
            for (unsigned unit = Runs[r].First; unit <= Runs[r].Last; unit += static_cast<unsigned>(Runs[r].Step)) {
                if (unit < low || unit >= high) continue;
                page[unit - low] = static_cast<std::uint16_t>(Runs[r].Delta);
                identity = false;
            }
        }
        std::size_t index = identity ? identityPage : 0;
        if (!identity)
            while (index < table.Count && table.Pages[index] != page) ++index;
        if (index >= table.Count) {
            index = table.Count++;
            table.Pages[index] = page;
            if (identity) identityPage = index;
        }
        table.PageOf[p] = static_cast<std::uint8_t>(index);
    }
    return table;
}

struct UpcaseTable {
    std::array<std::uint8_t, PageCount> PageOf{};
    std::array<Page, Expand().Count> Pages{};
};

constexpr UpcaseTable Trim()
{
    constexpr ExpandedTable expanded = Expand();
    UpcaseTable table;
    table.PageOf = expanded.PageOf;
    for (std::size_t i = 0; i < table.Pages.size(); ++i) table.Pages[i] = expanded.Pages[i];
    return table;
}

constexpr UpcaseTable Table = Trim();

inline char16_t Up(char16_t unit)
{
    if (unit < 0x80) return static_cast<unsigned>(unit - u'a') < 26u ? static_cast<char16_t>(unit - 32) : unit;
    return static_cast<char16_t>(unit + Table.Pages[Table.PageOf[unit >> PageBits]][unit & (PageSize - 1)]);
}

// Most names are ASCII, so four units are upper-cased at once when all four are: each
// 16-bit lane gets bit 7 set exactly when its unit lies in 'a'..'z', and no lane can
// carry into the next.
constexpr std::uint64_t Lanes(std::uint64_t value)
{
    return value * 0x0001000100010001ull;
}

inline bool UpcaseFourAscii(std::uint64_t& word)
{
    if (word & Lanes(0xFF80)) return false;
    const std::uint64_t fromA = word + Lanes(0x80 - u'a');
    const std::uint64_t pastZ = word + Lanes(0x80 - u'z' - 1);
    word -= (fromA & ~pastZ & Lanes(0x80)) >> 2;
    return true;
}

inline std::uint64_t LoadFour(const char16_t* units)
{
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// Four units upper-cased, in the layout LoadFour gives them.
inline std::uint64_t UpcaseFour(const char16_t* units)
{
    std::uint64_t word = LoadFour(units);
    if (UpcaseFourAscii(word)) return word;
    const char16_t upper[4] = {Up(units[0]), Up(units[1]), Up(units[2]), Up(units[3])};
    return LoadFour(upper);
}

inline std::uint64_t Mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

} // namespace

char16_t UpcaseUnit(char16_t unit)
{
    return Up(unit);
}

std::u16string Upcase(std::u16string_view name)
{
    std::u16string upper(name.size(), u'\0');
    for (std::size_t i = 0; i < name.size(); ++i) upper[i] = Up(name[i]);
    return upper;
}

bool NamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + 4 <= a.size(); i += 4) {
        std::uint64_t wa = LoadFour(a.data() + i), wb = LoadFour(b.data() + i);
        if (wa == wb) continue;
        if (UpcaseFourAscii(wa) && UpcaseFourAscii(wb)) {
            if (wa != wb) return false;
            continue;
        }
        for (std::size_t k = i; k < i + 4; ++k)
            if (a[k] != b[k] && Up(a[k]) != Up(b[k])) return false;
    }
    for (; i < a.size(); ++i)
        if (a[i] != b[i] && Up(a[i]) != Up(b[i])) return false;
    return true;
}

std::uint64_t NameHash(std::u16string_view name)
{
    // Four upper-cased units per multiply; Mix spreads the result over all 64 bits so
    // that tables may take the low bits.
    constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = 0x243F6A8885A308D3ull ^ name.size();
    std::size_t i = 0;
    for (; i + 4 <= name.size(); i += 4) {
        h = (h ^ UpcaseFour(name.data() + i)) * Multiplier;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    for (unsigned shift = 0; i < name.size(); ++i, shift += 16) tail |= std::uint64_t{Up(name[i])} << shift;
    return Mix((h ^ tail) * Multiplier);
}

} // namespace velmora
