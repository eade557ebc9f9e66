#include "scan/ContentTypeCheck.h"

#include <magic.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace velmora {

namespace {

// Extensions whose type libmagic tells by a signature at the start of the file, with the MIME
// types it answers for such content. A prefix ending in '/' or '.' accepts a family.
struct KnownType {
    std::string_view extension;
    std::array<std::string_view, 4> mimeTypes;
};

constexpr std::string_view Zip = "application/zip";
constexpr std::string_view OpenXml = "application/vnd.openxmlformats-officedocument.";
constexpr std::string_view OleStorage = "application/x-ole-storage";
constexpr std::string_view Cdf = "application/CDFV2";
constexpr std::string_view DosExec = "application/x-dosexec";
constexpr std::string_view PortableExec = "application/vnd.microsoft.portable-executable";

constexpr KnownType KnownTypes[] = {
    {"jpg", {"image/jpeg"}},
    {"jpeg", {"image/jpeg"}},
    {"jpe", {"image/jpeg"}},
    {"png", {"image/png"}},
    {"gif", {"image/gif"}},
    {"bmp", {"image/bmp", "image/x-ms-bmp"}},
    {"tif", {"image/tiff"}},
    {"tiff", {"image/tiff"}},
    {"webp", {"image/webp"}},
    {"pdf", {"application/pdf"}},
    {"zip", {Zip}},
    {"docx", {OpenXml, Zip}},
    {"xlsx", {OpenXml, Zip}},
    {"pptx", {OpenXml, Zip}},
    {"odt", {"application/vnd.oasis.opendocument.", Zip}},
    {"ods", {"application/vnd.oasis.opendocument.", Zip}},
    {"odp", {"application/vnd.oasis.opendocument.", Zip}},
    {"doc", {"application/msword", OleStorage, Cdf}},
    {"xls", {"application/vnd.ms-excel", OleStorage, Cdf}},
    {"ppt", {"application/vnd.ms-powerpoint", OleStorage, Cdf}},
    {"7z", {"application/x-7z-compressed"}},
    {"rar", {"application/x-rar", "application/vnd.rar"}},
    {"gz", {"application/gzip", "application/x-gzip"}},
    {"mp3", {"audio/mpeg"}},
    {"mp4", {"video/mp4", "audio/mp4", "video/quicktime"}},
    {"m4a", {"audio/x-m4a", "audio/mp4", "video/mp4"}},
    {"mov", {"video/quicktime"}},
    {"wav", {"audio/x-wav", "audio/wav"}},
    {"flac", {"audio/flac", "audio/x-flac"}},
    {"ogg", {"audio/ogg", "application/ogg", "video/ogg"}},
    {"avi", {"video/x-msvideo"}},
    {"mkv", {"video/x-matroska"}},
    {"exe", {DosExec, PortableExec}},
    {"dll", {DosExec, PortableExec}},
};

std::string LowerExtension(std::string_view fileName)
{
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == fileName.size()) return {};
    std::string extension(fileName.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

const KnownType* FindKnownType(std::string_view extension)
{
    for (const auto& type : KnownTypes)
        if (type.extension == extension) return &type;
    return nullptr;
}

bool Accepts(const KnownType& type, std::string_view mimeType)
{
    for (const auto accepted : type.mimeTypes) {
        if (accepted.empty()) continue;
        const bool family = accepted.back() == '/' || accepted.back() == '.';
        if (family ? mimeType.starts_with(accepted) : mimeType == accepted) return true;
    }
    return false;
}

// libmagic's extension answer is a '/'-separated list, "???" when it has none.
bool ExtensionListHas(std::string_view list, std::string_view extension)
{
    while (!list.empty()) {
        const auto slash = list.find('/');
        if (list.substr(0, slash) == extension) return true;
        if (slash == std::string_view::npos) break;
        list.remove_prefix(slash + 1);
    }
    return false;
}

// The smallest read that still tells a signature: anything shorter is not judged.
constexpr std::size_t MinimumBytes = 16;

// Plain text: printable ASCII, tab, line feed and carriage return.
bool IsPlainText(std::span<const std::byte> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) {
        const auto c = static_cast<unsigned char>(b);
        return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r';
    });
}

