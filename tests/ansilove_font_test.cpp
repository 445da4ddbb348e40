// Where ansilove is installed, a file naming a SAUCE font is pictured as `ansilove -f FONT -c
// WIDTH` pictures it, cell for cell, in the cells where the packaged font is ansilove's: a chart
// of the bytes 20h-FFh in colour, at its record's width, compared pixel for pixel a cell at a time.
// The figures are those of the README's font table (ansilove 4.1.6); where a packaged font is
// another design, the cells that differ are the glyphs, and the table says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "art_fixtures.h"
#include "png_support.h"
#include "test_support.h"

namespace {

constexpr int FIRST_BYTE = 0x20;
constexpr int BYTES_A_ROW = 16;
constexpr int WIDTH = 40;  // the record's width: wider than the chart's 32 columns

// The bytes 20h-FFh, each after a space, BYTES_A_ROW a row, in yellow on blue.
std::string chart() {
    std::string text = "\x1b[1;33;44m";
    for (int row = FIRST_BYTE; row < 256; row += BYTES_A_ROW) {
        for (int byte = row; byte < row + BYTES_A_ROW; ++byte) {
            text += ' ';
            text += static_cast<char>(byte);
        }
        text += "\r\n";
    }
    return text;
}

struct FontCase {
    const char* name;
    const char* sauce_font;
    const char* ansilove_font;
    int lines;   // of a cell in both pictures
    int agree;   // of the chart's 224 glyph cells
};

// Every font family packaged against ansilove's font of the same name (ansilove has no 8x14).
const FontCase CASES[] = {
    {"VGA", "IBM VGA", "80x25", 16, 191},
    {"VGA50", "IBM VGA50", "80x50", 8, 101},
    {"VGA 850", "IBM VGA 850", "cp850", 16, 196},
    {"VGA 852", "IBM VGA 852", "cp852", 16, 194},
    {"VGA 866", "IBM VGA 866", "cp866", 16, 165},
    {"VGA 737", "IBM VGA 737", "cp737", 16, 164},
    {"Topaz 1", "Amiga Topaz 1", "topaz", 16, 1},
    {"Topaz 1 plus", "Amiga Topaz 1+", "topaz+", 16, 1},
    {"Topaz 2", "Amiga Topaz 2", "topaz500", 16, 2},
    {"Topaz 2 plus", "Amiga Topaz 2+", "topaz500+", 16, 2},
    {"MicroKnight", "Amiga MicroKnight", "microknight", 16, 2},
    {"MicroKnight plus", "Amiga MicroKnight+", "microknight+", 16, 2},
    {"P0T-NOoDLE", "Amiga P0T-NOoDLE", "pot-noodle", 16, 1},
    {"mOsOul", "Amiga mOsOul", "mosoul", 16, 2},
};

// Whether the cell at (column, row) from 0 is the same pixels in both pictures.
bool same_cell(const test_support::DecodedPng& a, const test_support::DecodedPng& b, int column, int row, int lines) {
    for (int y = row * lines; y < (row + 1) * lines; ++y) {
        for (int x = column * 8; x < (column + 1) * 8; ++x) {
            if (a.at(x, y) != b.at(x, y)) {
                return false;
            }
        }
    }
    return true;
}

class AnsiloveFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(AnsiloveFontTest, ChartAgreesCellForCellWhereTheFontIsAnsilovesOwn) {
    if (access("/usr/bin/ansilove", X_OK) != 0) {
        GTEST_SKIP() << "ansilove is not installed (apt-get install ansilove)";
    }
    const FontCase& c = GetParam();
    test_support::TempDir pack;
    art_fixtures::SauceFields fields;
    fields.font = c.sauce_font;
    fields.tinfo1 = WIDTH;
    pack.write("CHART.ANS", art_fixtures::with_sauce(chart(), fields));
    const auto ours = test_support::run_packview({"--render", "CHART.ANS", "--to", "png", "-o", "ours.png"}, pack.path());
    ASSERT_EQ(ours.status, 0) << ours.err;
    const auto theirs = test_support::run_command(
        {"ansilove", "-f", c.ansilove_font, "-c", std::to_string(WIDTH), "CHART.ANS", "-o", "theirs.png"}, pack.path());
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    const auto a = test_support::decode_png(test_support::read_host_file(pack / "ours.png"));
    const auto b = test_support::decode_png(test_support::read_host_file(pack / "theirs.png"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, WIDTH * 8);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    ASSERT_EQ(a->height % c.lines, 0);

    int agree = 0;
    std::string differ;
    for (int row = 0; row < a->height / c.lines; ++row) {
        for (int column = 0; column < WIDTH; ++column) {
            const bool same = same_cell(*a, *b, column, row, c.lines);
            const int index = row * BYTES_A_ROW + column / 2;
            if (column % 2 == 1 && column < 2 * BYTES_A_ROW && FIRST_BYTE + index < 256) {
                agree += same ? 1 : 0;
                if (!same) {
                    differ += " " + std::to_string(FIRST_BYTE + index);
                }
            } else {
                EXPECT_TRUE(same) << "cell " << column + 1 << "," << row + 1 << ", a space or past the chart's end";
            }
        }
    }
    EXPECT_EQ(agree, c.agree) << "bytes whose cells differ:" << differ;
}

INSTANTIATE_TEST_SUITE_P(Fonts, AnsiloveFontTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

}  // namespace
