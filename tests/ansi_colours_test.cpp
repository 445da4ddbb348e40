// Colours past the sixteen in ANSI text: 38;5;N, 48;5;N, 38;2;R;G;B, 48;2;R;G;B and their forms
// with ':' are one colour each in every text file but a LIT file, which keeps the viewer's own
// reading (38;5;196 is 38, 5 and 196: a blink).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>
#include <utility>
#include <string>

#include "art_fixtures.h"
#include "core/art.h"
#include "core/text_colours.h"
#include "frontends/terminal/text_rows.h"
#include "png_support.h"
#include "test_support.h"

namespace {

std::string printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        text += c == '\x1b' ? std::string("ESC") : std::string(1, c);
    }
    return text;
}

Art load(const std::string& bytes, const std::string& name) {
    return load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name);
}

constexpr Rgb24 GREY = 0xAAAAAA;
constexpr Rgb24 BLACK = 0x000000;

struct ColourCase {
    const char* name;
    std::string bytes;  // the colour codes, then "X" drawn in them
    Rgb24 foreground;
    Rgb24 background;
};

const ColourCase CASES[] = {
    {"indexed foreground", "\x1b[38;5;196mX", 0xFF0000, BLACK},
    {"indexed background", "\x1b[48;5;21mX", GREY, 0x0000FF},
    {"indexed grey ramp", "\x1b[38;5;244mX", 0x808080, BLACK},
    {"indexed of the sixteen is the PC's", "\x1b[38;5;9mX", 0xFF5555, BLACK},
    {"direct foreground", "\x1b[38;2;10;20;30mX", 0x0A141E, BLACK},
    {"direct background", "\x1b[48;2;200;100;50mX", GREY, 0xC86432},
    {"colon indexed", "\x1b[38:5:196mX", 0xFF0000, BLACK},
    {"colon direct", "\x1b[38:2:10:20:30mX", 0x0A141E, BLACK},
    {"colon direct with colour space", "\x1b[48:2::10:20:30mX", GREY, 0x0A141E},
    {"both in one sequence after a reset", "\x1b[0;38;2;1;2;3;48;2;4;5;6mX", 0x010203, 0x040506},
    {"bold does not change a direct colour", "\x1b[1;38;2;1;2;3mX", 0x010203, BLACK},
    {"reset ends them", "\x1b[38;5;196;48;5;21m\x1b[0mX", GREY, BLACK},
    {"a colour of the sixteen ends the foreground only", "\x1b[38;5;196;48;5;21;32mX", 0x00AA00, 0x0000FF},
    {"negative image swaps them", "\x1b[38;5;196;48;5;21;7mX", 0x0000FF, 0xFF0000},
    {"sixteen colours after one past them", "\x1b[38;5;196mA\x1b[1;33mX", 0xFFFF55, BLACK},
};

class AnsiColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(AnsiColourTest, OneColourEachNeverABlink) {
    const ColourCase& c = GetParam();
    // A colour past the sixteen drawn first, so that every case has cells of their own colours.
    const Art art = load("\x1b[38;5;202m*\x1b[0m" + c.bytes, "ART.ANS");
    ASSERT_EQ(art.cell_colours.size(), static_cast<std::size_t>(art.height) * SCREEN_COLUMNS * 2);
    int column = 1;
    while (column < SCREEN_COLUMNS && art.page.cell(1, column)[0] != 'X') {
        ++column;
    }
    ASSERT_EQ(art.page.cell(1, column)[0], 'X');
    const auto at = static_cast<std::size_t>(column - 1) * 2;
    EXPECT_EQ(art.cell_colours[at], c.foreground);
    EXPECT_EQ(art.cell_colours[at + 1], c.background);
    EXPECT_EQ(art.cell_colours[0], 0xFF5F00u);  // the '*' in 38;5;202
}

