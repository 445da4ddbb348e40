// Where the window puts the picture: scale 1 sizes, the scale that fits a screen, letterboxing.
#include <gtest/gtest.h>

#include "frontends/window/window_geometry.h"

namespace {

TEST(WindowGeometryTest, PictureAndShownSizes) {
    EXPECT_EQ(text_mode_picture(8), (PixelSize{640, 400}));
    EXPECT_EQ(text_mode_picture(9), (PixelSize{720, 400}));
    EXPECT_EQ(shown_size({640, 400}, false), (PixelSize{640, 400}));
    EXPECT_EQ(shown_size({640, 400}, true), (PixelSize{640, 480}));
    EXPECT_EQ(shown_size({720, 400}, true), (PixelSize{720, 540}));
}

TEST(WindowGeometryTest, FittingScaleIsTheLargestWholeOne) {
    struct Case {
        PixelSize shown;
        PixelSize available;
        int scale;
    };
    const Case cases[] = {
        {{640, 400}, {1920, 1016}, 2},  // 1920x1080 less a panel: 3x400 = 1200 is too high
        {{640, 400}, {1920, 1200}, 3},
        {{640, 400}, {2560, 1376}, 3},
        {{720, 400}, {1920, 1016}, 2},
        {{640, 480}, {1920, 1016}, 2},
        {{640, 400}, {1279, 1024}, 1},
        {{640, 400}, {800, 300}, 1},   // smaller than the picture: still 1
        {{640, 400}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fitting_scale(c.shown, c.available), c.scale) << c.available.width << "x" << c.available.height;
    }
}

TEST(WindowGeometryTest, LetterboxCentresTheLargestWholeMultiple) {
    struct Case {
        PixelSize shown;
        PixelSize window;
        Placement place;
    };
    const Case cases[] = {
        {{640, 400}, {640, 400}, {0, 0, 640, 400}},
        {{640, 400}, {1280, 800}, {0, 0, 1280, 800}},
        {{640, 400}, {1300, 900}, {10, 50, 1280, 800}},
        {{640, 400}, {1919, 1000}, {319, 100, 1280, 800}},
        {{640, 400}, {2000, 700}, {680, 150, 640, 400}},  // too low for 2x: 1x in the middle
        {{640, 480}, {1280, 960}, {0, 0, 1280, 960}},
        {{720, 540}, {800, 600}, {40, 30, 720, 540}},
        // Smaller than the picture: the aspect kept, as large as fits.
        {{640, 400}, {320, 400}, {0, 100, 320, 200}},
        {{640, 400}, {640, 200}, {160, 0, 320, 200}},
        {{640, 400}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letterbox(c.shown, c.window), c.place) << c.window.width << "x" << c.window.height;
    }
}

}  // namespace
