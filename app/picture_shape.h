// The shape of a picture a render writes: whole-pixel scale, a CRT's 4:3, and the thumbnail a
// gallery shows. Rows of pixels come in as the picture is drawn, a band at a time, and go out to
// the PNG shaped, so memory does not grow with the picture.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/sauce_fonts.h"
#include "frontends/pixels/png_image.h"

inline constexpr int PICTURE_MAX_SCALE = 8;

struct PictureShape {
    int dots = 8;             // pixels a column, 8 or 9: the CRT's 4:3 stretches 640 or 720 x 400
    int scale = 1;            // every pixel drawn scale x scale (1-8)
    bool crt_aspect = false;  // rows stretched so that an 80-column screen is 4:3, as on a CRT
    // The scan lines of that screen, which the CRT shows 3/4 as tall as 80 columns are wide:
    // 400 in the VGA's text modes, 350 in the EGA's.
    int screen_lines = VGA_SCREEN_LINES;
    // Above 0: the picture shrunk by the whole factor that brings it to at most this many pixels
    // wide, each pixel the mean of the square of pixels it stands for (RGB).
    int thumbnail_width = 0;
};

// A PNG of a picture of width x height pixels drawn at `shape`: colour numbers into `palette`,
// one byte a pixel, or RGB pixels where the palette is empty.
class ShapedPng {
public:
    ShapedPng(int width, int height, std::span<const PngColour> palette, const PictureShape& shape);
    // The picture's next `rows` rows of pixels, one after another.
    bool write_rows(const std::uint8_t* pixels, int rows);
    std::optional<std::string> finish(std::string& error);

    int width() const { return out_width_; }
    int height() const { return out_height_; }

private:
    bool put_row(const std::uint8_t* row);  // a row of the scaled picture
    std::uint64_t rows_before(std::uint64_t row) const;

    int width_;
    int height_;
    std::vector<PngColour> palette_;
    PictureShape shape_;
    std::uint64_t stretch_ = 1;  // rows out for `stretch_below_` rows in (the CRT's 4:3)
    std::uint64_t stretch_below_ = 1;
    int scaled_width_;
    int scaled_height_;
    int shrink_ = 1;  // thumbnail: the whole factor
    int out_width_;
    int out_height_;
    int row_in_ = 0;  // source rows taken
    int scaled_rows_ = 0;  // scaled rows put out so far
    std::vector<std::uint8_t> scaled_;       // one row of the scaled picture
    std::vector<std::uint32_t> sums_;        // thumbnail: the sums of the rows of the square
    std::vector<std::uint8_t> thumbnail_row_;
    std::optional<IndexedPng> indexed_;
    std::optional<RgbPng> rgb_;
};
