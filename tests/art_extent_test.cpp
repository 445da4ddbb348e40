// How far a loaded art reaches: a render ends at the last row a character was written to (not
// the row a final line break or colour code reaches, which the viewer still scrolls to), and the
// note that rows go on below the page is given by every kind alike, and only when they do.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "art_fixtures.h"
#include "core/art.h"
#include "test_support.h"

namespace {

using namespace art_fixtures;
using test_support::repeat;

struct ExtentCase {
    const char* name;
    std::string file_name;
    std::string bytes;
    int drawn_height;
    int height;                           // the rows the viewer scrolls over
    std::optional<std::uint64_t> taller;  // the note's rows, when rows go on below the page
    // A grid whose content ends before its header's rows: the whole rows it holds, and those.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> ends_after = std::nullopt;
};

std::string rows_of_cells(int rows) { return cells(repeat("r", static_cast<std::size_t>(rows) * 80), 0x1E); }

// XBin runs of the one-character-one-attribute kind, 64 cells each.
std::string xbin_runs(int cells_count) {
    std::string out;
    for (int n = 0; n < cells_count; n += 64) {
        out += "\xff" "c\x2f";
    }
    return out;
}

// iCE Draw runs of 250 cells each.
std::string ice_draw_runs(int cells_count) {
    std::string out;
    for (int n = 0; n < cells_count; n += 250) {
        out += std::string("\x01\x00", 2) + word(250) + "i\x4e";
    }
    return out;
}

const std::vector<ExtentCase>& extent_cases() {
    static const std::vector<ExtentCase> cases = {
        {"ansi ending in a line break", "A.ANS", "a\r\nb\r\n", 2, 3, std::nullopt},
        {"ansi ending in line breaks and a colour code", "A.ANS", "a\r\n\r\n\x1b[0m", 1, 3, std::nullopt},
        {"ansi cleared, then shorter", "A.ANS", repeat("x\r\n", 10) + "\x1b[2Jy", 1, 1, std::nullopt},
        {"ansi erase to the row's end is written", "A.ANS", "a\r\n\x1b[41m\x1b[K", 2, 2, std::nullopt},
        {"ansi moved down with nothing written", "A.ANS", "a\x1b[20B", 1, 21, std::nullopt},
        {"lit ending in a line break", "A.LIT", "a\r\n", 1, 2, std::nullopt},
        {"pcboard ending on a colour code after its last line break", "A.PCB", "@X1Fhi\r\n@X07", 1, 2, std::nullopt},
        {"avatar ending in a line break", "A.AVT", "\x16\x01\x1ehi\r\n", 1, 2, std::nullopt},
        {"1499 rows of text ending in a line break fit", "FIT.ANS", repeat("x\r\n", 1499), 1499, 1499, std::nullopt},
        {"1499 rows of text and line feeds after them fit", "FIT.ANS", repeat("x\r\n", 1499) + repeat("\n", 50), 1499, 1499,
         std::nullopt},
        {"1500 rows of text", "OVER.ANS", repeat("x\r\n", 1500), 1499, 1499, 1500},
        {"line feeds past the page, then text at the top", "TOP.ANS", repeat("\n", 1600) + "\x1b[Hy", 1, 1, std::nullopt},
        {"pcboard of 1600 rows", "OVER.PCB", repeat("p\r\n", 1600), 1499, 1499, 1600},
        {"avatar of 1600 rows", "OVER.AVT", repeat("v\r\n", 1600), 1499, 1499, 1600},
        {"bin of 1499 rows fits", "FIT.BIN", rows_of_cells(1499), 1499, 1499, std::nullopt},
        {"bin of 1600 rows", "OVER.BIN", rows_of_cells(1600), 1499, 1499, 1600},
        {"bin of 1600 rows and half a row", "OVER.BIN", rows_of_cells(1600) + cells("h", 0x07), 1499, 1499, 1601},
        {"xbin raw of 1600 rows", "OVER.XB", xbin_header(80, 1600, 16, 0) + rows_of_cells(1600), 1499, 1499, 1600},
        {"xbin compressed of 1600 rows", "OVER.XB", xbin_header(80, 1600, 16, 0x04) + xbin_runs(1600 * 80), 1499, 1499, 1600},
        {"xbin whose header says more rows than it has", "SHORT.XB", xbin_header(80, 2000, 16, 0) + rows_of_cells(1550), 1499, 1499,
         1550, std::pair<std::uint64_t, std::uint64_t>{1550, 2000}},
        // A run of 64 cells with the bytes of one left: one cell more, on a row of its own.
        {"xbin compressed, cut short in a run", "CUT.XB", xbin_header(80, 2000, 16, 0x04) + xbin_runs(1552 * 80) + "\x3f" "ab", 1499,
         1499, 1553, std::pair<std::uint64_t, std::uint64_t>{1552, 2000}},
        {"xbin cut short within the page", "CUT.XB", xbin_header(80, 25, 16, 0) + rows_of_cells(3) + cells("hi", 0x07), 4, 4,
         std::nullopt, std::pair<std::uint64_t, std::uint64_t>{3, 25}},
        {"xbin wider than the page, cut among the cells right of it", "CUT.XB",
         xbin_header(100, 2, 16, 0) + cells(repeat("w", 85), 0x1F), 1, 1, std::nullopt, std::pair<std::uint64_t, std::uint64_t>{0, 2}},
        {"xbin wider than the page, of 1600 rows", "WIDE.XB", xbin_header(100, 1600, 16, 0) + cells(repeat("w", 100 * 1600), 0x1F),
         1499, 1499, 1600},
        {"artworx of 1600 rows", "OVER.ADF", artworx(rows_of_cells(1600)), 1499, 1499, 1600},
        {"ice draw of 1600 rows", "OVER.IDF", ice_draw(80, ice_draw_runs(1600 * 80)), 1499, 1499, 1600},
        {"tundra drawn on row 2000", "OVER.TND", tundra(tundra_position(1999, 0) + "t"), 1499, 1499, 2000},
        {"tundra placed below with nothing written", "FIT.TND", tundra("t" + tundra_position(1999, 0)), 1, 1, std::nullopt},
    };
    return cases;
}

class ArtExtentTest : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(ArtExtentTest, RenderEndsAtTheLastRowWrittenAndRowsBelowThePageAreNoted) {
    const ExtentCase& c = GetParam();
    const Art art = load_art(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.file_name);
    EXPECT_EQ(art.drawn_height, c.drawn_height);
    EXPECT_EQ(art.height, c.height);
    std::vector<ArtNote> expected;
    if (c.ends_after) {
        expected.push_back({ArtNoteKind::ends_early, c.ends_after->first, c.ends_after->second});
    }
    if (art.width > 80) {
        expected.push_back({ArtNoteKind::wider_than_page, static_cast<std::uint64_t>(art.width), 80});
    }
    if (c.taller) {
        expected.push_back({ArtNoteKind::taller_than_page, *c.taller, PAGE_ROWS - 1});
    }
    EXPECT_EQ(art.notes, expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArtExtentTest, ::testing::ValuesIn(extent_cases()), test_support::CaseName{});

// A grid file that holds no cell at all, however much its header promises, is noted as such (with
// the rows its header gives, where it gives any); text and a grid of one cell are not.
TEST(ArtGridEndTest, GridWithoutACellIsNoted) {
    struct Case {
        const char* file;
        std::string bytes;
        std::optional<ArtNote> note;
    };
    const std::string artworx_head = artworx("");
    const Case cases[] = {
        {"BIG.XB", xbin_header(65535, 65535, 16, 0), ArtNote{ArtNoteKind::no_cells, 0, 65535}},
        {"BIG.XB", xbin_header(80, 65535, 16, 0x04), ArtNote{ArtNoteKind::no_cells, 0, 65535}},
        {"FLAT.XB", xbin_header(80, 0, 16, 0), ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"HEAD.XB", xbin_header(80, 25, 16, 0).substr(0, 8), ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"ONE.XB", xbin_header(1, 1, 16, 0) + cells("x", 0x07), std::nullopt},
        {"FONT.ADF", artworx_head.substr(0, artworx_head.size() - 100), ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"HEAD.ADF", artworx_head, ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"HALF.BIN", "x", ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"CUT.IDF", ice_draw(80, "").substr(0, 40), ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"EMPTY.IDF", ice_draw(80, ""), ArtNote{ArtNoteKind::no_cells, 0, 0}},
        {"EMPTY.ANS", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const Art art = load_art(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), c.file);
        const auto found = std::find_if(art.notes.begin(), art.notes.end(), [](const ArtNote& note) {
            return note.kind == ArtNoteKind::no_cells || note.kind == ArtNoteKind::ends_early;
        });
        if (!c.note) {
            EXPECT_EQ(found, art.notes.end()) << c.file;
            continue;
        }
        ASSERT_NE(found, art.notes.end()) << c.file;
        EXPECT_EQ(*found, *c.note) << c.file;
    }
}

// Every kind of render ends there: BIN has that many rows of 160 bytes, UTF-8 that many lines,
// PNG that many rows of 16 pixels.
TEST(ArtExtentRenderTest, EveryOutputEndsAtTheLastRowWrittenTo) {
    test_support::TempDir pack;
    struct Case {
        const char* file;
        std::string bytes;
        std::size_t rows;
    };
    const Case cases[] = {
        {"BREAK.ANS", "\x1b[1;31mone\r\ntwo\r\n", 2},
        {"CODE.PCB", "@X1Fone\r\n@X4Etwo\r\n@X07", 2},
        {"BLANK.ANS", "\r\n\r\n", 1},
    };
    for (const Case& c : cases) {
        pack.write(c.file, c.bytes);
        const auto bin = test_support::run_packview({"--render", c.file, "-o", "out.bin"}, pack.path());
        ASSERT_EQ(bin.status, 0) << bin.err;
        EXPECT_EQ(test_support::read_host_file(pack / "out.bin").size(), c.rows * 160) << c.file;
        const auto text = test_support::run_packview({"--render", c.file, "--to", "utf8"}, pack.path());
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.out.begin(), text.out.end(), '\n')), c.rows) << c.file;
        const auto png = test_support::run_packview({"--render", c.file, "--to", "png", "-o", "out.png"}, pack.path());
        ASSERT_EQ(png.status, 0) << png.err;
        const std::string picture = test_support::read_host_file(pack / "out.png");
        ASSERT_GT(picture.size(), 24u);
        const auto height = static_cast<std::uint32_t>(static_cast<std::uint8_t>(picture[20])) << 24 |
                            static_cast<std::uint32_t>(static_cast<std::uint8_t>(picture[21])) << 16 |
                            static_cast<std::uint32_t>(static_cast<std::uint8_t>(picture[22])) << 8 |
                            static_cast<std::uint8_t>(picture[23]);
        EXPECT_EQ(height, c.rows * 16) << c.file;
    }
}

}  // namespace
