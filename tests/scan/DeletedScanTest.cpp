#include "FakeDevices.h"
#include "ScanRun.h"
#include "SyntheticVolume.h"
#include "UtcTest.h"
#include "scan/DeletedRecord.h"
#include "volume/RecordLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

using test::FileOptions;
using test::ScanRun;
using test::SyntheticVolume;

using DeletedScan = test::UtcTest;

// C:\Users\Public\ in use, one deleted file in it.
SyntheticVolume PublicFolder()
{
    SyntheticVolume volume;
    volume.Folder(30, 5, u"Users").Folder(31, 30, u"Public").File(40, 31, u"report.doc", 1200, {.resident = false});
    return volume;
}

TEST_F(DeletedScan, ListsADeletedFileInItsFolder)
{
    ScanRun run;
    run.host.existingFolders = {u"C:\\Users\\"};
    run.Find(PublicFolder().Device());
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    const auto listing = run.Listing();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].folder, "C:\\Users\\Public\\");
    EXPECT_EQ(listing[0].name, "report.doc");
    EXPECT_EQ(listing[0].entry, (ResultEntry{40 * 1024, 1200, "2020-01-15 12:00:00"}));
    EXPECT_EQ(run.result.Counts.DeletedCount, 1);
    EXPECT_EQ(run.result.Counts.LostFolderCount, 0);

    // The tree: C: > Users (exists, image 0) > Public (gone, image 1).
    const auto& tree = run.host.tree;
    const auto drive = tree.FirstTopNode();
    ASSERT_NE(drive, FolderTree::None);
    EXPECT_EQ(tree.Text(drive), u"C:");
    const auto users = tree.FirstChild(drive);
    EXPECT_EQ(tree.Text(users), u"Users");
    EXPECT_EQ(tree.At(users).Image, ExistingFolderImage);
    const auto pub = tree.FirstChild(users);
    EXPECT_EQ(tree.Text(pub), u"Public");
    EXPECT_EQ(tree.At(pub).Image, MissingFolderImage);
}

// A Stop can only be seen while ScanActive is raised: it is at every pump, from the
// memory flush on, and lowered once the scan is done.
TEST_F(DeletedScan, ScanActiveIsRaisedAtEveryPumpAndLoweredAtTheEnd)
{
    ScanRun run;
    std::size_t pumpsWhileActive = 0;
    run.host.onPump = [&] { pumpsWhileActive += run.state.ScanActive ? 1 : 0; };
    run.Find(PublicFolder().Device());
    EXPECT_EQ(run.host.flushedBlocks.size(), 1u);
    EXPECT_GT(run.host.pumps, 0u);
    EXPECT_EQ(pumpsWhileActive, run.host.pumps);
    EXPECT_FALSE(run.result.Stopped);
    EXPECT_FALSE(run.state.ScanActive);
}

TEST_F(DeletedScan, RootFilesLeaveTheTreeEmpty)
{
    SyntheticVolume volume;
    volume.File(30, 5, u"notes.txt", 10);
    ScanRun run;
    run.Find(volume.Device());
    ASSERT_TRUE(run.Entry("C:\\", "notes.txt"));
    EXPECT_EQ(run.host.tree.NodeCount(), 0u);
}

