// The language-file reader over arbitrary bytes, from memory and from a file.
//
// Input: the file's bytes. Parse and Load must agree; what they keep must be trimmed,
// free of line ends, and found again by ReadString.

#include "FuzzSupport.h"
#include "language/LanguageFile.h"

#include <fstream>

using namespace velmora;

namespace {

// Empty text passes, which lets a key have an empty value and keeps front() and back() off an
// empty view. Only the two ends are tested, and every character up to U+0020 counts as blank
// there: "a b" passes, "a" followed by a tab fails.
bool Trimmed(std::u16string_view text)
{
    return text.empty() || (text.front() > u' ' && text.back() > u' ');
}

// The explicit length 3 keeps the NUL in the searched set; built from the literal alone, the view
// would end before it.
bool OneLine(std::u16string_view text) { return text.find_first_of(std::u16string_view(u"\r\n\0", 3)) == text.npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LanguageFileLoad parsed = LanguageFile::Parse(bytes);

    const auto path = fuzz::ScratchFolder() / "fuzz.lng";
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before Load opens the path.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    const LanguageFileLoad loaded = LanguageFile::Load(path.string());
    FUZZ_CHECK(loaded.Status == parsed.Status);
    FUZZ_CHECK(loaded.ErrorOffset == parsed.ErrorOffset);
    FUZZ_CHECK(loaded.File.SectionNames() == parsed.File.SectionNames());

    if (parsed.Status != LanguageLoadStatus::Loaded) {
        // NotUtf8 is the only failure accepted. As the offset must be below size, empty input has
        // to load.
        FUZZ_CHECK(parsed.Status == LanguageLoadStatus::NotUtf8);
        FUZZ_CHECK(parsed.File.IsEmpty() && !parsed.Error.empty() && parsed.ErrorOffset < size);
        return 0;
    }
    const LanguageFile& file = parsed.File;
    const auto sections = file.SectionNames();
    FUZZ_CHECK(file.IsEmpty() == sections.empty());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        FUZZ_CHECK(Trimmed(sections[i]) && OneLine(sections[i]));
        for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(!NamesEqual(sections[i], sections[j]));
        const auto keys = file.KeyNames(sections[i]);
        FUZZ_CHECK(keys == loaded.File.KeyNames(sections[i]));
        for (std::size_t k = 0; k < keys.size(); ++k) {
            FUZZ_CHECK(Trimmed(keys[k]) && OneLine(keys[k]) && keys[k].find(u'=') == std::u16string::npos);
            const auto value = file.ReadString(sections[i], keys[k], u"\uFFFF default");
            FUZZ_CHECK(value != u"\uFFFF default");
            FUZZ_CHECK(Trimmed(value) && OneLine(value));
            // Upper-cased names must find the same value, so lookup has to ignore case. This is
            // also where the values of both copies are compared.
            FUZZ_CHECK(value == loaded.File.ReadString(Upcase(sections[i]), Upcase(keys[k]), u""));
            for (std::size_t m = 0; m < k; ++m) FUZZ_CHECK(!NamesEqual(keys[k], keys[m]));
        }
    }
    FUZZ_CHECK(file.ReadString(u"\uFFFF no such section", u"key", u"default") == u"default");
    return 0;
}
