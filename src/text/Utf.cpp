#include "text/Utf.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace velmora {

namespace {

constexpr char16_t Replacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// True when the eight bytes at `bytes` are all ASCII.
bool EightAscii(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

} // namespace

std::string ToUtf8(std::u16string_view text)
{
    // Measure first so the result is allocated once and exactly.
    std::size_t length = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) length += 1;
        else if (unit < 0x800) length += 2;
        else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) length += 4, ++i;
        else length += 3; // includes U+FFFD for an unpaired surrogate
    }

    std::string out(length, '\0');
    char* o = out.data();
    auto put = [&o](unsigned byte) { *o++ = static_cast<char>(byte); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            put(c);
            continue;
        }
        if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
            continue;
        }
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
            continue;
        }
        if (IsSurrogate(text[i])) c = Replacement;
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return out;
}

namespace {

// One UTF-8 sequence at `p`: its value and the bytes it took. A sequence that is not well
// formed takes its lead and every continuation byte that fitted, and no more, so the byte
// that broke it starts what follows.
struct Sequence {
    char32_t value;
    int taken;
    bool wellFormed;
};

Sequence DecodeSequence(const unsigned char* p, const unsigned char* end)
{
    const unsigned lead = *p;
    if (lead < 0x80) return {lead, 1, true};

    // The continuation bytes a lead allows; the bounds of the first one exclude overlong
    // forms, encoded surrogates and values past U+10FFFF.
    int need;
    unsigned low = 0x80, high = 0xBF;
    char32_t c;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {Replacement, 1, false};
    }

    int taken = 1;
    for (; taken <= need; ++taken) {
        if (p + taken >= end || p[taken] < low || p[taken] > high) return {Replacement, taken, false};
        c = (c << 6) | (p[taken] & 0x3Fu);
        low = 0x80;
        high = 0xBF;
    }
    return {c, taken, true};
}

} // namespace

std::u16string FromUtf8(std::string_view text)
{
    // Never more units than bytes; trimmed at the end.
    std::u16string out(text.size(), u'\0');
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();

    while (p < end) {
        if (end - p >= 8 && EightAscii(p)) {
            for (int k = 0; k < 8; ++k) *o++ = p[k];
            p += 8;
            continue;
        }
        const Sequence sequence = DecodeSequence(p, end);
        p += sequence.taken;
        char32_t c = sequence.value;
        if (c < 0x10000) {
            *o++ = static_cast<char16_t>(c);
        } else {
            c -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::optional<std::size_t> FindIllFormedUtf8(std::string_view text)
{
    const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = begin + text.size();
    for (const auto* p = begin; p < end;) {
        const Sequence sequence = DecodeSequence(p, end);
        if (!sequence.wellFormed) return static_cast<std::size_t>(p - begin);
        p += sequence.taken;
    }
    return std::nullopt;
}

} // namespace velmora
