/*
 * Checks two pure decisions of the deep scan without a window: whether a finished Find should lead
 * to an offer, and what the progress line says at a given moment. Both tests run tables of inputs
 * that sit on either side of each limit.
 */
#include "app/DeepScanOffer.h"
#include "app/DeepScanProgressText.h"
#include "language/LanguageFile.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

// A format's MFT is offered the deep scan whatever else was found; a volume large enough
// for many files with few records and nothing deleted is too; a volume in use is not.
TEST(DeepScanOffer, ComesWhenTheMFTHoldsFarFewerRecordsThanTheVolumeSuggests)
{
    // Each `found` gives the volume's bytes, the records in its MFT and the deleted files found.
    // The rows fix the limits: 64 records still count as a format's and 65 do not; a volume is
    // large only above 64 MiB; 255 records are few and 256 are enough.
    const struct {
        const char* what;
        FindSize found;
        DeepScanOffer expected;
    } cases[] = {
        {"mkntfs at 4 KiB clusters", {40 * MiB, 28, 0}, DeepScanOffer::FreshMFT},
        {"mkntfs at 64 KiB clusters", {64 * MiB, 64, 0}, DeepScanOffer::FreshMFT},
        {"a fresh MFT with a file deleted since", {40 * MiB, 28, 1}, DeepScanOffer::FreshMFT},
        {"one record past a format's", {40 * MiB, 65, 0}, DeepScanOffer::None},
        {"large, few records, nothing deleted", {65 * MiB, 255, 0}, DeepScanOffer::FewRecords},
        {"large, few records, something deleted", {65 * MiB, 255, 3}, DeepScanOffer::None},
        {"large and records enough", {65 * MiB, 256, 0}, DeepScanOffer::None},
        {"exactly 64 MiB is not large", {64 * MiB, 100, 0}, DeepScanOffer::None},
        {"small with few records", {32 * MiB, 124, 0}, DeepScanOffer::None},
        {"an MFT that could not be measured", {1024 * MiB, 0, 0}, DeepScanOffer::None},
    };
    for (const auto& c : cases) EXPECT_EQ(DeepScanOfferAfterFind(c.found), c.expected) << c.what;
}

// Uses the default locale at the time of the call, so expected texts must be built after
// setDefault.
QString Size(std::uint64_t bytes)
{
    return QLocale().formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeTraditionalFormat);
}

// The bytes read of all, then the speed once a second has passed, then the time left once
// three have; the sizes in the user's locale.
TEST(DeepScanProgressText, TellsBytesReadTheSpeedAndTheTimeLeft)
{
    const LanguageFile english;
    for (const QLocale::Language language : {QLocale::English, QLocale::German}) {
        // The default locale is process-wide, so it is kept here and put back at the end of each
        // round. EXPECT_EQ lets a failing case go on to that step.
        const QLocale before;
        QLocale::setDefault(QLocale(language));
        SCOPED_TRACE(QLocale().name().toStdString());
        // The time left is the remaining bytes over the average speed: 1200 MiB in 8 s is 150
        // MiB/s, and the other 2800 MiB take 18.7 s, shown as 19. At 37.5 MiB/s, 3946 MiB take 105
        // s, shown as 2 min. When more was read than the total, the bytes read stand for both.
        const struct {
            const char* what;
            std::uint64_t done, total;
            qint64 elapsedMs;
            QString expected;
        } cases[] = {
            {"at the start", 0, 4096 * MiB, 0, Size(0) + " of " + Size(4096 * MiB) + " read"},
            {"too early for a speed", 100 * MiB, 4096 * MiB, 999, Size(100 * MiB) + " of " + Size(4096 * MiB) + " read"},
            {"a speed, too early for the time left", 150 * MiB, 4096 * MiB, 1000,
             Size(150 * MiB) + " of " + Size(4096 * MiB) + " read, " + Size(150 * MiB) + "/s"},
            {"seconds left", 1200 * MiB, 4000 * MiB, 8000,
             Size(1200 * MiB) + " of " + Size(4000 * MiB) + " read, " + Size(150 * MiB) + "/s, about 19 s left"},
            {"minutes left", 150 * MiB, 4096 * MiB, 4000,
             Size(150 * MiB) + " of " + Size(4096 * MiB) + " read, " + Size(150 * MiB / 4) + "/s, about 2 min left"},
            {"done", 4096 * MiB, 4096 * MiB, 30000,
             Size(4096 * MiB) + " of " + Size(4096 * MiB) + " read, " + Size(4096 * MiB / 30) + "/s"},
            {"past a total that was too small", 20, 10, 0, Size(20) + " of " + Size(20) + " read"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(DeepScanProgressText(c.done, c.total, c.elapsedMs, english), c.expected) << c.what;
        QLocale::setDefault(before);
    }
}

} // namespace
} // namespace velmora
