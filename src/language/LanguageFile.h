#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "language/Texts.h"
#include "text/NameCase.h"

namespace velmora {

struct LanguageFileLoad;

// The texts of the current language: sections of key=value lines read from a language
// file. Every text on screen is looked up here when it is shown, with the English text
// as the default. An empty LanguageFile gives the defaults: English.
//
// The file is UTF-8 (a leading byte-order mark is skipped) and must be valid throughout.
// Lines end in CR LF, LF or CR; a NUL ends the text. Each line is trimmed of characters
// up to U+0020; empty lines and lines starting with ";" are skipped. "[name]" opens a
// section; inside one, a line splits at its first "=" into key and value, both trimmed;
// other lines define nothing. Names match without regard to letter case (NamesEqual).
// The first section of a name and the first key of a name within it win: a repeated
// section header starts lines that are never consulted.
class LanguageFile {
public:
    // Reads the file whole. A missing file is no error: the result is an empty
    // LanguageFile that gives the English defaults.
    static LanguageFileLoad Load(const std::string& path);
    // The same over a file's bytes already in memory.
    static LanguageFileLoad Parse(std::string_view bytes);

    // The key's value when the section and the key exist, also when that value is empty;
    // otherwise the default.
    std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view defaultText) const;
    // The text's value, its English when the file lacks it.
    std::u16string ReadText(const LanguageText& text) const { return ReadString(text.Section, text.Key, text.English); }

    bool IsEmpty() const { return sections_.empty(); }
    // The sections and, for one section, its keys, each as first written, in file order.
    std::vector<std::u16string> SectionNames() const;
    std::vector<std::u16string> KeyNames(std::u16string_view section) const;

private:
    struct Line {
        std::u16string Key;
        std::u16string Value;
    };
    struct Section {
        std::u16string Name;
        std::vector<Line> Lines;
        std::unordered_map<std::u16string, std::size_t, NameHasher, NameEquals> ByKey;
    };

    friend class LanguageFileParser;
    const Section* FindSection(std::u16string_view name) const;

    std::vector<Section> sections_;
    std::unordered_map<std::u16string, std::size_t, NameHasher, NameEquals> bySection_;
};

enum class LanguageLoadStatus {
    Loaded,     // read and decoded to its end (it may hold no section at all)
    Missing,    // no file at that path: an empty LanguageFile, no error
    Unreadable, // something is there but cannot be read: no permission, a folder, too large
    NotUtf8,    // the bytes are not valid UTF-8 somewhere: the whole load fails
};

struct LanguageFileLoad {
    LanguageLoadStatus Status = LanguageLoadStatus::Loaded;
    LanguageFile File;        // empty unless Loaded
    std::string Error;        // for Unreadable and NotUtf8: what went wrong, for the user
    std::size_t ErrorOffset = 0; // for NotUtf8: where the first bad sequence starts

    // Missing counts as usable: it means English.
    bool Usable() const { return Status == LanguageLoadStatus::Loaded || Status == LanguageLoadStatus::Missing; }
};

} // namespace velmora
