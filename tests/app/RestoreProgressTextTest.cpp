/*
 * Runs a table of restore states through RestoreProgressText and compares each whole line of text.
 * Expected sizes come from the Size helper, so only the wording and the time left are spelled out
 * by hand.
 */
#include "app/RestoreProgressText.h"
#include "language/LanguageFile.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// Uses the default locale, so the expected decimal sign follows the machine's settings.
QString Size(std::int64_t bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

// The time left appears once the restore has run a few seconds and written something, at
// the speed so far; a listed total below what was written never shows.
TEST(RestoreProgressText, TellsFilesBytesAndTheTimeLeftAtTheSpeedSoFar)
{
    constexpr std::int64_t MiB = 1 << 20;
    struct Case {
        const char* what;
        // In order: files done, files listed, bytes written, bytes listed.
        RestoreProgress progress;
        qint64 elapsedMs;
        QString expected;
    };
    // 100 MiB in 10 s leaves 300 MiB, so 30 s; in 40 s it leaves 120 s, shown as 2 min. The wild
    // total expects 1,000,000,000 s, rounded up to 16666667 min.
    const Case cases[] = {
        {"at the start", {0, 40, 0, 400 * MiB}, 0, "0 of 40 files, " + Size(0) + " of " + Size(400 * MiB)},
        {"too early to guess", {3, 40, 100 * MiB, 400 * MiB}, 2999, "3 of 40 files, " + Size(100 * MiB) + " of " + Size(400 * MiB)},
        {"seconds", {3, 40, 100 * MiB, 400 * MiB}, 10000,
         "3 of 40 files, " + Size(100 * MiB) + " of " + Size(400 * MiB) + ", about 30 s left"},
        {"minutes, rounded up", {3, 40, 100 * MiB, 400 * MiB}, 40000,
         "3 of 40 files, " + Size(100 * MiB) + " of " + Size(400 * MiB) + ", about 2 min left"},
        {"nothing written yet", {1, 2, 0, 10}, 60000, "1 of 2 files, " + Size(0) + " of " + Size(10)},
        {"more written than listed", {2, 2, 20, 10}, 60000, "2 of 2 files, " + Size(20) + " of " + Size(20)},
        {"a wild total stays a number", {1, 2, 1, INT64_MAX}, 5000,
         "1 of 2 files, " + Size(1) + " of " + Size(INT64_MAX) + ", about 16666667 min left"},
    };
    const LanguageFile english;
    for (const Case& c : cases)
        EXPECT_EQ(RestoreProgressText(c.progress, c.elapsedMs, english), c.expected) << c.what;
}

} // namespace
} // namespace velmora
