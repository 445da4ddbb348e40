// The PNG writer of pictures of colour numbers, on both of its paths: a picture kept whole and
// compressed at once, and one too large for that, compressed a band at a time. Each is read back
// with libpng (and checked with pngcheck where it is installed) as the pixels written.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "png_support.h"
#include "pty_support.h"
#include "test_support.h"

#include "frontends/pixels/png_image.h"

namespace {

// Colour numbers below `colours` in a pattern of runs, repeats and noise, as text art has them.
std::vector<std::uint8_t> pattern(int width, int height, int colours) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1103515245U + 12345U;
            const int glyph = (x / 8 + y / 16) % 5 == 0 ? static_cast<int>(noise >> 16) : (x % 8 < 3 ? y % 16 : x / 8);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(glyph % colours);
        }
    }
    return pixels;
}

std::vector<PngColour> palette_of(int colours) {
    std::vector<PngColour> palette;
    for (int c = 0; c < colours; ++c) {
        palette.push_back({static_cast<std::uint8_t>(c * 37), static_cast<std::uint8_t>(255 - c * 5), static_cast<std::uint8_t>(c * 11)});
    }
    return palette;
}

TEST(PngWriterTest, PicturesReadBackAsTheirPixelsOnEveryPath) {
    struct Case {
        int width;
        int height;
        int colours;  // up to 16: 4 bits a pixel, else 8
        const char* what;
    };
    const Case cases[] = {
        {640, 400, 16, "an 80x25 page, kept whole"},
        {9, 3, 2, "an odd width, kept whole"},
        {720, 48, 200, "8 bits a pixel, kept whole"},
        {4000, 2200, 16, "over 4 MiB of rows, in bands"},
        {2500, 1700, 100, "8 bits a pixel over 4 MiB, in bands"},
    };
    const std::string pngcheck = pty_support::find_program("pngcheck");
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixels = pattern(c.width, c.height, c.colours);
        const std::vector<PngColour> palette = palette_of(c.colours);
        IndexedPng png(c.width, c.height, palette);
        constexpr int BAND = 16;
        for (int y = 0; y < c.height; y += BAND) {
            ASSERT_TRUE(png.write_rows(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width),
                                       std::min(BAND, c.height - y)))
                << c.what;
        }
        std::string error;
        const std::optional<std::string> bytes = png.finish(error);
        ASSERT_TRUE(bytes) << c.what << ": " << error;
        const std::optional<test_support::DecodedPng> decoded = test_support::decode_png(*bytes);
        ASSERT_TRUE(decoded) << c.what;
        ASSERT_EQ(decoded->width, c.width);
        ASSERT_EQ(decoded->height, c.height);
        std::size_t wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const PngColour& want = palette[pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)]];
                wrong += decoded->at(x, y) != want ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0u) << c.what;
        if (!pngcheck.empty()) {
            test_support::TempDir directory;
            const std::filesystem::path file = directory.write("picture.png", *bytes);
            const test_support::RunResult run = test_support::run_command({pngcheck, "-q", file.string()});
            EXPECT_EQ(run.status, 0) << c.what << ": " << run.out << run.err;
        }
    }
}

// Rows beyond the picture's height, or too few, are refused on both paths.
TEST(PngWriterTest, WrongRowCountsAreRefused) {
    for (const int height : {4, 3000}) {
        const std::vector<PngColour> palette = palette_of(16);
        const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(4000) * static_cast<std::size_t>(height + 1), 3);
        {
            IndexedPng png(4000, height, palette);
            EXPECT_FALSE(png.write_rows(pixels.data(), height + 1)) << height;
        }
        IndexedPng png(4000, height, palette);
        ASSERT_TRUE(png.write_rows(pixels.data(), height - 1)) << height;
        std::string error;
        EXPECT_FALSE(png.finish(error)) << height;
        EXPECT_EQ(error, "the picture is missing rows");
    }
}

}  // namespace
