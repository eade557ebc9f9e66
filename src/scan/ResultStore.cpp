#include "scan/ResultStore.h"

#include "text/NameCase.h"
#include "text/Utf.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace velmora {

namespace {

constexpr std::size_t LengthBytes = 2 * sizeof(std::uint32_t);
constexpr std::size_t MaxLength = std::numeric_limits<std::uint32_t>::max();

std::uint32_t StoredLength(const std::byte* block, std::size_t index)
{
    std::uint32_t length;
    std::memcpy(&length, block + index * sizeof length, sizeof length);
    return length;
}

std::u16string_view KeyOf(const std::byte* block)
{
    return {reinterpret_cast<const char16_t*>(block + LengthBytes), StoredLength(block, 0)};
}

std::string_view ValueOf(const std::byte* block)
{
    const std::size_t keyBytes = StoredLength(block, 0) * sizeof(char16_t);
    return {reinterpret_cast<const char*>(block + LengthBytes + keyBytes), StoredLength(block, 1)};
}

// An empty view may carry a null pointer, which memcpy must not be given.
void CopyBytes(std::byte* to, const void* from, std::size_t count)
{
    if (count != 0) std::memcpy(to, from, count);
}

// Writes key and value into a block that has exactly their room.
void Fill(std::byte* block, std::u16string_view key, std::string_view value)
{
    const auto lengths = std::array{static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(value.size())};
    CopyBytes(block, lengths.data(), LengthBytes);
    CopyBytes(block + LengthBytes, key.data(), key.size() * sizeof(char16_t));
    CopyBytes(block + LengthBytes + key.size() * sizeof(char16_t), value.data(), value.size());
}

// Lines are cut from chunks of this size (a longer line has a chunk of its own), at
// the alignment of the lengths that start each block.
constexpr std::size_t ChunkBytes = 64 * 1024;
constexpr std::size_t BlockAlignment = alignof(std::uint32_t);

std::uint32_t SectionHash(std::u16string_view name)
{
    return static_cast<std::uint32_t>(NameHash(name));
}

// A key is looked up in its own section's table, so its name alone is hashed.
std::uint32_t KeyHash(std::u16string_view key)
{
    return static_cast<std::uint32_t>(NameHash(key));
}

// Linear probing from the hash; the slot of the first entry `matches` accepts, or the
// empty slot that ends the search. The table is never full.
template <typename Slots, typename Matches>
std::size_t Probe(const Slots& slots, std::uint32_t hash, std::uint32_t emptySlot, Matches matches)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const auto& slot = slots[i];
        if (slot.Section == emptySlot || (slot.Hash == hash && matches(slot))) return i;
    }
}

// Keeps the load at most 1/2 after one more entry, where a search for a new key probes
// about 2.5 slots rather than 8.5 at 3/4: doubles and re-places the slots by their stored
// hashes, so no text is looked at.
template <typename Slots>
void MakeRoomForOne(Slots& slots, std::size_t count, std::uint32_t emptySlot)
{
    if ((count + 1) * 2 <= slots.size()) return;
    Slots grown(slots.empty() ? 16 : slots.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const auto& slot : slots) {
        if (slot.Section == emptySlot) continue;
        std::size_t i = slot.Hash & mask;
        while (grown[i].Section != emptySlot) i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots.swap(grown);
}

} // namespace

std::size_t ResultStore::SectionSlot(std::u16string_view name, std::uint32_t hash) const
{
    return Probe(sectionSlots_, hash, EmptySlot,
                 [&](const Slot& slot) { return NamesEqual(sections_[slot.Section].Name, name); });
}

std::size_t ResultStore::LineSlot(std::uint32_t section, std::u16string_view key, std::uint32_t hash) const
{
    const Section& lines = sections_[section];
    return Probe(lines.LineSlots, hash, EmptySlot,
                 [&](const Slot& slot) { return NamesEqual(KeyOf(lines.Lines[slot.Position]), key); });
}

ResultStore::LineBlock ResultStore::MakeBlock(std::u16string_view key, std::string_view value)
{
    const std::size_t bytes = LengthBytes + key.size() * sizeof(char16_t) + value.size();
    const std::size_t room = (bytes + BlockAlignment - 1) & ~(BlockAlignment - 1);
    if (chunks_.empty() || chunkSize_ - chunkUsed_ < room) {
        const std::size_t size = std::max(room, ChunkBytes);
        chunks_.reserve(chunks_.size() + 1);
        chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        chunkUsed_ = 0;
        chunkSize_ = size;
    }
    std::byte* block = chunks_.back().get() + chunkUsed_;
    chunkUsed_ += room;
    Fill(block, key, value);
    return block;
}