// The byte strings, lower case, that every rule of libmagic's database able to answer one of
// the judged types (by its MIME type or its extensions) begins with where that string is
// plain text, together with those of the rules that look at the file again from an offset
// inside it. Every other such rule begins with a byte plain text never holds (NUL, a control
// byte, one above 0x7E), so plain text holding none of these strings, at any offset and in
// any case, cannot be of a judged type; libmagic's tests beside its rules answer no judged
// type for plain text either (text, JSON, CSV, tar), or need a binary header (CDF).
constexpr std::string_view PlainTextSignatures[] = {
    "%pdf-", "%fdf-", "gif8", "bm", "ba", "awbm", "p7 332", "hsi1", "iio2h", "riff", "oggs", "flac",
    "ftyp", "moov", "mdat", "id3", "mz", "lx", "kpgr", "ftcomp", "must have dos version", "po^q`",
    "re~^", "clamav-vdb:", "sbmbakup_", "$sdi", "audimg", "xar!", "1gim", "pack",
};

bool HoldsPlainTextSignature(std::span<const std::byte> bytes)
{
    std::string lower(bytes.size(), '\0');
    // Plain ASCII only: no locale to consult for each byte.
    std::transform(bytes.begin(), bytes.end(), lower.begin(), [](std::byte b) {
        const auto c = static_cast<char>(b);
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return std::any_of(std::begin(PlainTextSignatures), std::end(PlainTextSignatures),
                       [&lower](std::string_view signature) { return lower.find(signature) != std::string::npos; });
}

} // namespace

struct ContentTypeChecker::Magic {
    magic_t mimeCookie = nullptr;
    magic_t extensionCookie = nullptr;

    static magic_t Open(int flags)
    {
        magic_t cookie = magic_open(flags | MAGIC_NO_CHECK_COMPRESS | MAGIC_NO_CHECK_ELF);
        if (cookie != nullptr && magic_load(cookie, nullptr) != 0) {
            magic_close(cookie);
            cookie = nullptr;
        }
        return cookie;
    }
    Magic() : mimeCookie(Open(MAGIC_MIME_TYPE)), extensionCookie(Open(MAGIC_EXTENSION)) {}
    ~Magic()
    {
        if (mimeCookie != nullptr) magic_close(mimeCookie);
        if (extensionCookie != nullptr) magic_close(extensionCookie);
    }
};

bool ContentCheckJudges(std::string_view fileName) { return FindKnownType(LowerExtension(fileName)) != nullptr; }

ContentTypeChecker::ContentTypeChecker() : magic_(std::make_unique<Magic>()) {}
ContentTypeChecker::~ContentTypeChecker() = default;

const ContentTypeChecker& ThreadContentChecker()
{
    thread_local const ContentTypeChecker checker;
    return checker;
}

bool ContentTypeChecker::Ready() const { return magic_->mimeCookie != nullptr; }

std::optional<ContentCheck> ContentTypeChecker::QuickCheck(std::string_view fileName,
                                                           std::span<const std::byte> firstBytes) const
{
    if (FindKnownType(LowerExtension(fileName)) == nullptr || firstBytes.size() < MinimumBytes) return ContentCheck{};
    // Without libmagic Check judges nothing, so neither may this.
    if (!Ready() || !IsPlainText(firstBytes) || HoldsPlainTextSignature(firstBytes)) return std::nullopt;
    return ContentCheck{.Match = ContentMatch::DoesNotMatch, .DetectedType = {}};
}

ContentCheck ContentTypeChecker::Check(std::string_view fileName, std::span<const std::byte> firstBytes) const
{
    ContentCheck result;
    const std::string extension = LowerExtension(fileName);
    const KnownType* known = FindKnownType(extension);
    if (known == nullptr || !Ready() || firstBytes.size() < MinimumBytes) return result;

    const char* mime = magic_buffer(magic_->mimeCookie, firstBytes.data(), firstBytes.size());
    if (mime == nullptr) return result;
    result.DetectedType = mime;
    if (Accepts(*known, result.DetectedType)) {
        result.Match = ContentMatch::Matches;
        return result;
    }
    if (magic_->extensionCookie != nullptr) {
        const char* extensions = magic_buffer(magic_->extensionCookie, firstBytes.data(), firstBytes.size());
        if (extensions != nullptr && ExtensionListHas(extensions, extension)) {
            result.Match = ContentMatch::Matches;
            return result;
        }
    }
    result.Match = ContentMatch::DoesNotMatch;
    return result;
}

} // namespace velmora
