#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// One "key=value" line of a section.
struct ResultLine {
    std::u16string Key;
    std::string Value;
    bool operator==(const ResultLine&) const = default;
};

// A scan's results, shaped like an INI file: named sections in the order they were
// made, each an ordered list of "key=value" lines. Sections and keys are NTFS names,
// kept as found (UTF-16, possibly with unpaired surrogates) and matched as NamesEqual
// matches them; values are UTF-8 text. A key is never re-parsed, so it may hold "=".
// A section comes into being with its first line, so no section is ever empty.
//
// A scan writes up to about a million lines, so every lookup goes through a hash
// table and a line is one block holding both its key and its value, cut from large
// chunks the store owns (no allocation of its own per line).
class ResultStore {
public:
    ResultStore() = default;
    ResultStore(ResultStore&&) noexcept = default;
    ResultStore& operator=(ResultStore&&) noexcept = default;
    ResultStore(const ResultStore&) = delete;
    ResultStore& operator=(const ResultStore&) = delete;

    // When the section holds a line whose key matches `key`, that line is replaced where
    // it stands, the key's letter case included; otherwise a line is appended to the
    // section, and a section that does not exist yet is appended to the store.
    // False, with nothing changed, only for a key of 2^32 units or a value of 2^32
    // bytes or more.
    bool Write(std::u16string_view section, std::u16string_view key, std::string_view value);
    // Appends a line even when the section holds one of a matching key: each deleted
    // version of one name in one folder keeps its own line. Read and Write find the
    // first of such lines.
    bool Append(std::u16string_view section, std::u16string_view key, std::string_view value);

    bool HasSection(std::u16string_view section) const;
    // As first written, in the order they were made.
    std::vector<std::u16string> SectionNames() const;
    // The section's lines in order; empty when there is no such section.
    std::vector<ResultLine> Lines(std::u16string_view section) const;
    // The section's lines in order, without copying them; nothing for a missing section.
    void ForEachLine(std::u16string_view section,
                     const std::function<void(std::u16string_view key, std::string_view value)>& visit) const;
    std::optional<std::string> Read(std::u16string_view section, std::u16string_view key) const;

    std::size_t SectionCount() const { return sections_.size(); }
    std::size_t LineCount() const { return lineCount_; }
    // Empties the store and gives its memory back.
    void Clear();

private:
    // A line's key length and value length (32 bits each), then the key's UTF-16 units,
    // then the value's bytes: one block per line instead of two strings, in chunks_.
    using LineBlock = std::byte*;

    static constexpr std::uint32_t EmptySlot = 0xFFFFFFFF;

    // An open-addressing slot: a section, and for a line its position in that section,
    // with 32 bits of the hash so that most mismatches are rejected without the text.
    // A line's slot holds its section's number too, which marks the slot as taken.
    struct Slot {
        std::uint32_t Hash = 0;
        std::uint32_t Section = EmptySlot;
        std::uint32_t Position = 0;
    };

    // Each section finds its own keys: a scan writes a folder's files one after another,
    // and a small table stays in the cache where one for all lines would miss every time.
    struct Section {
        std::u16string Name;
        std::vector<LineBlock> Lines;
        std::vector<Slot> LineSlots;
    };

    bool Put(std::u16string_view section, std::u16string_view key, std::string_view value, bool replace);
    // Room for a block of key and value, filled; throws bad_alloc with nothing changed.
    LineBlock MakeBlock(std::u16string_view key, std::string_view value);
    std::size_t SectionSlot(std::u16string_view name, std::uint32_t hash) const;
    std::size_t LineSlot(std::uint32_t section, std::u16string_view key, std::uint32_t hash) const;

    std::vector<Section> sections_;
    std::vector<Slot> sectionSlots_;
    // Lines are cut from the last chunk; one that does not fit starts a new chunk (a
    // replaced line's old block stays until the store is cleared).
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::size_t chunkUsed_ = 0;
    std::size_t chunkSize_ = 0;
    std::size_t lineCount_ = 0;
    std::uint32_t lastSection_ = EmptySlot; // the section written last
};

} // namespace velmora