INSTANTIATE_TEST_SUITE_P(Codes, AnsiColourTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

TEST(AnsiColourCodesTest, LitFileReadsThemAsTheViewerAlwaysDid) {
    // 38 nothing, 5 a blink (bit 7), 196 nothing; 48;2;1 a bold; ':' dropped, so 38:5:196 is one number (172).
    for (const auto& [bytes, attribute] : {std::pair{std::string("\x1b[38;5;196mX"), 0x87},
                                           std::pair{std::string("\x1b[48;2;1;2;3mX"), 0x0F},
                                           std::pair{std::string("\x1b[38:5:196mX"), 0x07},
                                           std::pair{std::string("\x1b[1;2;3;4;5;6;7;8;9;31;32mX"), 0xF4}}) {
        const Art lit = load(bytes, "ART.LIT");
        EXPECT_TRUE(lit.cell_colours.empty());
        EXPECT_EQ(lit.page.cell(1, 1)[1], attribute) << printable(bytes);
        EXPECT_FALSE(lit.ice_colours);
    }
    // Any other name reads them as colours: no blink.
    const Art ans = load("\x1b[38;5;196mX", "ART.ANS");
    ASSERT_FALSE(ans.cell_colours.empty());
    EXPECT_EQ(ans.page.cell(1, 1)[1] & 0x80, 0);
}

TEST(AnsiColourCodesTest, PageShowsTheNearestOfSixteenOfTheFilesOwnColours) {
    // Twenty greys past the sixteen: the page holds 16 of them, the palette sets them, and a note
    // says that colours were merged.
    std::string bytes;
    for (int k = 0; k < 20; ++k) {
        bytes += "\x1b[38;5;" + std::to_string(232 + k) + "m#";
    }
    const Art art = load(bytes, "GREYS.ANS");
    EXPECT_TRUE(art.ice_colours);
    ASSERT_EQ(art.notes.size(), 1U);
    EXPECT_EQ(art.notes[0].kind, ArtNoteKind::colours_merged);
    EXPECT_EQ(art.notes[0].value, 21U);  // twenty greys and the black background
    for (int k = 0; k < 20; ++k) {
        const std::uint8_t ink = art.page.cell(1, k + 1)[1] & 0x0F;
        const auto found = std::find_if(art.palette.begin(), art.palette.end(),
                                        [&](const PaletteEntry& e) { return e.index == ATTRIBUTE_DAC_INDEX[ink]; });
        ASSERT_NE(found, art.palette.end()) << k;
        const int level = 8 + 10 * k;
        EXPECT_NEAR(found->colour.red * 4, level, 22) << k;  // the nearest of those kept
    }
    // A few colours are kept exactly, each its own attribute colour, and no note.
    const Art few = load("\x1b[38;5;196mA\x1b[38;2;1;2;3mB\x1b[0mC", "FEW.ANS");
    EXPECT_TRUE(few.notes.empty());
    EXPECT_NE(few.page.cell(1, 1)[1] & 0x0F, few.page.cell(1, 2)[1] & 0x0F);
    EXPECT_EQ(few.page.cell(1, 3)[1], 0x07);  // grey on black keeps its number
}

TEST(AnsiColourCodesTest, TextRowsWriteEachCellsOwnColour) {
    const Art art = load("\x1b[38;5;196;48;2;1;2;3mA\x1b[0mB", "ART.ANS");
    const std::string truecolor = encode_text_rows_in_colours(art.page.row(1), 1, art.cell_colours.data(), ColourMode::truecolor);
    EXPECT_TRUE(truecolor.starts_with("\x1b[38;2;255;0;0;48;2;1;2;3mA\x1b[38;2;170;170;170;48;2;0;0;0mB"))
        << printable(truecolor);
    const std::string indexed = encode_text_rows_in_colours(art.page.row(1), 1, art.cell_colours.data(), ColourMode::palette256);
    EXPECT_TRUE(indexed.starts_with("\x1b[38;5;196;48;5;16mA")) << printable(indexed);
}

}  // namespace

namespace {

// One file a colour past the sixteen through every output: where an output can show the file's
// own colours (a picture of the page or of the playback's screen, UTF-8 text of either), the
// cell is drawn in exactly them; where the display has 16 colours, it is shown in 16: the viewer
// in the nearest of 16 of the file's own (loaded into the DAC), a playback (--play, and the raw
// cells of --at) in the nearest of the 16 power-on colours. Each fixture is one "X" in column 1
// of row 1.
struct OutputCase {
    const char* name;
    std::string codes;
    Rgb24 foreground;
    Rgb24 background;
    std::uint8_t playback_attribute;  // the nearest of the power-on colours: ink, paper of 8
};

const OutputCase OUTPUT_CASES[] = {
    {"indexed foreground", "\x1b[38;5;196m", 0xFF0000, BLACK, 0x04},
    {"indexed background", "\x1b[48;5;21m", GREY, 0x0000FF, 0x17},
    {"direct foreground", "\x1b[38;2;10;20;30m", 0x0A141E, BLACK, 0x00},
    {"direct background", "\x1b[48;2;200;100;50m", GREY, 0xC86432, 0x67},
};

// The colours of the picture's pixels in the 8x16 cell at the top left.
std::set<Rgb24> first_cell_colours(const test_support::DecodedPng& png) {
    std::set<Rgb24> seen;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const auto rgb = png.at(x, y);
            seen.insert(static_cast<Rgb24>(rgb[0]) << 16 | static_cast<Rgb24>(rgb[1]) << 8 | rgb[2]);
        }
    }
    return seen;
}