TEST_F(DeletedScan, NameRules)
{
    struct Case {
        std::u16string name;
        const char* listedAs; // nullptr: not listed
    };
    const Case cases[] = {
        {u"$I3F2A1.docx", nullptr},  {u"a=b.txt", "ab.txt"},       {u"x=y=z.txt", "xy=z.txt"},
        {u"setup.tmp", nullptr},     {u"data.tmp.bak", nullptr},  {u"SETUP.TMP", "SETUP.TMP"},
        {u"Ärger.txt", "Ärger.txt"}, {u"\xD83C\xDF89.txt", "🎉.txt"}, {u"", nullptr},
    };
    SyntheticVolume volume;
    std::int64_t record = 30;
    for (const Case& c : cases) volume.File(record++, 5, c.name, 10);
    ScanRun run;
    run.Find(volume.Device());
    std::size_t expectedListed = 0;
    for (const Case& c : cases) {
        if (!c.listedAs) continue;
        ++expectedListed;
        EXPECT_TRUE(run.Entry("C:\\", c.listedAs)) << c.listedAs;
    }
    EXPECT_EQ(run.Listing().size(), expectedListed);
    EXPECT_EQ(run.result.Counts.DeletedCount, static_cast<std::int32_t>(expectedListed)) << "the count is the list";
    const LeftOutCounts& left = run.result.Counts.LeftOut;
    EXPECT_EQ(left.SystemName, 2) << "the $ name and the empty one";
    EXPECT_EQ(left.Temporary, 2);
    EXPECT_EQ(left.Total(), static_cast<std::int32_t>(std::size(cases) - expectedListed));
}

TEST_F(DeletedScan, WhatIsCountedAndWhatIsListed)
{
    SyntheticVolume volume;
    volume.File(20, 5, u"system-area.txt", 10)          // below record 28: neither listed nor counted
        .File(30, 5, u"in-use.txt", 10, {.inUse = true}) // in use: neither
        .Folder(31, 5, u"gone folder", {.inUse = false}) // a folder: neither
        .File(32, 5, u"empty.txt", 0)                    // size 0: left out
        .File(33, 5, u"kept.txt", 10)
        .Record(34, test::RecordBuilder(1024).StandardInformation(0)); // never named: never used
    ScanRun run;
    run.Find(volume.Device());
    const auto listing = run.Listing();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, "kept.txt");
    EXPECT_EQ(run.result.Counts.DeletedCount, 1);
    EXPECT_EQ(run.result.Counts.LeftOut.Empty, 1);
    EXPECT_EQ(run.result.Counts.LeftOut.NeverUsed, 1);
    EXPECT_EQ(run.result.Counts.LeftOut.Total(), 2);
}

TEST_F(DeletedScan, EveryVersionOfANameIsListed)
{
    SyntheticVolume volume;
    volume.File(30, 5, u"a.txt", 10).File(31, 5, u"A.TXT", 20).File(32, 5, u"a.txt", 30);
    ScanRun run;
    run.Find(volume.Device());
    const auto listing = run.Listing();
    ASSERT_EQ(listing.size(), 3u);
    const std::pair<const char*, std::int64_t> expected[] = {{"a.txt", 30}, {"A.TXT", 31}, {"a.txt", 32}};
    for (std::size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(listing[i].name, expected[i].first);
        EXPECT_EQ(listing[i].entry.RecordOffset, expected[i].second * 1024);
    }
    EXPECT_EQ(run.result.Counts.DeletedCount, 3);
}

TEST_F(DeletedScan, LostFolders)
{
    SyntheticVolume volume;
    volume.File(30, 5, u"plain file now", 10, {.inUse = true})          // record 30 was a folder once
        .File(31, 5, u"also a file", 10, {.inUse = true})               // and so was 31
        .Folder(32, 30, u"sub")                                         // a folder below the reused one
        .File(40, 30, u"first.txt", 10).File(41, 30, u"second.txt", 10) // same lost parent: one folder
        .File(42, 31, u"third.txt", 10)                                 // another lost parent
        .File(43, 32, u"deeper.txt", 10);                               // two levels below: the lost folder alone
    ScanRun run;
    run.Find(volume.Device());
    EXPECT_TRUE(run.Entry("C:\\Folder 1\\", "first.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 1\\", "second.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 2\\", "third.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 3\\", "deeper.txt"));
    EXPECT_EQ(run.result.Counts.LostFolderCount, 3);
}

