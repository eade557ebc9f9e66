/*
 * Tests ContentTypeChecker on hand-made first bytes of files. One test runs every sample under
 * each listed extension and demands that QuickCheck, where it answers at all, agrees with the full
 * Check, which asks libmagic. The other feeds Check a table of names and contents and compares its
 * verdict: match, mismatch or unknown. The samples come from small builders that either pad with
 * zeros, as for binary headers, or keep the exact length, as for plain text, because zero bytes
 * alone already stop a buffer from being plain text.
 */
#include "scan/ContentTypeCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Pads with zeros up to `size`, but never cuts: longer text keeps its full length. An empty text
// gives a block of zeros, and a `size` equal to the text's length adds nothing.
std::vector<std::byte> Bytes(std::string_view text, std::size_t size = 1024)
{
    std::vector<std::byte> bytes(std::max(size, text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
}

using namespace std::string_literals;
using namespace std::string_view_literals;

// The s suffix on these literals keeps their embedded zero bytes; a string made from a plain char
// pointer would end at the first one.
const std::string Jpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s;
const std::string Png = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00"s;
const std::string Pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"s;
const std::string OfficeZip =
    "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00[Content_Types].xml"s;
// The literal is split before "ftyp" and "free" because f is a hex digit and would otherwise be
// read as part of the escape before it. The first box's size, 0x18, is 24 bytes: 4 for the size, 4
// for ftyp and 16 for the brands and version.
const std::string Mp4 = "\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00mp42isom\x00\x00\x00\x08" "free"s;
const std::string Text = "Dear reader,\nthese are plain notes with nothing special in them.\n";

std::string Mp3()
{
    // An ID3v2.3 tag of 0 bytes, then an MPEG-1 layer III frame header.
    std::string bytes = "ID3\x03\x00\x00\x00\x00\x00\x00"s;
    bytes += "\xFF\xFB\x90\x64"s;
    // Gives the frame header some nonzero data after it. The result is 10 + 4 + 600 = 614 bytes,
    // which Bytes then pads.
    bytes.append(600, '\x55');
    return bytes;
}

std::string PortableExecutable()
{
    std::string bytes(512, '\0');
    bytes.replace(0, 2, "MZ");
    // The header offset is a 4-byte little-endian number. The three bytes after this one are
    // already zero, so it reads as 0x80, where the PE signature goes next.
    bytes[0x3C] = '\x80'; // e_lfanew
    // The sv suffix carries the full length of 4. A plain literal would end after "PE", and
    // replacing four bytes by two would shorten the buffer and shift what follows.
    bytes.replace(0x80, 4, "PE\0\0"sv);
    bytes.replace(0x84, 2, "\x4C\x01"sv); // i386
    return bytes;
}

// Unlike Bytes, adds no padding, so text stays free of zero bytes.
std::vector<std::byte> Exactly(std::string_view text)
{
    std::vector<std::byte> bytes(text.size());
    std::transform(text.begin(), text.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

// `lines` lines of the kind a text file holds, filled to exactly `size` bytes.
std::string TextOf(std::string_view line, std::size_t size = 1024)
{
    // Repeats the line until there is enough, then cuts, so the last line may end in the middle.
    // The line must not be empty, or the loop would never finish.
    std::string text;
    while (text.size() < size) text += line;
    return text.substr(0, size);
}

// Plain text with `inside` written at `at`.
std::string TextWith(std::string_view inside, std::size_t at)
{
    std::string text = TextOf("plain words of a letter, nothing more\n");
    // Overwrites as many characters as it writes, so the length stays 1024 as long as `inside`
    // ends within the text.
    text.replace(at, inside.size(), inside);
    return text;
}

std::string BenchText(int line)
{
    std::string text;
    char buffer[80];
    // Each line is 68 characters, so the loop stops after 18 lines with 1224, more than the 17 +
    // 1024 = 1041 that the cut below needs.
    while (text.size() < 1200) {
        std::snprintf(buffer, sizeof buffer, "velmora bench volume %08d abcdefghijklmnopqrstuvwxyz 0123456789\n", line++);
        text += buffer;
    }
    // Starts inside a line, as a block read from the middle of a file would: the first 17
    // characters, "velmora bench vol", are dropped, and the text begins with "ume".
    return text.substr(17, 1024);
}

// Every extension the check judges, and one it does not.
constexpr std::string_view JudgedExtensions[] = {
    "jpg", "jpeg", "jpe", "png", "gif", "bmp", "tif", "tiff", "webp", "pdf", "zip", "docx", "xlsx",
    "pptx", "odt", "ods", "odp", "doc", "xls", "ppt", "7z", "rar", "gz", "mp3", "mp4", "m4a", "mov",
    "wav", "flac", "ogg", "avi", "mkv", "exe", "dll", "txt",
};

// A sample with toldAtOnce false makes no demand that QuickCheck stay silent; an answer is still
// compared with the full one. With true, a missing answer is a failure too.
struct Sample {
    const char* what;
    std::vector<std::byte> bytes;
    bool toldAtOnce; // plain text of no judged type: told without libmagic
};

// The quick answer, wherever it is given, is the answer libmagic gives, for the first bytes
// of every judged type and of text that comes close to one, under the name of every judged type.
TEST(ContentTypeCheck, TheQuickAnswerIsLibmagicsAnswer)
{
    static const ContentTypeChecker checker;
    ASSERT_TRUE(checker.Ready());
    // Three groups: headers of real types padded with zeros, ordinary text that must be told at
    // once, and text that holds a signature or a byte outside plain ASCII text. The last group
    // guards against a shortcut that takes a buffer for harmless text where libmagic might see a
    // type. For example, "ftyp" at offset 4 is enough to make letters resemble an MP4.
    std::vector<Sample> samples = {
        {"JPEG", Bytes(Jpeg), false},
        {"PNG", Bytes(Png), false},
        {"PDF", Bytes(Pdf), false},
        {"Office ZIP", Bytes(OfficeZip), false},
        {"MP4", Bytes(Mp4), false},
        {"MP3", Bytes(Mp3()), false},
        {"PE executable", Bytes(PortableExecutable()), false},
        {"GIF", Bytes("GIF89a\x10\x00\x10\x00\x80\x00\x00"s), false},
        {"BMP", Bytes("BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00"s), false},
        {"TIFF", Bytes("II*\x00\x08\x00\x00\x00"s), false},
        {"WebP", Bytes("RIFF\x24\x00\x00\x00WEBPVP8 \x18\x00\x00\x00"s), false},
        {"WAV", Bytes("RIFF\x24\x08\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00"s), false},
        {"AVI", Bytes("RIFF\x24\x08\x00\x00" "AVI LIST"s), false},
        {"7-Zip", Bytes("7z\xBC\xAF\x27\x1C\x00\x04"s), false},
        {"RAR", Bytes("Rar!\x1A\x07\x01\x00"s), false},
        {"gzip", Bytes("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03"s), false},
        {"FLAC", Bytes("fLaC\x00\x00\x00\x22"s), false},
        {"Ogg", Bytes("OggS\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00"s), false},
        {"Matroska", Bytes("\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01"s), false},
        {"OLE storage", Bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s), false},
        {"zeros", Bytes(""), false},
        {"letter text", Exactly(TextOf("Dear reader,\nthese are plain notes with nothing special.\n")), true},
        {"bench volume text", Exactly(BenchText(0)), true},
        {"bench volume text further on", Exactly(BenchText(81234)), true},
        {"HTML", Exactly(TextOf("<!DOCTYPE html>\n<html><head><title>t</title></head><body>x</body></html>\n")), true},
        {"XML", Exactly(TextOf("<?xml version=\"1.0\"?>\n<root><item>x</item></root>\n")), true},
        {"JSON", Exactly(TextOf("{\"name\": \"value\", \"list\": [1, 2, 3]}\n")), true},
        {"CSV", Exactly(TextOf("name,size,date\nalpha,12,2026-01-01\n")), true},
        {"a shell script", Exactly(TextOf("#!/bin/sh\necho hello\n")), true},
        {"C source", Exactly(TextOf("#include <stdio.h>\nint main(void) { return 0; }\n")), true},
        {"text beginning %PDF-", Exactly(TextWith("%PDF-1.4\n", 0)), false},
        {"text holding %PDF- further on", Exactly(TextWith("%PDF-1.7\n", 200)), false},
        {"text beginning GIF89a", Exactly(TextWith("GIF89a and words", 0)), false},
        {"text beginning BM", Exactly(TextWith("BMW cars", 0)), false},
        {"text beginning MZ", Exactly(TextWith("MZ words", 0)), false},
        {"text beginning RIFF ... WEBP", Exactly(TextWith("RIFFabcdWEBPVP8 ", 0)), false},
        {"text beginning RIFF ... WAVE", Exactly(TextWith("RIFFabcdWAVEfmt ", 0)), false},
        {"text beginning ID3", Exactly(TextWith("ID3 tags", 0)), false},
        {"text with ftyp at 4", Exactly(TextWith("abcdftypisom", 0)), false},
        {"text with the DOS version message at 252", Exactly(TextWith("Must have DOS version", 252)), false},
        {"text beginning RE~^", Exactly(TextWith("RE~^ words", 0)), false},
        {"text beginning PO^Q`", Exactly(TextWith("PO^Q` words", 0)), false},
        {"text beginning OggS", Exactly(TextWith("OggS words", 0)), false},
        {"text beginning fLaC", Exactly(TextWith("fLaC words", 0)), false},
        {"text in lower case of a signature", Exactly(TextWith("%pdf-1.4\n", 0)), false},
        {"text with a form feed", Exactly(TextWith("page\fbreak", 10)), false},
        {"UTF-8 text", Exactly(TextWith("r\xC3\xA9sum\xC3\xA9", 10)), false},
        {"text padded with zeros", Bytes("Dear reader,\nthese are plain notes with nothing special in them.\n"), false},
        {"too few bytes of text", Exactly("short words"), true},
    };
    // Random letters, spaces and digits: they may well hold a short signature such as "mz" and
    // go to libmagic, whose answer the quick one must then not contradict.
    std::mt19937 random(25);
    // The seed is fixed and the numbers are used without a library distribution, so every run
    // tests the same words.
    for (int n = 0; n < 12; ++n) {
        std::string text;
        // A pass adds one letter, sometimes a space or newline, and sometimes a digit, so the text
        // can overshoot 1024 by two characters; the cut below makes it exact.
        while (text.size() < 1024) {
            text += static_cast<char>('a' + random() % 26);
            if (random() % 6 == 0) text += random() % 4 == 0 ? '\n' : ' ';
            if (random() % 9 == 0) text += static_cast<char>('0' + random() % 10);
        }
        samples.push_back({"random words", Exactly(text.substr(0, 1024)), false});
    }

    for (const Sample& sample : samples) {
        // Every sample meets every extension because the verdict depends on both: the same bytes
        // may match one name and contradict another.
        for (const std::string_view extension : JudgedExtensions) {
            const std::string name = "file." + std::string(extension);
            SCOPED_TRACE(std::string(sample.what) + " as " + name);
            const ContentCheck full = checker.Check(name, sample.bytes);
            const auto quick = checker.QuickCheck(name, sample.bytes);
            // No value means that the quick way leaves the question to libmagic, which is allowed.
            // Only a verdict that differs from the full one is an error.
            if (quick) {
                EXPECT_EQ(quick->Match, full.Match) << "libmagic said " << full.DetectedType;
            }
            if (sample.toldAtOnce) {
                EXPECT_TRUE(quick.has_value());
            }
        }
    }
}

struct Case {
    const char* behaviour;
    std::string fileName;
    std::string firstBytes;
    // The length handed to Bytes, so the content is padded to it. With 1024 and no first bytes,
    // the checker sees only zeros; with 2 it sees just the two bytes given.
    std::size_t size;
    ContentMatch expected;
};

class ContentTypeCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(ContentTypeCheckTest, JudgesWellKnownTypesOnly)
{
    static const ContentTypeChecker checker;
    ASSERT_TRUE(checker.Ready());
    const Case& c = GetParam();
    const auto bytes = Bytes(c.firstBytes, c.size);
    const ContentCheck check = checker.Check(c.fileName, bytes);
    // The detected type goes into the message because the verdict alone would not show what
    // libmagic made of the bytes.
    EXPECT_EQ(check.Match, c.expected) << c.behaviour << ": libmagic said " << check.DetectedType;
}

// DoesNotMatch is expected only where the extension promises a known format and the bytes show
// something else. A .txt name gives Unknown even over PNG bytes, as do an unlisted extension, a
// missing one and a buffer too short to judge.
INSTANTIATE_TEST_SUITE_P(Cases, ContentTypeCheckTest, ::testing::Values(
    Case{"a JPEG named .jpg", "photo.jpg", Jpeg, 1024, ContentMatch::Matches},
    Case{"the extension's case does not matter", "PHOTO.JPEG", Jpeg, 1024, ContentMatch::Matches},
    Case{"a PNG named .png", "chart.png", Png, 1024, ContentMatch::Matches},
    Case{"a PDF named .pdf", "report.pdf", Pdf, 1024, ContentMatch::Matches},
    Case{"an Office file is a ZIP underneath", "letter.docx", OfficeZip, 1024, ContentMatch::Matches},
    Case{"an MP3 behind an ID3 tag", "song.mp3", Mp3(), 1024, ContentMatch::Matches},
    Case{"an MP4 by its ftyp box", "clip.mp4", Mp4, 1024, ContentMatch::Matches},
    Case{"a Windows executable", "setup.exe", PortableExecutable(), 1024, ContentMatch::Matches},
    Case{"PNG bytes under a .jpg name", "photo.jpg", Png, 1024, ContentMatch::DoesNotMatch},
    Case{"zeros where a PDF should begin", "report.pdf", "", 1024, ContentMatch::DoesNotMatch},
    Case{"text where a ZIP should begin", "backup.zip", Text, 1024, ContentMatch::DoesNotMatch},
    Case{"plain text is never judged", "notes.txt", Png, 1024, ContentMatch::Unknown},
    Case{"an unknown extension is never judged", "data.bin", Jpeg, 1024, ContentMatch::Unknown},
    Case{"a name without an extension", "README", Jpeg, 1024, ContentMatch::Unknown},
    Case{"too few bytes to tell", "photo.jpg", "\xFF\xD8", 2, ContentMatch::Unknown}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameterised test's name,
        // and names must be unique within the suite. So "a JPEG named .jpg" becomes
        // "a_JPEG_named__jpg", and two descriptions must not differ in punctuation alone.
        std::string name = info.param.behaviour;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

} // namespace
} // namespace velmora
