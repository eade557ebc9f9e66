#include "platform/UdevProbe.h"

#include "text/TextFileReader.h"

#include <charconv>
#include <string_view>

namespace velmora {

namespace {

// Decodes udev's \xNN escapes (ID_FS_LABEL_ENC keeps blanks and non-ASCII that way).
std::string DecodeUdevEscapes(std::string_view text)
{
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
            std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16).ptr == text.data() + i + 4) {
            decoded += static_cast<char>(value);
            i += 3;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

} // namespace

VolumeProbe ProbeWithUdev(const std::string& udevData, const std::string& deviceNumber)
{
    const auto record = ReadWholeTextFile(udevData + "/b" + deviceNumber);
    if (!record) return {ProbeStatus::Failed, {}, {}, {}};
    VolumeProbe found;
    std::string plainLabel, encodedLabel;
    for (const std::string_view line : SplitLines(*record)) {
        if (line.starts_with("E:ID_FS_TYPE=")) found.Type = line.substr(13);
        if (line.starts_with("E:ID_FS_LABEL=")) plainLabel = line.substr(14);
        if (line.starts_with("E:ID_FS_LABEL_ENC=")) encodedLabel = DecodeUdevEscapes(line.substr(18));
    }
    // The plain label has blanks and odd characters replaced; the encoded one keeps them.
    found.Label = encodedLabel.empty() ? plainLabel : encodedLabel;
    return found;
}

} // namespace velmora