// An MFT of several 1 MiB blocks (1,024 records each): a file's folders may lie in
// blocks read after its own, and lost folders are still numbered in record order.
TEST_F(DeletedScan, FoldersInLaterBlocksOfTheMFT)
{
    SyntheticVolume volume(3200);
    volume.Folder(2500, 5, u"Late")                       // block 2
        .Folder(1500, 2500, u"Middle")                    // block 1, below Late
        .File(3000, 5, u"a file now", 10, {.inUse = true}) // block 2, was a folder once
        .File(30, 5, u"also a file", 10, {.inUse = true})  // block 0, the same
        .File(40, 1500, u"early.txt", 10)                  // block 0, two folders further on
        .File(41, 3000, u"lost-late.txt", 10)              // its lost parent in block 2
        .File(42, 30, u"lost-early.txt", 10)               // its lost parent in block 0
        .File(43, 9000, u"beyond.txt", 10)                 // a parent past the MFT
        .File(1100, 2500, u"late-too.txt", 10)             // block 1, its folder in block 2
        .File(3100, 1500, u"last.txt", 10);                // block 3, its folders before it
    ScanRun run;
    run.Find(volume.Device());
    ASSERT_EQ(run.result.Check, VolumeCheck::Passed);
    const auto listing = run.Listing();
    std::vector<std::pair<std::string, std::string>> seen;
    for (const test::Listed& file : listing) seen.emplace_back(file.folder, file.name);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"C:\\Late\\Middle\\", "early.txt"},  {"C:\\Late\\Middle\\", "last.txt"},
        {"C:\\Folder 1\\", "lost-late.txt"},   {"C:\\Folder 2\\", "lost-early.txt"},
        {"C:\\Folder 3\\", "beyond.txt"},      {"C:\\Late\\", "late-too.txt"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(run.result.Counts.LostFolderCount, 3);
    EXPECT_EQ(run.result.Counts.DeletedCount, 6);
}

TEST_F(DeletedScan, ParentReferencesCarryTheirSequenceNumber)
{
    SyntheticVolume volume;
    volume.Folder(30, 5, u"Kept", {.inUse = true, .sequence = 4})
        .Folder(31, 5, u"Deleted", {.inUse = false, .sequence = 8})
        .Folder(32, 5, u"Other folder now", {.inUse = true, .sequence = 9})
        .File(40, 30, u"same.txt", 10, {.parentSequence = 4})       // sequence matches
        .File(41, 31, u"freed.txt", 10, {.parentSequence = 7})      // freed since: one higher
        .File(42, 32, u"reused.txt", 10, {.parentSequence = 7})     // now another folder
        .File(43, 31, u"much-older.txt", 10, {.parentSequence = 5}); // freed and reused since
    ScanRun run;
    run.Find(volume.Device());
    EXPECT_TRUE(run.Entry("C:\\Kept\\", "same.txt"));
    EXPECT_TRUE(run.Entry("C:\\Deleted\\", "freed.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 1\\", "reused.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 2\\", "much-older.txt"));
}

TEST_F(DeletedScan, LongNamesWinOverDosAliases)
{
    SyntheticVolume volume;
    volume.Folder(30, 5, u"Program Files", {.inUse = true, .dosAlias = u"PROGRA~1"})
        .File(40, 30, u"Long File Name Document.txt", 10, {.dosAlias = u"LONGFI~1.TXT"})
        .File(41, 30, u"ONLYDOS.TXT", 10); // a name that is its own alias stays
    ScanRun run;
    run.Find(volume.Device());
    EXPECT_TRUE(run.Entry("C:\\Program Files\\", "Long File Name Document.txt"));
    EXPECT_TRUE(run.Entry("C:\\Program Files\\", "ONLYDOS.TXT"));
    EXPECT_EQ(run.Listing().size(), 2u);
}

TEST_F(DeletedScan, SizeComesFromTheUnnamedDataNotAStreamBehindIt)
{
    SyntheticVolume volume;
    volume.Record(40, test::RecordBuilder()
                          .StandardInformation(test::WinterNoonUtc)
                          .FileName(5, 5, u"download.zip")
                          .NonResident(0x80, 123456, test::Bytes({0x11, 0x20, 0x40, 0x00}))
                          .Resident(0x80, std::vector<std::byte>(26), u"Zone.Identifier"));
    ScanRun run;
    run.Find(volume.Device());
    auto entry = run.Entry("C:\\", "download.zip");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->entry.Size, 123456);
}

