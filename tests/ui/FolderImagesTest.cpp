/*
 * Checks the 16 by 16 folder pictures by sampling single pixels of the body, the outline and the
 * transparent surroundings. Hues are compared with ranges, so a slight change of shade passes but
 * a swap of yellow and green does not.
 */
#include "ui/FolderImages.h"

#include <QImage>
#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(FolderImagesTest, ExistingFoldersAreYellowAndGoneOnesGreen)
{
    const struct {
        bool exists;
        int minHue, maxHue;
    } folders[] = {
        {true, 35, 60},   // yellow
        {false, 90, 150}, // green
    };
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.exists);
        const QImage image = FolderImage(folder.exists).toImage();
        ASSERT_EQ(image.size(), QSize(16, 16));

        const QColor body = image.pixelColor(8, 11);
        EXPECT_EQ(body.alpha(), 255);
        EXPECT_GE(body.hsvHue(), folder.minHue);
        EXPECT_LE(body.hsvHue(), folder.maxHue);
        EXPECT_GT(body.hsvSaturation(), 100) << "the colour must be plain to see";

        const QColor outline = image.pixelColor(1, 10);
        EXPECT_GT(outline.alpha(), 128);
        // For a body lightness of 150 the outline must be 109 or less.
        EXPECT_LT(outline.lightness(), body.lightness() - 40) << "the outline is darker than the body";

        // Above the body, right of the tab, the image is see-through.
        EXPECT_EQ(image.pixelColor(13, 1).alpha(), 0);
        EXPECT_EQ(image.pixelColor(0, 15).alpha(), 0);
    }
}

} // namespace
} // namespace velmora
