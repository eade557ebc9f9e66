#include "scan/ContentTypeCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

std::vector<std::byte> Bytes(std::string_view text, std::size_t size = 1024)
{
    std::vector<std::byte> bytes(std::max(size, text.size()));
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
    return bytes;
}

using namespace std::string_literals;
using namespace std::string_view_literals;

const std::string Jpeg = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s;
const std::string Png = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00"s;
const std::string Pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"s;
const std::string OfficeZip =
    "PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00[Content_Types].xml"s;
const std::string Mp4 = "\x00\x00\x00\x18" "ftypmp42\x00\x00\x00\x00mp42isom\x00\x00\x00\x08" "free"s;
const std::string Text = "Dear reader,\nthese are plain notes with nothing special in them.\n";

std::string Mp3()
{
    // An ID3v2.3 tag of 0 bytes, then an MPEG-1 layer III frame header.
    std::string bytes = "ID3\x03\x00\x00\x00\x00\x00\x00"s;
    bytes += "\xFF\xFB\x90\x64"s;
    bytes.append(600, '\x55');
    return bytes;
}

std::string PortableExecutable()
{
    std::string bytes(512, '\0');
    bytes.replace(0, 2, "MZ");
    bytes[0x3C] = '\x80'; // e_lfanew
    bytes.replace(0x80, 4, "PE\0\0"sv);
    bytes.replace(0x84, 2, "\x4C\x01"sv); // i386
    return bytes;
}

struct Case {
    const char* behaviour;
    std::string fileName;
    std::string firstBytes;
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
    EXPECT_EQ(check.Match, c.expected) << c.behaviour << ": libmagic said " << check.DetectedType;
}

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
        std::string name = info.param.behaviour;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

} // namespace
} // namespace velmora