TEST_F(DeletedScan, CreationTimes)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    SyntheticVolume volume;
    volume.File(30, 5, u"summer.txt", 10, {.created = test::SummerNoonUtc})
        .File(31, 5, u"winter.txt", 10, {.created = test::WinterNoonUtc})
        .File(32, 5, u"invalid.txt", 10, {.created = 0x8000000000000000ull})
        .File(33, 5, u"no-time.txt", 10, {.created = std::nullopt});
    ScanRun run;
    run.Find(volume.Device());
    // The offset in force at the time: summer keeps +2, winter +1, whatever today is.
    EXPECT_EQ(run.Entry("C:\\", "summer.txt")->entry.DateTime, "2020-07-01 14:00:00");
    EXPECT_EQ(run.Entry("C:\\", "winter.txt")->entry.DateTime, "2020-01-15 13:00:00");
    EXPECT_EQ(run.Entry("C:\\", "invalid.txt")->entry.DateTime, "");
    EXPECT_EQ(run.Entry("C:\\", "no-time.txt")->entry.DateTime, "");
}

TEST_F(DeletedScan, DamagedParentChainsEndInALostFolder)
{
    SyntheticVolume volume(4200);
    volume.Folder(30, 31, u"loop-a").Folder(31, 30, u"loop-b").File(40, 30, u"in-a-loop.txt", 10);
    volume.Folder(41, 41, u"self").File(42, 41, u"in-self.txt", 10);
    // A chain deeper than any NTFS path: 4,100 folders of 8-character names.
    std::int64_t parent = 5;
    for (std::int64_t record = 100; record < 4200; ++record) {
        volume.Folder(record, parent, u"deepname");
        parent = record;
    }
    volume.File(43, parent, u"too-deep.txt", 10);
    ScanRun run;
    run.Find(volume.Device());
    EXPECT_TRUE(run.Entry("C:\\Folder 1\\", "in-a-loop.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 2\\", "in-self.txt"));
    EXPECT_TRUE(run.Entry("C:\\Folder 3\\", "too-deep.txt"));
}

TEST_F(DeletedScan, DamagedRecordsAreCountedAndNotListed)
{
    SyntheticVolume volume;
    volume.File(30, 5, u"good.txt", 10);
    auto broken = test::RecordBuilder().FileName(5, 5, u"bad-usa.txt").Resident(0x80, std::vector<std::byte>(10)).Build();
    test::PutLE(broken, 0x06, 9, 2); // strides past a 1 KiB record
    volume.RawRecord(31, broken);
    auto zeroLength = test::RecordBuilder().FileName(5, 5, u"zero-length.txt").Resident(0x80, std::vector<std::byte>(10)).Build();
    test::PutLE(zeroLength, test::RecordBuilder().FirstAttributeOffset() + 4, 0, 4);
    volume.RawRecord(32, zeroLength);
    ScanRun run;
    run.Find(volume.Device());
    const auto listing = run.Listing();
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_EQ(listing[0].name, "good.txt");
    EXPECT_EQ(run.result.Counts.DamagedCount, 2);
    EXPECT_EQ(run.result.Counts.DeletedCount, 1);
}