std::string truecolor_sgr(Rgb24 foreground, Rgb24 background) {
    const auto part = [](Rgb24 colour) {
        return std::to_string(colour >> 16 & 0xFF) + ";" + std::to_string(colour >> 8 & 0xFF) + ";" + std::to_string(colour & 0xFF);
    };
    return "\x1b[38;2;" + part(foreground) + ";48;2;" + part(background) + "mX";
}

class ColoursThroughEveryOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ColoursThroughEveryOutputTest, OwnColoursWhereTheOutputShowsThemElseSixteen) {
    const OutputCase& c = GetParam();
    test_support::TempDir pack;
    const std::string file = pack.write("ART.ANS", c.codes + "X").string();
    const std::set<Rgb24> own = {c.foreground, c.background};
    for (const std::vector<std::string>& at : {std::vector<std::string>{}, std::vector<std::string>{"--at", "5000"}}) {
        const std::string where = at.empty() ? "the page" : "the playback at 5 s";
        std::vector<std::string> png = {"--render", file, "--to", "png", "-o", (pack / "out.png").string()};
        png.insert(png.end(), at.begin(), at.end());
        const test_support::RunResult picture = test_support::run_packview(png);
        ASSERT_EQ(picture.status, 0) << picture.err;
        const auto decoded = test_support::decode_png(test_support::read_host_file(pack / "out.png"));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(first_cell_colours(*decoded), own) << where;

        std::vector<std::string> text = {"--render", file, "--to", "utf8", "--color=truecolor"};
        text.insert(text.end(), at.begin(), at.end());
        const test_support::RunResult utf8 = test_support::run_packview(text);
        ASSERT_EQ(utf8.status, 0) << utf8.err;
        EXPECT_TRUE(utf8.out.starts_with(truecolor_sgr(c.foreground, c.background))) << where << ": " << printable(utf8.out);
    }
    const test_support::RunResult raw = test_support::run_packview({"--render", file, "--at", "5000", "--to", "bin"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    ASSERT_GE(raw.out.size(), 2U);
    EXPECT_EQ(static_cast<std::uint8_t>(raw.out[1]), c.playback_attribute) << "raw cells of the playback";

    test_support::TempDir snapshots;
    const test_support::RunResult play = test_support::run_packview(
        {"--headless", "--play", "--keys", "wait:500 snap esc", "--snapshots", snapshots.path().string(), file});
    ASSERT_EQ(play.status, 0) << play.err;
    const test_support::Snapshot played = test_support::read_snapshot(snapshots / "0001.json");
    EXPECT_EQ(played.cell(1, 1), static_cast<unsigned>(c.playback_attribute) << 8 | 'X') << "--play";
    EXPECT_EQ(played.dac, test_support::power_on_dac_hex()) << "--play";

    test_support::TempDir viewed;
    const test_support::RunResult view = test_support::run_packview(
        {"--headless", "--keys", "enter snap esc esc", "--snapshots", viewed.path().string(), pack.path().string()});
    ASSERT_EQ(view.status, 0) << view.err;
    const test_support::Snapshot viewing = test_support::read_snapshot(viewed / "0001.json");
    const unsigned attribute = viewing.cell(1, 1) >> 8;
    const auto dac_entry = [&](unsigned colour) {
        return viewing.dac.substr(static_cast<std::size_t>(ATTRIBUTE_DAC_INDEX[colour & 0x0F]) * 6, 6);
    };
    const auto six_bits = [](Rgb24 colour) {
        char hex[7];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", colour >> 18 & 63, colour >> 10 & 63, colour >> 2 & 63);
        return std::string(hex);
    };
    EXPECT_EQ(dac_entry(attribute & 0x0F), six_bits(c.foreground)) << "the viewer's foreground";
    EXPECT_EQ(dac_entry(attribute >> 4), six_bits(c.background)) << "the viewer's background (bright backgrounds on)";
}

INSTANTIATE_TEST_SUITE_P(Outputs, ColoursThroughEveryOutputTest, ::testing::ValuesIn(OUTPUT_CASES), test_support::CaseName{});

}  // namespace

namespace {

// A TundraDraw file's 24-bit cells, which it stores, come onto the playback's screen with their
// colours: a picture of the screen draws them exactly.
TEST(ColoursThroughEveryOutputTest, StoredCellsPlayInTheirOwnColours) {
    test_support::TempDir pack;
    const std::string file =
        pack.write("TRUE.TND", art_fixtures::tundra(art_fixtures::tundra_cell('X', 0x123456, 0x654321))).string();
    const test_support::RunResult run =
        test_support::run_packview({"--render", file, "--at", "5000", "--to", "png", "-o", (pack / "out.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto decoded = test_support::decode_png(test_support::read_host_file(pack / "out.png"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(first_cell_colours(*decoded), (std::set<Rgb24>{0x123456, 0x654321}));
}

}  // namespace
