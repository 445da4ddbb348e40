// The shape of --render --to png: letter spacing and aspect as the SAUCE record asks or as
// --font-width and --aspect say, whole-pixel --scale, and --thumbnail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "png_support.h"
#include "test_support.h"

namespace {

// One row of text, with a record of the given TFlags (letter spacing bits 1-2, aspect 3-4).
std::string fixture(int tflags) {
    std::string record = test_support::sauce_record("Shape", "size");
    record[94] = 1;  // character
    record[95] = 1;  // ANSI
    record[96] = 80;  // TInfo1: 80 columns
    record[97] = 0;
    record[105] = static_cast<char>(tflags);
    return std::string("\xc4\xc4 line") + '\x1a' + record;
}

constexpr int NINE_PIXELS = 0x04;
constexpr int LEGACY_ASPECT = 0x08;

TEST(PictureShapeTest, SpacingAspectScaleAndThumbnail) {
    struct Case {
        const char* name;
        int tflags;
        std::vector<std::string> options;
        int width;
        int height;
    };
    const Case cases[] = {
        {"plain", 0, {}, 640, 16},
        {"record asks for 9 pixels", NINE_PIXELS, {}, 720, 16},
        {"--font-width 8 over the record", NINE_PIXELS, {"--font-width", "8"}, 640, 16},
        {"--font-width 9", 0, {"--font-width", "9"}, 720, 16},
        {"record asks for the legacy aspect", LEGACY_ASPECT, {}, 640, 19},   // 16 rows of 400 become 480
        {"both: 720x400 becomes 720x540", NINE_PIXELS | LEGACY_ASPECT, {}, 720, 21},
        {"--aspect square over the record", LEGACY_ASPECT, {"--aspect", "square"}, 640, 16},
        {"--aspect crt", 0, {"--aspect", "crt"}, 640, 19},
        {"--scale 3", 0, {"--scale", "3"}, 1920, 48},
        {"--thumbnail 64: shrunk by 10", 0, {"--thumbnail", "64"}, 64, 1},
        {"--scale 2 --thumbnail 300: shrunk by 5", 0, {"--scale", "2", "--thumbnail", "300"}, 256, 6},
    };
    for (const Case& c : cases) {
        test_support::TempDir pack;
        pack.write("ART.ANS", fixture(c.tflags));
        std::vector<std::string> arguments = {"--render", "ART.ANS", "--to", "png", "-o", "out.png"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const auto run = test_support::run_packview(arguments, pack.path());
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        const auto png = test_support::decode_png(test_support::read_host_file(pack / "out.png"));
        ASSERT_TRUE(png) << c.name;
        EXPECT_EQ(png->width, c.width) << c.name;
        EXPECT_EQ(png->height, c.height) << c.name;
    }
}

// In the 9-dot mode a line-drawing character's ninth column repeats its eighth, so that C4h's
// line runs on unbroken into the next cell; a letter's ninth column is background.
TEST(PictureShapeTest, NinePixelSpacingRepeatsTheEighthColumnOfLineCharacters) {
    test_support::TempDir pack;
    pack.write("ART.ANS", fixture(NINE_PIXELS));
    const auto run = test_support::run_packview({"--render", "ART.ANS", "--to", "png", "-o", "out.png"}, pack.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = test_support::decode_png(test_support::read_host_file(pack / "out.png"));
    ASSERT_TRUE(png);
    int line_rows = 0;
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(png->at(8, y), png->at(7, y)) << "row " << y;
        EXPECT_EQ(png->at(3 * 9 + 8, y), png->at(0, 0)) << "row " << y;  // 'l' ends in background
        line_rows += png->at(8, y) != png->at(0, 0) ? 1 : 0;
    }
    EXPECT_GT(line_rows, 0);
}

}  // namespace
