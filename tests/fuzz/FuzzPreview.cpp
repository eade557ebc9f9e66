// The preview of one listed file over an arbitrary record, geometry and volume.
//
// Input: as RecordScene reads it. The text must be the record's resident bytes, or two
// clusters of the volume with the bytes below 31 shown as blanks. The start of the file
// the window's preview reads is never more than asked, and nothing when it says why not.

#include "FuzzSupport.h"
#include "recovery/FileStart.h"
#include "recovery/PreviewText.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::InputReader in(data, size);
    fuzz::RecordScene scene(in);
    constexpr std::int64_t StartBytes = 4096;
    const FileStart start = ReadFileStart(scene.state, scene.Section, scene.Key, 0, StartBytes);
    FUZZ_CHECK(start.Bytes.size() <= static_cast<std::size_t>(StartBytes));
    FUZZ_CHECK(start.Problem == ItemOutcome::Exact ? !start.Bytes.empty() : start.Bytes.empty());
    for (const ZeroRange& zeros : start.Zeros) FUZZ_CHECK(zeros.Offset >= 0 && zeros.Length > 0);

    const auto text = PreviewText(scene.state, scene.Section, scene.Key, scene.SizeText);
    if (!text) return 0;

    const DecodedRecord& file = scene.state.CurrentFile;
    const VolumeGeometry& geometry = scene.state.ScannedVolume.Geometry;
    if (file.Resident) {
        FUZZ_CHECK(text->size() == static_cast<std::size_t>(file.ResidentLength));
        FUZZ_CHECK(text->size() <= static_cast<std::size_t>(scene.state.MFT.MFTRecordSize));
        for (char16_t unit : *text) FUZZ_CHECK(unit <= 0xFF);
    } else {
        FUZZ_CHECK(text->size() ==
                   2u * static_cast<std::size_t>(geometry.SectorsPerCluster) * static_cast<std::size_t>(geometry.BytesPerSector));
        for (char16_t unit : *text) FUZZ_CHECK((unit >= 31 && unit <= 0xFF) || unit == u' ');
    }

    // The caption of the file, shortened to ever smaller widths, always ends in its name.
    const std::u16string caption = scene.Section + scene.Key;
    const std::u16string name = caption.substr(caption.rfind(u'\\') + 1);
    for (std::size_t width : {0u, 4u, 12u, 1000u}) {
        const auto shortened = ShortenPath(caption, [&](std::u16string_view t) { return t.size() <= width; });
        FUZZ_CHECK(shortened.ends_with(name));
        FUZZ_CHECK(shortened.size() <= width || shortened == name);
    }
    return 0;
}
