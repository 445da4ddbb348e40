// The zlib stream of a picture's rows: whatever the rows, zlib reads it back as them, in one
// block or several, with few matches or many.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/pixels/picture_deflate.h"

namespace {

// `height` rows of `stride` bytes, each a filter byte (none) and bytes from `byte(x, y)`.
template <typename Byte>
std::vector<std::uint8_t> rows_of(std::size_t stride, std::size_t height, Byte byte) {
    std::vector<std::uint8_t> rows;
    for (std::size_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::size_t x = 1; x < stride; ++x) {
            rows.push_back(static_cast<std::uint8_t>(byte(x, y)));
        }
    }
    return rows;
}

std::uint32_t noise(std::size_t x, std::size_t y) {
    std::uint32_t v = static_cast<std::uint32_t>(x * 2654435761U) ^ static_cast<std::uint32_t>(y * 40503U + 1);
    v ^= v >> 13;
    return v * 0x5bd1e995U >> 24;
}

TEST(PictureDeflateTest, ZlibReadsBackTheRows) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> rows;
        std::size_t stride;
    };
    const Case cases[] = {
        {"one row of one byte", rows_of(2, 1, [](std::size_t, std::size_t) { return 7; }), 2},
        {"one colour: a single distance", rows_of(321, 400, [](std::size_t, std::size_t) { return 0; }), 321},
        {"noise: literals in several blocks", rows_of(321, 600, noise), 321},
        {"cells repeated along rows, rows two and sixteen up",
         rows_of(321, 480, [](std::size_t x, std::size_t y) { return y % 16 < 8 ? (x / 4 % 3) * 17 : (y % 2) * 0x1F + x % 4; }), 321},
        {"a glyph of noise per text row, a text row repeated",
         rows_of(177, 320, [](std::size_t x, std::size_t y) { return noise(x % 12, y % 16 + (y / 32) * 16); }), 177},
        {"a narrow odd stride", rows_of(6, 999, [](std::size_t x, std::size_t y) { return (x * y) % 5 == 0 ? noise(x, y) : 3; }), 6},
    };
    for (const Case& c : cases) {
        const std::uint32_t adler = static_cast<std::uint32_t>(adler32(1, c.rows.data(), static_cast<uInt>(c.rows.size())));
        const std::string stream = deflate_picture_rows(c.rows, c.stride, adler);
        std::vector<std::uint8_t> back(c.rows.size() + 1);
        uLongf size = back.size();
        ASSERT_EQ(uncompress(back.data(), &size, reinterpret_cast<const Bytef*>(stream.data()), stream.size()), Z_OK) << c.what;
        back.resize(size);
        EXPECT_EQ(back, c.rows) << c.what;
    }
}

// Repeats cost little: a picture of one repeated text row takes a small part of its rows.
TEST(PictureDeflateTest, RepeatedTextRowsAreMatches) {
    const std::vector<std::uint8_t> rows = rows_of(321, 25 * 16, [](std::size_t x, std::size_t y) { return noise(x, y % 16); });
    const std::string stream = deflate_picture_rows(rows, 321, 1);
    EXPECT_LT(stream.size(), rows.size() / 16);
}

}  // namespace
