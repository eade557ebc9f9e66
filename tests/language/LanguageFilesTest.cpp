// The five language files that ship beside the executables.

#include "language/HintRotation.h"
#include "language/Language.h"
#include "language/LanguageFile.h"
#include "language/Messages.h"
#include "language/SourceTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace velmora {
namespace {

// Every key the program looks up, by section, with the English text built into the
// program where that text is fixed.
struct Key {
    std::u16string_view Name;
    std::u16string_view English; // empty: the wording is ours, checked against the code elsewhere
};

const std::map<std::u16string_view, std::vector<Key>>& KeyTable()
{
    static const std::map<std::u16string_view, std::vector<Key>> table = {
        {u"Velmora",
         {{u"Tagline", u"Velmora finds and restores deleted files on NTFS volumes."},
          {u"About", u"&About"},
          {u"Find", u"&Find"},
          {u"Preview", u"&Preview"},
          {u"Restore", u"&Restore"},
          {u"Language", u"&Language"},
          {u"Close", u"&Close"},
          {u"OpenImage", u"Open &image..."},
          {u"DiskImages", u"Disk images"},
          {u"AllFiles", u"All files"},
          {u"File", u"File"},
          {u"Size", u"Size"},
          {u"Created", u"Created"},
          {u"Modified", u"Modified"},
          {u"Bytes", u"bytes"},
          {u"PreviewCut", u"... the first %1 of %2 are shown"},
          {u"PreviewNotRead", u"Bytes %1-%2 could not be read and are shown as zeros: %3"},
          {u"CheckOn", u"Check on"},
          {u"CheckOff", u"Check off"},
          {u"Folder", u"Folder"},
          {u"Verdict", u"Verdict"},
          {u"VerdictIntact", u"intact"},
          {u"VerdictPartly", u"partly overwritten"},
          {u"VerdictOverwritten", u"overwritten"},
          {u"VerdictMismatch", u"content does not match"},
          {u"VerdictDamaged", u"damaged"},
          {u"VerdictUnreadable", u"unreadable"},
          {u"VerdictUnknown", u"unknown"},
          {u"OverwrittenBytes", u"%1 of its %2 bytes were overwritten."},
          {u"HeldBy", u"Clusters %1 to %2 belong to record %3 now"},
          {u"HeldByDeleted", u"Clusters %1 to %2 were taken by record %3, deleted since"},
          {u"SearchHint", u"Search all folders (* and ? match any letters)"},
          {u"AllTypes", u"All types"},
          {u"Pictures", u"Pictures"},
          {u"Documents", u"Documents"},
          {u"Audio", u"Audio"},
          {u"Video", u"Video"},
          {u"Archives", u"Archives"},
          {u"AnySize", u"Any size"},
          {u"SizeUnder", u"Under %1"},
          {u"SizeBetween", u"%1 to %2"},
          {u"SizeOver", u"Over %1"},
          {u"AnyDate", u"Any date"},
          {u"LastWeek", u"Last 7 days"},
          {u"LastMonth", u"Last 30 days"},
          {u"LastYear", u"Last 12 months"},
          {u"OlderThanAYear", u"Older than a year"},
          {u"DateFilterTip", u"By the date each file was last modified"},
          {u"AnyVerdict", u"Any verdict"},
          {u"OnlyIntact", u"Intact"},
          {u"OnlyRecoverable", u"Recoverable"},
          {u"Note", u"You may easily unerase deleted files. Please choose drive letter and press \"Find\" button. "
                    u"Note: some deleted files may be damaged. Their undeleting is impossible."},
          {u"Confirmation", u"Confirmation"},
          {u"Yes", u"&Yes"},
          {u"No", u"&No"},
          {u"Warning", u"Warning"},
          {u"Stop", u"&Stop"},
          {u"Result1", u"Found"},
          {u"Result2", u"deleted files and"},
          {u"Result3", u"folders."},
          {u"SelectFolder", u"Please select the folder to save restored files"}}},
        {u"Messages",
         {{u"Message1", u"Drive not found!"},
          {u"Message2", u"Access to boot sector denied!"},
          {u"Message3", u"Access to MFT denied!"},
          {u"NotNTFS", Messages::NotNTFS.English},
          {u"Message4", u"Viewing impossible!"},
          // Two built-in defaults; the file gives both places the longer one.
          {u"Message5", u"Are you sure you wish to cancel the operation?"},
          {u"MountedReadWrite", Messages::MountedReadWrite.English},
          {u"ScanAnyway", Messages::ScanAnyway.English},
          {u"MFTCut", Messages::MFTCut.English},
          {u"MFTRecordsUnreadable", Messages::MFTRecordsUnreadable.English},
          {u"MFTRecordsPastEnd", Messages::MFTRecordsPastEnd.English}}},
        {u"About",
         {{u"Homepage", u"Homepage:"},
          {u"Support", u"Support:"},
          {u"VisitToHomepage", u"Visit to homepage"},
          {u"SendLetter", u"Send letter to support"}}},
        {u"Restore",
         {{u"FlatLayout", u"Put all files &directly into the folder"},
          {u"Streams", u"Also restore &named streams"},
          {u"FolderWithSubfolders", u"Restore folder with &subfolders"},
          {u"DestinationRefused", u"Please choose a folder on another drive: restoring onto the scanned volume could "
                                  u"overwrite the very files being recovered."},
          {u"Progress", u"%1 of %2 files, %3 of %4"},
          {u"SecondsLeft", u"about %1 s left"},
          {u"MinutesLeft", u"about %1 min left"},
          {u"ResultCaption", u"Restore finished"},
          {u"CountExact", u"Restored exactly: %1"},
          {u"CountPartial", u"Restored in part: %1"},
          {u"CountNotRestored", u"Not restored: %1"},
          {u"Destination", u"Restored into %1"},
          {u"OpenFolder", u"&Open folder"},
          {u"DetailsHeading", u"Files not restored exactly:"},
          {u"Zeros", u"bytes %1-%2 are zeros: %3"},
          {u"Overwritten", u"restored, but %1% was overwritten before the scan"},
          {u"ContentMismatch", u"restored, but its first bytes are not of the type its name says"},
          {u"Damaged", u"restored, but its clusters could not all be judged"},
          {u"Unjudged", u"%1 restored files could not be judged (%2): they hold what their clusters held at the scan, "
                        u"but those clusters may belong to other files now."},
          {u"StoppedFiles", u"%1 files were not restored: the restore was stopped"},
          {u"NotReachedFiles", u"%1 files were not reached"},
          // The outcomes and reasons for zeros, in the restore engine's English.
          {u"Partial", u"partial"},
          {u"ChangedSinceScan", u"changed since the scan; scan again"},
          {u"ExtensionReused", u"part of its record now belongs to another file"},
          {u"Encrypted", u"encrypted (EFS); only Windows with the owner's key can read it"},
          {u"NoEntry", u"the scan left no record of it"},
          {u"NoName", u"no file could be created for it"},
          {u"Unreadable", u"its record is damaged or lies outside the loaded Master File Table"},
          {u"NoData", u"its record holds no data to restore"},
          {u"WriteFailed", u"writing it failed"},
          {u"UnreadableSectors", u"unreadable sectors"},
          {u"PastDeviceEnd", u"the image or disk ends before these bytes"},
          {u"BadCompressionUnit", u"a compression unit that does not decompress"},
          {u"PastVolume", u"clusters past the end of the volume"},
          {u"MissingRuns", u"the record no longer says where these bytes lie"},
          {u"LargerThanVolume", u"larger than the volume; not written"}}},
        {u"Sources",
         {{u"NotFound", SourceTexts::NotFound.English},
          {u"PermissionDenied", SourceTexts::PermissionDenied.English},
          {u"ConvertFirst", SourceTexts::ConvertFirst.English},
          {u"NotReadable", SourceTexts::NotReadable.English},
          {u"ContainerDamaged", SourceTexts::ContainerDamaged.English},
          {u"ReadFailed", SourceTexts::ReadFailed.English},
          {u"BitLocker", SourceTexts::BitLocker.English},
          {u"OtherFileSystem", SourceTexts::OtherFileSystem.English},
          {u"OnePartition", SourceTexts::OnePartition.English},
          {u"Partitions", SourceTexts::Partitions.English},
          {u"NoPartitions", SourceTexts::NoPartitions.English},
          {u"NoFileSystem", SourceTexts::NoFileSystem.English},
          {u"BootSectorDamaged", SourceTexts::BootSectorDamaged.English},
          {u"BootSectorUnusable", SourceTexts::BootSectorUnusable.English},
          {u"NoNTFSBootSector", SourceTexts::NoNTFSBootSector.English},
          {u"BootUnreadable", SourceTexts::BootUnreadable.English},
          {u"BootNotNTFS", SourceTexts::BootNotNTFS.English},
          {u"BootSectorSize", SourceTexts::BootSectorSize.English},
          {u"BootSectorsPerCluster", SourceTexts::BootSectorsPerCluster.English},
          {u"BootClusterSize", SourceTexts::BootClusterSize.English},
          {u"BootNoSectors", SourceTexts::BootNoSectors.English},
          {u"BootTooManySectors", SourceTexts::BootTooManySectors.English},
          {u"BootMFTAtZero", SourceTexts::BootMFTAtZero.English},
          {u"BootMFTPastEnd", SourceTexts::BootMFTPastEnd.English},
          {u"BootMirrorPastEnd", SourceTexts::BootMirrorPastEnd.English},
          {u"BootFileRecordSize", SourceTexts::BootFileRecordSize.English},
          {u"BootIndexRecordSize", SourceTexts::BootIndexRecordSize.English},
          {u"ImageShorterThanVolume", SourceTexts::ImageShorterThanVolume.English},
          {u"MFTRecordDamaged", SourceTexts::MFTRecordDamaged.English},
          {u"UsedBackupBootSector", SourceTexts::UsedBackupBootSector.English},
          {u"UsedMFTMirror", SourceTexts::UsedMFTMirror.English},
          {u"ReadPastImageEnd", SourceTexts::ReadPastImageEnd.English}}},
        {u"Products",
         {{u"Tessaline1", {}},
          {u"Tessaline2", {}},
          {u"Pellucid1", {}},
          {u"Pellucid2", {}},
          {u"Scourby1", {}},
          {u"Scourby2", {}},
          {u"Inkmarrow1", {}},
          {u"Inkmarrow2", {}},
          {u"Wardelle1", {}},
          {u"Wardelle2", {}},
          {u"Durnwick1", {}},
          {u"Durnwick2", {}},
          {u"NotShowAds", u"Don't show this window again"}}},
    };
    return table;
}

std::string Narrow(std::u16string_view text)
{
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string ShippedFile(int languageIndex)
{
    return std::string(VELMORA_BIN_DIR) + "/Languages/" + std::string(LanguageFor(languageIndex).FileName);
}

class LanguageFilesTest : public ::testing::TestWithParam<int> {};

// Every key of the table, nothing else, each once, none empty: a missing key would show
// English in the middle of another language, an extra one is a typo the program never reads.
TEST_P(LanguageFilesTest, HoldsEveryKeyOnceAndNothingElse)
{
    const std::string path = ShippedFile(GetParam());
    const LanguageFileLoad load = LanguageFile::Load(path);
    ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded) << path << ": " << load.Error;

    std::vector<std::u16string> expectedSections;
    for (const auto& [section, keys] : KeyTable()) expectedSections.emplace_back(section);
    std::vector<std::u16string> sections = load.File.SectionNames();
    std::sort(sections.begin(), sections.end());
    EXPECT_EQ(sections, expectedSections);

    std::size_t keyCount = 0;
    for (const auto& [section, keys] : KeyTable()) {
        std::vector<std::u16string> expected;
        for (const Key& key : keys) expected.emplace_back(key.Name);
        std::vector<std::u16string> found = load.File.KeyNames(section);
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << Narrow(section);
        for (const Key& key : keys) {
            EXPECT_FALSE(load.File.ReadString(section, key.Name, u"").empty()) << Narrow(key.Name);
        }
        keyCount += keys.size();
    }

    // A key written twice is dropped silently by the reader, so count the lines themselves.
    std::istringstream lines(ReadBytes(path));
    std::size_t keyLines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ';' && line[0] != '[' && line.find('=') != std::string::npos) ++keyLines;
    }
    EXPECT_EQ(keyLines, keyCount);
}

