/*
 * Makes the preview's text from a file's raw bytes, and shortens paths for its caption.
 * PreviewText looks up the file's line, decodes its record into the shared state.CurrentFile, and
 * takes the characters from the resident bytes or from the first clusters on the volume.
 * ShortenPath is independent of that and leaves all measuring to the caller's callback.
 */
#include "recovery/PreviewText.h"

#include "scan/ResultEntry.h"
#include "text/Decimal.h"
#include "volume/RecordDecoder.h"
#include "volume/SectorReader.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr std::uint8_t FirstShownNonResidentByte = 31;
constexpr std::int64_t PreviewClusters = 2;

// Text that is no number falls back to 0 and so counts as zero too.
bool ReadsAsZero(std::string_view sizeText) { return ParseDecimal<std::int64_t>(sizeText).value_or(0) == 0; }

std::u16string ResidentText(const DecodedRecord& file)
{
    // A negative length becomes 0 before the cast, and the buffer's size caps it, so the loop
    // stays within ResidentBuf.
    const auto length = std::min(static_cast<std::size_t>(std::max(file.ResidentLength, 0)), file.ResidentBuf.size());
    std::u16string text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = std::to_integer<char16_t>(file.ResidentBuf[i]);
    return text;
}

std::u16string NonResidentText(const ScanState& state)
{
    const VolumeGeometry& geometry = state.ScannedVolume.Geometry;
    // With 8 sectors of 512 bytes per cluster this is 2 x 8 x 512 = 8192 bytes; a negative
    // geometry value counts as 0 and gives an empty text.
    const std::int64_t bytes = PreviewClusters * std::int64_t{std::max(geometry.SectorsPerCluster, 0)} *
                               std::int64_t{std::max(geometry.BytesPerSector, 0)};
    std::vector<std::byte> buffer(static_cast<std::size_t>(bytes));
    // Needs at least one run; PreviewText checks for that before it calls.
    const std::int64_t sector = ClusterToSector(geometry, state.CurrentFile.ClusterList[0].LCN);
    ReadSectors(state.ScannedVolume, static_cast<std::uint64_t>(sector), buffer);

    // Starts as blanks, so bytes below the limit need no step of their own; zeros from a failed
    // read show as blanks too.
    std::u16string text(buffer.size(), u' ');
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const auto byte = std::to_integer<std::uint8_t>(buffer[i]);
        if (byte >= FirstShownNonResidentByte) text[i] = byte;
    }
    return text;
}

} // namespace

std::optional<std::u16string> PreviewText(ScanState& state, std::u16string_view section, std::u16string_view key,
                                          std::string_view sizeText, std::int64_t recordOffset)
{
    if (ReadsAsZero(sizeText)) return std::nullopt;
    const auto value = state.Results.Read(section, key);
    if (!value) return std::nullopt;
    auto entry = ParseEntryValue(*value);
    if (entry && recordOffset != 0) entry->RecordOffset = recordOffset; // a later version of the name
    if (!entry || entry->RecordOffset == 0) return std::nullopt;

    // Replaces whatever record state.CurrentFile held before, so a caller must not count on its
    // old content afterwards.
    switch (DecodeMFTRecord(state.MFT.MFTBuffer, entry->RecordOffset, state.MFT.MFTRecordSize, state.CurrentFile)) {
    case DecodeOutcome::Unusable: return std::nullopt;
    case DecodeOutcome::ResidentData: return ResidentText(state.CurrentFile);
    case DecodeOutcome::NoData:
    case DecodeOutcome::NonResidentData: break;
    }
    // A NoData outcome gets here as well: the run list alone decides whether there is something to
    // read.
    if (state.CurrentFile.ClusterList.Empty()) return std::nullopt;
    return NonResidentText(state);
}

std::u16string ShortenPath(std::u16string_view folderAndName, const std::function<bool(std::u16string_view)>& fits)
{
    const std::u16string full(folderAndName);
    if (fits(full)) return full;
    const auto lastSlash = folderAndName.rfind(u'\\');
    if (lastSlash == std::u16string_view::npos) return full;
    const std::u16string_view name = folderAndName.substr(lastSlash + 1);
    const std::u16string_view folders = folderAndName.substr(0, lastSlash + 1); // C:\a\b\c\ (with its backslash)

    // Always found, since folders ends in the backslash located above.
    const auto driveEnd = folders.find(u'\\');
    const std::u16string_view drive = folders.substr(0, driveEnd);
    // Each cut drops the folder after the drive's backslash, or after the last one cut.
    for (auto cut = folders.find(u'\\', driveEnd + 1); cut != std::u16string_view::npos && cut + 1 < folders.size();
         cut = folders.find(u'\\', cut + 1)) {
        // For C:\a\b\c\name.txt the cuts fall at 4 and 6, giving C:\...\b\c\name.txt and then
        // C:\...\c\name.txt. The backslash at 8 ends the loop, as no folder follows it.
        std::u16string text(drive);
        text += u"\\...";
        text += folders.substr(cut);
        text += name;
        if (fits(text)) return text;
    }
    // False for a file directly in C:\, where no folder was cut that the dots could stand for.
    if (driveEnd + 1 < folders.size()) {
        std::u16string text = u"...\\";
        text += name;
        if (fits(text)) return text;
    }
    return std::u16string(name);
}

} // namespace velmora
