#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

enum class ContentMatch {
    Matches,      // the first bytes are of the type the name says
    DoesNotMatch, // the name says a well-known type and the bytes are something else
    Unknown,      // the name's type is not one libmagic recognises reliably, or too little was read
};

struct ContentCheck {
    ContentMatch Match = ContentMatch::Unknown;
    std::string DetectedType; // libmagic's MIME type of the bytes, when it was asked
};

// Compares a file's first bytes with the type its extension names, through libmagic. Only
// types with a strong signature at the start of the file are judged (pictures, PDF, ZIP and
// Office files, MP3, MP4, executables, ...); for anything else the answer is Unknown, since
// a text or raw-data file gives libmagic nothing to recognise. One checker per thread.
class ContentTypeChecker {
public:
    ContentTypeChecker();
    ~ContentTypeChecker();
    ContentTypeChecker(const ContentTypeChecker&) = delete;
    ContentTypeChecker& operator=(const ContentTypeChecker&) = delete;

    // False when libmagic or its database could not be loaded; every check is then Unknown.
    bool Ready() const;

    // `fileName` as UTF-8; `firstBytes` the file's first one or two sectors.
    ContentCheck Check(std::string_view fileName, std::span<const std::byte> firstBytes) const;

    // Check's answer where it can be told without asking libmagic, which takes a millisecond
    // or more for bytes of no known type: Unknown for a name of no judged type or too few
    // bytes, DoesNotMatch for plain text that holds none of the byte strings libmagic's rules
    // for the judged types begin with. Nothing where only libmagic can tell. DetectedType
    // stays empty: libmagic was not asked.
    std::optional<ContentCheck> QuickCheck(std::string_view fileName, std::span<const std::byte> firstBytes) const;

private:
    struct Magic;
    std::unique_ptr<Magic> magic_;
};

// Whether Check judges a file of this name at all, that is whether its extension names a
// type with a signature: for any other name it answers Unknown without asking libmagic.
bool ContentCheckJudges(std::string_view fileName);

// This thread's checker, made at the first call: loading libmagic's database takes a
// while, and a restore of one file should not pay for it each time.
const ContentTypeChecker& ThreadContentChecker();

// How many leading bytes the check wants: enough for every signature it judges.
inline constexpr std::size_t ContentCheckBytes = 1024;

} // namespace velmora
