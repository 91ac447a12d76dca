#include "platform/images_form.h"

#include <gtest/gtest.h>

TEST(ImagesTest, FiveResultIconsOf16PixelsAndNoneForNeverRun) {
    for (int code = -1; code <= 4; ++code) {
        const Outcome outcome = *StoredOutcome(code);
        const QPixmap icon = ResultIcon(outcome);
        const bool drawn = outcome != Outcome::NeverRun;
        EXPECT_EQ(!icon.isNull(), drawn) << code;
        if (drawn) {
            EXPECT_EQ(icon.size(), QSize(16, 16));
            // Drawn over the row's background: the corners stay transparent.
            EXPECT_EQ(icon.toImage().pixelColor(0, 0).alpha(), 0) << code;
        }
    }
}

TEST(ImagesTest, PicturesFollowTheScreensPixelRatio) {
    const QPixmap icon = ResultIcon(Outcome::Success, 2.0);
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_FALSE(LogoPicture().isNull());
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_FALSE(TabIcon(tab).isNull()) << tab;
}
