#include "FixtureManifest.h"
#include "RestoreFixture.h"
#include "RunCommand.h"
#include "ScanRun.h"
#include "Sha256.h"
#include "platform/FileVolumeDevice.h"
#include "recovery/FileListRows.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velmora {
namespace {

// C:\deep\l1\ -> {"deep", "l1"}
std::vector<std::u16string> BelowDrive(const std::u16string& section)
{
    std::vector<std::u16string> parts;
    std::size_t start = section.find(u'\\') + 1;
    for (auto end = section.find(u'\\', start); end != std::u16string::npos; end = section.find(u'\\', start)) {
        parts.push_back(section.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Every listed file of every fixture volume, restored in its folder path, against what
// the real driver wrote.
TEST(FixtureRestore, EveryListedFileComesOutAsTheDriverWroteIt)
{
    const auto fixtures = test::AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    std::set<std::string> kindsSeen;
    for (const auto& fixture : fixtures) {
        SCOPED_TRACE(fixture.volume);
        test::ScanRun run;
        run.Find(std::make_shared<FileVolumeDevice>(fixture.ImagePath()));
        ASSERT_EQ(run.result.Check, VolumeCheck::Passed);

        std::vector<RestoreItem> items;
        std::vector<std::string> outputs;
        for (const auto& section : run.state.Results.SectionNames()) {
            const auto rows = FileListRows(run.state.Results, section);
            const auto folders = BelowDrive(section);
            std::string folder;
            for (const auto& part : folders) folder += ToUtf8(part) + "/";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                items.push_back({section, rows[i].Name, static_cast<std::int64_t>(i + 1), folders});
                outputs.push_back(folder + ToUtf8(rows[i].Name));
            }
        }
        ASSERT_FALSE(items.empty());

        test::TempFolder out;
        test::RestoreTestHost host;
        RestoreOptions options;
        options.Hash = true;
        const auto result = RestoreFiles(run.state, host, out.Path().string(), items, options);
        EXPECT_EQ(result.Restored, static_cast<std::int32_t>(items.size()));
        EXPECT_FALSE(result.WriteFailed);

        std::map<std::int64_t, const test::ManifestFile*> byRecord;
        for (const auto& file : fixture.files) byRecord[file.record] = &file;
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(outputs[i]);
            const auto entry = ParseEntryValue(*run.state.Results.Read(items[i].Section, items[i].Key));
            const test::ManifestFile& file = *byRecord.at(entry->RecordOffset / fixture.mftRecordSize);
            const std::string output = test::ReadWholeFile(out / outputs[i]);
            EXPECT_EQ(result.Reports[i].Outcome, ItemOutcome::Exact);
            EXPECT_EQ(test::Sha256Hex(output), file.sha256);
            EXPECT_EQ(result.Reports[i].Sha256, file.sha256) << "the report's hash is of what was written";
            for (const char* kind : {"resident", "nonresident", "fragmented", "named-stream", "sparse", "compressed"})
                if (file.Has(kind)) kindsSeen.insert(kind);
        }
    }
    EXPECT_EQ(kindsSeen, (std::set<std::string>{"resident", "nonresident", "fragmented", "named-stream", "sparse",
                                                "compressed"}));
}

} // namespace
} // namespace velmora
