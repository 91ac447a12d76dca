#include "app/images_form.h"

#include <gtest/gtest.h>

TEST(ImagesTest, FiveResultIconsOf16PixelsAndNoneOtherwise) {
    for (int index = -1; index <= 5; ++index) {
        const QPixmap icon = ResultIcon(index);
        const bool drawn = index >= 0 && index <= 4;
        EXPECT_EQ(!icon.isNull(), drawn) << index;
        if (drawn) {
            EXPECT_EQ(icon.size(), QSize(16, 16));
            // Drawn over the row's background: the corners stay transparent.
            EXPECT_EQ(icon.toImage().pixelColor(0, 0).alpha(), 0) << index;
        }
    }
}

TEST(ImagesTest, PicturesFollowTheScreensPixelRatio) {
    const QPixmap icon = ResultIcon(1, 2.0);
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_FALSE(LogoPicture().isNull());
    for (int tab = 0; tab < 3; ++tab)
        EXPECT_FALSE(TabIcon(tab).isNull()) << tab;
}