// Each product's texts name it, and its link follows "Download <name> now!" in the language.
TEST_P(LanguageFilesTest, ProductTextsNameTheirProduct)
{
    const LanguageFileLoad load = LanguageFile::Load(ShippedFile(GetParam()));
    ASSERT_TRUE(load.Usable()) << load.Error;
    const std::u16string_view products[] = {u"Tessaline", u"Pellucid", u"Scourby", u"Inkmarrow", u"Wardelle", u"Durnwick"};
    std::u16string pattern; // what every link caption has around the name
    for (std::u16string_view product : products) {
        SCOPED_TRACE(Narrow(product));
        const std::u16string description = load.File.ReadString(u"Products", std::u16string(product) + u"1", u"");
        const std::u16string link = load.File.ReadString(u"Products", std::u16string(product) + u"2", u"");
        EXPECT_NE(description.find(product), std::u16string::npos);
        const std::size_t at = link.find(product);
        ASSERT_NE(at, std::u16string::npos);
        const std::u16string around = link.substr(0, at) + u"*" + link.substr(at + product.size());
        if (pattern.empty()) pattern = around;
        EXPECT_EQ(around, pattern);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageFilesTest, ::testing::Range(0, LanguageCount),
                         [](const auto& info) { return std::string(LanguageFor(info.param).MenuCaption); });

// The English file says what the program says without any file.
TEST(EnglishFileTest, MatchesTheBuiltInTexts)
{
    const LanguageFileLoad load = LanguageFile::Load(ShippedFile(0));
    ASSERT_EQ(load.Status, LanguageLoadStatus::Loaded) << load.Error;
    for (const auto& [section, keys] : KeyTable()) {
        for (const Key& key : keys) {
            if (key.English.empty()) continue;
            EXPECT_EQ(load.File.ReadString(section, key.Name, u""), key.English) << Narrow(key.Name);
        }
    }
    for (const HintEntry& entry : HintRotation::Entries()) {
        EXPECT_EQ(load.File.ReadString(u"Products", entry.TextKey, u""), entry.TextDefault) << Narrow(entry.TextKey);
        EXPECT_EQ(load.File.ReadString(u"Products", entry.LinkKey, u""), entry.LinkDefault) << Narrow(entry.LinkKey);
    }
}

} // namespace
} // namespace velmora