// A folder record the scan cannot read does not take its files with it: they land in
// a lost folder, the same one for every file of that folder. What can still be read of
// a damaged folder record (its signature or fixups gone, its attributes not) still names
// the folder.
TEST_F(DeletedScan, FilesWhoseFolderRecordCannotBeReadLandInALostFolder)
{
    const auto folder = [] { return test::RecordBuilder().Flags(3).FileName(5, 5, u"Photos").Resident(0x90, std::vector<std::byte>(0x20)); };
    struct Case {
        const char* what;
        std::int64_t parent;
        std::function<void(SyntheticVolume&)> damage;
        const char* folder; // where its files are listed
    };
    const Case cases[] = {
        {"past the loaded MFT", 999, [](SyntheticVolume&) {}, "C:\\Folder 1\\"},
        {"all zeros", 30, [](SyntheticVolume& v) { v.RawRecord(30, std::vector<std::byte>(1024)); }, "C:\\Folder 1\\"},
        {"a zero-length attribute", 30,
         [&](SyntheticVolume& v) {
             auto bytes = folder().Build();
             test::PutLE(bytes, test::RecordBuilder().FirstAttributeOffset() + 4, 0, 4);
             v.RawRecord(30, bytes);
         },
         "C:\\Folder 1\\"},
        {"no name", 30,
         [](SyntheticVolume& v) { v.Record(30, test::RecordBuilder().Flags(3).Resident(0x90, std::vector<std::byte>(0x20))); },
         "C:\\Folder 1\\"},
        {"no signature", 30,
         [&](SyntheticVolume& v) {
             auto bytes = folder().Build();
             test::PutLE(bytes, 0, 0, 4);
             v.RawRecord(30, bytes);
         },
         "C:\\Photos\\"},
        {"fixups past the record", 30,
         [&](SyntheticVolume& v) {
             auto bytes = folder().Build();
             test::PutLE(bytes, 0x06, 9, 2);
             v.RawRecord(30, bytes);
         },
         "C:\\Photos\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyntheticVolume volume;
        volume.Folder(31, 5, u"Kept");
        c.damage(volume);
        volume.File(40, c.parent, u"a.txt", 10).File(41, 31, u"kept.txt", 10).File(42, c.parent, u"b.txt", 10);
        ScanRun run;
        run.Find(volume.Device());
        EXPECT_TRUE(run.Entry(c.folder, "a.txt"));
        EXPECT_TRUE(run.Entry("C:\\Kept\\", "kept.txt"));
        EXPECT_TRUE(run.Entry(c.folder, "b.txt"));
        EXPECT_EQ(run.result.Counts.DeletedCount, 3);
        EXPECT_EQ(run.result.Counts.LostFolderCount, std::string(c.folder) == "C:\\Photos\\" ? 0 : 1);
    }
}

// Files share a lost folder when their parent reference is the same, record and sequence
// number, wherever they lie in the MFT; the folders are numbered as the scan meets them.
TEST_F(DeletedScan, FilesOfOneLostParentShareOneLostFolder)
{
    SyntheticVolume volume;
    volume.File(30, 5, u"plain file now", 10, {.inUse = true}) // records 30 and 31 were folders once
        .File(31, 5, u"another file now", 10, {.inUse = true})
        .File(40, 30, u"a1.txt", 10)
        .File(41, 31, u"b1.txt", 10)
        .File(42, 5, u"root.txt", 10)
        .File(43, 30, u"a2.txt", 10)
        .File(44, 31, u"b2.txt", 10)
        .File(45, 30, u"older.txt", 10, {.parentSequence = 7}); // record 30 once more, an older folder
    ScanRun run;
    run.Find(volume.Device());
    const std::pair<const char*, const char*> expected[] = {
        {"C:\\Folder 1\\", "a1.txt"}, {"C:\\Folder 2\\", "b1.txt"}, {"C:\\", "root.txt"},
        {"C:\\Folder 1\\", "a2.txt"}, {"C:\\Folder 2\\", "b2.txt"}, {"C:\\Folder 3\\", "older.txt"},
    };
    for (const auto& [folder, name] : expected) EXPECT_TRUE(run.Entry(folder, name)) << folder << name;
    EXPECT_EQ(run.Listing().size(), std::size(expected));
    EXPECT_EQ(run.result.Counts.LostFolderCount, 3);
}

// A deleted base record (40, sequence 2 since it was freed) and an extension record of it
// (41); the attribute list names the extension record with the sequence it had then (1).
constexpr std::uint64_t ExtensionBase = 40, ExtensionRecord = 41;

std::vector<std::byte> AttributeList(std::initializer_list<std::pair<std::uint32_t, std::uint64_t>> entries,
                                     std::uint16_t extensionSequence = 1)
{
    std::vector<std::byte> list;
    for (const auto& [type, record] : entries)
        test::AddListEntry(list, type, u"", record, record == ExtensionBase ? 1 : extensionSequence);
    return list;
}

test::RecordBuilder Extension(std::uint16_t sequence = 2, std::uint64_t base = ExtensionBase)
{
    return test::RecordBuilder().Sequence(sequence).BaseRecord(base | std::uint64_t{1} << ReferenceSequenceShift);
}

// An extension record that held the name until a driver took it out: the end marker
// over the attribute's first eight bytes, its value behind.
std::vector<std::byte> TakenOutName(const std::u16string& name, std::uint64_t base = ExtensionBase)
{
    auto bytes = Extension(2, base).FileName(5, 5, name).Build();
    const std::size_t at = test::RecordBuilder().FirstAttributeOffset();
    test::PutLE(bytes, at + AttributeField::Type, AttributeEndMarker, 4);
    test::PutLE(bytes, at + AttributeField::Length, 0, 4);
    return bytes;
}

// What a base record leaves out, its extension records may hold: the data (Windows moves
// it there), the name, or what is left of a name some drivers take out of a deleted
// file; without an attribute list, a freed extension record that names the base.
TEST_F(DeletedScan, NameAndDataComeFromTheFilesExtensionRecords)
{
    using test::RecordBuilder;
    constexpr auto Data = AttributeType::Data, Name = AttributeType::FileName;
    struct Case {
        const char* what;
        RecordBuilder base;
        std::vector<std::byte> extension;
        const char* listedAs; // nullptr: not listed
        std::int64_t size;
        DeletedRecord::LeftOut why;
    };
    const auto dataHere = [] { return std::vector<std::byte>(10, std::byte{'x'}); };
    const Case cases[] = {
        {"the data in an extension record",
         RecordBuilder().Sequence(2).FileName(5, 5, u"moved-data.bin").Resident(0x20, AttributeList({{Data, ExtensionRecord}})),
         Extension().NonResident(Data, 5000, test::Bytes({0x11, 0x0A, 0x40})).Build(), "moved-data.bin", 5000,
         DeletedRecord::LeftOut::None},
        {"the data in an extension record reused since",
         RecordBuilder().Sequence(2).FileName(5, 5, u"reused-data.bin").Resident(0x20, AttributeList({{Data, ExtensionRecord}})),
         Extension(3).NonResident(Data, 5000, test::Bytes({0x11, 0x0A, 0x40})).Build(), nullptr, 0,
         DeletedRecord::LeftOut::Empty},
        {"the name in an extension record",
         RecordBuilder().Sequence(2).Resident(0x20, AttributeList({{Name, ExtensionRecord}})).Resident(Data, dataHere()),
         Extension().FileName(5, 5, u"moved-name.txt").Build(), "moved-name.txt", 10, DeletedRecord::LeftOut::None},
        {"the name taken out of its extension record",
         RecordBuilder().Sequence(2).Resident(0x20, AttributeList({{Name, ExtensionRecord}})).Resident(Data, dataHere()),
         TakenOutName(u"taken-out.txt"), "taken-out.txt", 10, DeletedRecord::LeftOut::None},
        {"no attribute list, the name left in a freed extension record",
         RecordBuilder().Sequence(2).Resident(Data, dataHere()), TakenOutName(u"no-list.txt"), "no-list.txt", 10,
         DeletedRecord::LeftOut::None},
        {"the extension record holds another file's name now",
         RecordBuilder().Sequence(2).Resident(0x20, AttributeList({{Name, ExtensionRecord}})).Resident(Data, dataHere()),
         TakenOutName(u"other.txt", 77), nullptr, 0, DeletedRecord::LeftOut::NeverUsed},
        {"behind the end marker lies no name",
         RecordBuilder().Sequence(2).Resident(Data, dataHere()),
         [] {
             auto bytes = TakenOutName(u"garbled.txt");
             test::PutLE(bytes, RecordBuilder().FirstAttributeOffset() + AttributeField::ValueOffset, 0x20, 2);
             return bytes;
         }(),
         nullptr, 0, DeletedRecord::LeftOut::NeverUsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyntheticVolume volume;
        volume.Record(static_cast<std::int64_t>(ExtensionBase), c.base).RawRecord(static_cast<std::int64_t>(ExtensionRecord), c.extension);
        ScanRun run;
        run.Find(volume.Device());
        const auto listing = run.Listing();
        const LeftOutCounts& left = run.result.Counts.LeftOut;
        if (c.listedAs) {
            ASSERT_EQ(listing.size(), 1u);
            EXPECT_EQ(listing[0].folder, "C:\\");
            EXPECT_EQ(listing[0].name, c.listedAs);
            EXPECT_EQ(listing[0].entry.RecordOffset, static_cast<std::int64_t>(ExtensionBase) * 1024);
            EXPECT_EQ(listing[0].entry.Size, c.size);
            EXPECT_EQ(left.Total(), 0) << "an extension record is no deleted file of its own";
        } else {
            EXPECT_TRUE(listing.empty());
            EXPECT_EQ(left.Total(), 1) << "the base record alone counts";
            EXPECT_EQ(c.why == DeletedRecord::LeftOut::Empty ? left.Empty : left.NeverUsed, 1);
        }
    }
}

TEST_F(DeletedScan, AResultsFileBesideTheProgramIsLoadedFirst)
{
    const auto folder = std::filesystem::temp_directory_path() / ("velmora-findini-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream ini(folder / "find.ini");
        ini << "[C:\\Users\\Public\\]\nold.txt=1024#5#\n";
    }
    ScanRun run;
    run.state.WorkFolder = folder.string();
    run.Find(PublicFolder().Device());
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(run.Entry("C:\\Users\\Public\\", "old.txt"));
    EXPECT_TRUE(run.Entry("C:\\Users\\Public\\", "report.doc"));
    // The section existed already, so the scan added no folder to the tree.
    EXPECT_EQ(run.host.tree.NodeCount(), 0u);
}

TEST_F(DeletedScan, FailedChecksKeepThePreviousResults)
{
    ScanRun run;
    run.Find(PublicFolder().Device());
    ASSERT_EQ(run.Listing().size(), 1u);
    const auto loaded = run.state.MFT.LoadedBytes();

    auto missing = std::make_shared<test::RecordingDevice>();
    missing->exists = false;
    run.Find(missing, "D:");
    EXPECT_EQ(run.result.Check, VolumeCheck::DriveNotFound);
    EXPECT_EQ(run.state.ScannedVolume.DriveName, "C:");
    EXPECT_EQ(run.state.MFT.LoadedBytes(), loaded);
    EXPECT_EQ(run.Listing().size(), 1u);
}

TEST_F(DeletedScan, StopDuringTheScanKeepsWhatWasFound)
{
    SyntheticVolume volume;
    for (std::int64_t record = 30; record < 60; ++record) volume.File(record, 5, u"file" + std::u16string(1, char16_t(u'A' + record - 30)), 10);
    ScanRun run;
    // Confirm Stop once the scan has stored five files.
    run.host.onPump = [&] {
        if (run.state.ScanActive && run.state.Results.LineCount() == 5) run.state.ScanActive = false;
    };
    run.Find(volume.Device());
    EXPECT_TRUE(run.result.Stopped);
    EXPECT_EQ(run.Listing().size(), 5u);
    EXPECT_EQ(run.result.Counts.DeletedCount, 5);
    EXPECT_FALSE(run.state.ScanActive); // the scan still comes to its end
}

} // namespace
} // namespace velmora