bool ResultStore::Write(std::u16string_view section, std::u16string_view key, std::string_view value)
{
    return Put(section, key, value, true);
}

bool ResultStore::Append(std::u16string_view section, std::u16string_view key, std::string_view value)
{
    return Put(section, key, value, false);
}

bool ResultStore::Put(std::u16string_view section, std::u16string_view key, std::string_view value, bool replace)
{
    if (key.size() > MaxLength || value.size() > MaxLength) return false;
    // Whatever allocates comes before anything changes: an allocation the system refuses
    // leaves the store as it was.
    const std::uint32_t lineHash = KeyHash(key);

    // A scan writes the files of a folder one after another: the same name as the last
    // section written is that section (names are unique as NamesEqual compares them).
    if (lastSection_ >= sections_.size() || sections_[lastSection_].Name != section) {
        MakeRoomForOne(sectionSlots_, sections_.size(), EmptySlot);
        const std::uint32_t sectionHash = SectionHash(section);
        const std::size_t sectionSlot = SectionSlot(section, sectionHash);
        if (sectionSlots_[sectionSlot].Section == EmptySlot) {
            // A new section comes with its first line, or not at all.
            const auto index = static_cast<std::uint32_t>(sections_.size());
            Section made{std::u16string(section), {}, {}};
            made.Lines.push_back(MakeBlock(key, value));
            MakeRoomForOne(made.LineSlots, 0, EmptySlot);
            made.LineSlots[Probe(made.LineSlots, lineHash, EmptySlot, [](const Slot&) { return false; })] = {lineHash, index, 0};
            sections_.push_back(std::move(made));
            sectionSlots_[sectionSlot] = {sectionHash, index, 0};
            lastSection_ = index;
            ++lineCount_;
            return true;
        }
        lastSection_ = sectionSlots_[sectionSlot].Section;
    }
    const std::uint32_t index = lastSection_;
    std::vector<LineBlock>& lines = sections_[index].Lines;

    MakeRoomForOne(sections_[index].LineSlots, lines.size(), EmptySlot);
    Slot& lineSlot = sections_[index].LineSlots[LineSlot(index, key, lineHash)];
    if (lineSlot.Section != EmptySlot && !replace) {
        // A later line of a key already there: lookups keep finding the first one.
        lines.push_back(MakeBlock(key, value));
        ++lineCount_;
        return true;
    }
    if (lineSlot.Section != EmptySlot) {
        // Matching keys have the same length, so only a value of another length needs
        // a new block.
        LineBlock& line = lines[lineSlot.Position];
        if (ValueOf(line).size() == value.size()) Fill(line, key, value);
        else line = MakeBlock(key, value);
        return true;
    }
    lines.push_back(MakeBlock(key, value));
    lineSlot = {lineHash, index, static_cast<std::uint32_t>(lines.size() - 1)};
    ++lineCount_;
    return true;
}

bool ResultStore::HasSection(std::u16string_view section) const
{
    if (lastSection_ < sections_.size() && sections_[lastSection_].Name == section) return true;
    if (sectionSlots_.empty()) return false;
    return sectionSlots_[SectionSlot(section, SectionHash(section))].Section != EmptySlot;
}

std::vector<std::u16string> ResultStore::SectionNames() const
{
    std::vector<std::u16string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_) names.push_back(section.Name);
    return names;
}

std::vector<ResultLine> ResultStore::Lines(std::u16string_view section) const
{
    std::vector<ResultLine> lines;
    ForEachLine(section, [&](std::u16string_view key, std::string_view value) {
        lines.push_back({std::u16string(key), std::string(value)});
    });
    return lines;
}

void ResultStore::ForEachLine(std::u16string_view section,
                              const std::function<void(std::u16string_view, std::string_view)>& visit) const
{
    if (sectionSlots_.empty()) return;
    const Slot& slot = sectionSlots_[SectionSlot(section, SectionHash(section))];
    if (slot.Section == EmptySlot) return;
    for (const LineBlock& line : sections_[slot.Section].Lines) visit(KeyOf(line), ValueOf(line));
}

std::optional<std::string> ResultStore::Read(std::u16string_view section, std::u16string_view key) const
{
    if (sectionSlots_.empty()) return std::nullopt;
    const std::uint32_t index = sectionSlots_[SectionSlot(section, SectionHash(section))].Section;
    if (index == EmptySlot) return std::nullopt;
    const Slot& slot = sections_[index].LineSlots[LineSlot(index, key, KeyHash(key))];
    if (slot.Section == EmptySlot) return std::nullopt;
    return std::string(ValueOf(sections_[index].Lines[slot.Position]));
}

void ResultStore::Clear()
{
    *this = ResultStore();
}

} // namespace velmora
