/*
 * Reads a language file of [section] headings and key=value lines and answers lookups in it. Load
 * reads the bytes and passes them to Parse, which checks them as UTF-8, decodes them and lets
 * LanguageFileParser fill the sections. Sections and lines are kept in file order, with maps from
 * name to position beside them, so lookups go by name and listings keep the order. The first of
 * two equal sections or keys wins.
 */
#include "language/LanguageFile.h"
#include "text/TextFileReader.h"
#include "text/Utf.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>


namespace velmora {

namespace {

// A language file holds a few kilobytes; anything this large is not one.
constexpr std::size_t MaxLanguageFileBytes = 4 * 1024 * 1024;

// Offset counts from the start of the file, a byte order mark included.
struct Utf8Error {
    std::size_t Offset;
    unsigned char Byte;
};

// Strips spaces, tabs and the other control characters up to U+0020; wider Unicode spaces stay.
// The result is a view into the caller's text.
std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
    return text;
}

std::string Utf8Problem(const Utf8Error& error)
{
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", error.Byte);
    return std::string("the byte ") + byte + " at offset " + std::to_string(error.Offset) +
           " does not start a valid UTF-8 sequence";
}

} // namespace

// Fills a LanguageFile line by line. It keeps a reference to the file, which has to outlive it,
// and remembers the section that the next lines belong to.
class LanguageFileParser {
public:
    explicit LanguageFileParser(LanguageFile& file) : file_(file) {}

    void AddText(std::u16string_view text)
    {
        // The text ends at the first NUL; without one, find gives npos and substr keeps
        // everything.
        text = text.substr(0, text.find(u'\0'));
        while (!text.empty()) {
            const std::size_t end = text.find_first_of(u"\r\n");
            AddLine(text.substr(0, end));
            if (end == std::u16string_view::npos) break;
            // CR LF counts as one line break, a lone CR or LF as one too, so files from any
            // platform split alike.
            const std::size_t next = text.substr(end, 2) == u"\r\n" ? end + 2 : end + 1;
            text.remove_prefix(next);
        }
    }

private:
    void AddLine(std::u16string_view line)
    {
        line = Trim(line);
        if (line.empty() || line.front() == u';') return;
        // Checked before the equals sign, so "[a=b]" opens a section and is not taken for a key.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            OpenSection(Trim(line.substr(1, line.size() - 2)));
            return;
        }
        // Null before the first heading and inside a repeated section; lines there are dropped.
        if (section_ == nullptr) return;
        // Only the first equals sign separates: "Title = a=b" gives the key "Title" and the value
        // "a=b".
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string_view::npos) return;
        const std::u16string key(Trim(line.substr(0, equals)));
        if (section_->ByKey.contains(key)) return;
        // The position is taken before the push_back below, so it is the index the new line will
        // have.
        section_->ByKey.emplace(key, section_->Lines.size());
        section_->Lines.push_back({key, std::u16string(Trim(line.substr(equals + 1)))});
    }

    // A name met before: its lines go nowhere, so only the first section is consulted.
    void OpenSection(std::u16string_view name)
    {
        const std::u16string owned(name);
        if (file_.bySection_.contains(owned)) {
            section_ = nullptr;
            return;
        }
        file_.bySection_.emplace(owned, file_.sections_.size());
        file_.sections_.push_back({owned, {}, {}});
        // Set anew after each push_back, since a growing container may move its sections and leave
        // an older pointer dangling. The map holds positions for the same reason.
        section_ = &file_.sections_.back();
    }

    LanguageFile& file_;
    LanguageFile::Section* section_ = nullptr;
};

LanguageFileLoad LanguageFile::Parse(std::string_view whole)
{
    std::string_view bytes = whole;
    LanguageFileLoad result;
    // The whole text is decoded first, so a bad byte even after a NUL fails the load.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (const auto illFormed = FindIllFormedUtf8(bytes)) {
        result.Status = LanguageLoadStatus::NotUtf8;
        // The check ran on the text after the byte order mark, so the 3 skipped bytes are added
        // back: index 10 is reported as offset 13.
        result.ErrorOffset = *illFormed + (bytes.data() - whole.data());
        result.Error = "Not valid UTF-8: " +
                       Utf8Problem({result.ErrorOffset, static_cast<unsigned char>(bytes[*illFormed])}) + ".";
        return result;
    }
    // The decoded text lives only until the end of this statement; the parser copies names, keys
    // and values into strings of its own.
    LanguageFileParser(result.File).AddText(FromUtf8(bytes));
    return result;
}

LanguageFileLoad LanguageFile::Load(const std::string& path)
{
    LanguageFileLoad result;
    const auto unreadable = [&](const std::string& why) {
        result.Status = LanguageLoadStatus::Unreadable;
        result.Error = "The language file \"" + path + "\" cannot be read: " + why + ".";
        return result;
    };

    std::string bytes;
    bool tooLarge = false;
    const TextFileRead read = ReadTextFile(path, [&](std::string_view piece) {
        bytes.append(piece);
        // Returning false asks the reader to stop, so a huge file is not read to its end. Exactly
        // 4 MiB is still accepted.
        tooLarge = bytes.size() > MaxLanguageFileBytes;
        return !tooLarge;
    });
    const char* failure = nullptr;
    switch (read.Status) {
    // A missing file gets its own status and no error text, and File stays empty.
    case TextFileStatus::Missing: result.Status = LanguageLoadStatus::Missing; return result;
    case TextFileStatus::NotRegular: failure = "it is not a regular file"; break;
    case TextFileStatus::Failed: return unreadable(std::strerror(read.Error));
    case TextFileStatus::Read:
        if (tooLarge) failure = "it is larger than 4 MiB";
        break;
    }
    if (failure != nullptr) return unreadable(failure);

    result = Parse(bytes);
    if (result.Status == LanguageLoadStatus::NotUtf8) {
        // Replaces Parse's message by one that names the file. ErrorOffset counts from the start
        // of these same bytes, so it indexes them directly.
        result.Error = "The language file \"" + path + "\" is not valid UTF-8: " +
                       Utf8Problem({result.ErrorOffset, static_cast<unsigned char>(bytes[result.ErrorOffset])}) +
                       ". Save it as UTF-8.";
    }
    return result;
}

const LanguageFile::Section* LanguageFile::FindSection(std::u16string_view name) const
{
    const auto found = bySection_.find(name);
    return found == bySection_.end() ? nullptr : &sections_[found->second];
}

std::u16string LanguageFile::ReadString(std::u16string_view section, std::u16string_view key,
                                        std::u16string_view defaultText) const
{
    if (const Section* found = FindSection(section)) {
        const auto line = found->ByKey.find(key);
        // A key with nothing after its equals sign counts as found and gives an empty string, not
        // the default.
        if (line != found->ByKey.end()) return found->Lines[line->second].Value;
    }
    return std::u16string(defaultText);
}

std::vector<std::u16string> LanguageFile::SectionNames() const
{
    std::vector<std::u16string> names;
    for (const Section& section : sections_) names.push_back(section.Name);
    return names;
}

std::vector<std::u16string> LanguageFile::KeyNames(std::u16string_view section) const
{
    // An unknown section gives an empty list, the same as a section without lines.
    std::vector<std::u16string> names;
    if (const Section* found = FindSection(section))
        for (const Line& line : found->Lines) names.push_back(line.Key);
    return names;
}

} // namespace velmora
