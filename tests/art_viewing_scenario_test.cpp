// Viewing the formats beyond ANSI text in a headless run: the page shows the art, a file's own
// palette is what the viewer's fade-in ends on, and the menu comes back with the found palette.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "art_fixtures.h"
#include "png_support.h"
#include "test_support.h"

namespace {

using namespace art_fixtures;
using test_support::TempDir;

// DAC entry `index` of a snapshot as six hex digits.
std::string dac_entry(const test_support::Snapshot& s, int index) { return s.dac.substr(static_cast<std::size_t>(index) * 6, 6); }

std::string hex_colour(int red, int green, int blue) {
    char text[7];
    std::snprintf(text, sizeof text, "%02x%02x%02x", red, green, blue);
    return text;
}

TEST(ArtViewingScenarioTest, OwnPaletteForTheViewingAndTheFoundOneForTheMenu) {
    TempDir pack;
    pack.write("PAL.XB", xbin_header(2, 1, 16, 0x03) + ramp_palette16() + numbered_font(16) + cells("ok", 0x1E));
    TempDir snapshots;
    const auto run = test_support::run_packview(
        {"--headless", "--keys", "enter snap esc snap", "--snapshots", snapshots.path().string(), pack.path().string()});
    ASSERT_EQ(run.status, 124) << run.err;
    const test_support::Snapshot viewing = test_support::read_snapshot(snapshots / "0001.json");
    EXPECT_EQ(viewing.characters(1, 1, 3), "ok ");
    EXPECT_EQ(viewing.cell(1, 1), 0x1E00u | 'o');
    const int dac_index[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(dac_entry(viewing, dac_index[c]), hex_colour(c, 2 * c, 63 - c)) << "colour " << c;
    }
    EXPECT_EQ(dac_entry(viewing, 0x40), "000000");

    const test_support::Snapshot menu = test_support::read_snapshot(snapshots / "0002.json");
    EXPECT_EQ(menu.dac, test_support::power_on_dac_hex());
    EXPECT_EQ(menu.characters(5, 15, 12), "PAL.XB      ");
}

// A file whose SAUCE font is not available is viewed in the font shown instead, and the run says
// so once it is over, once however often it is viewed; a LIT file is shown as the system showed
// it, in the ROM font, and says nothing; so does a font this build has.
TEST(ArtViewingScenarioTest, FontNotAvailableIsSaidOnceTheViewingIsOver) {
    struct Case {
        const char* file;
        const char* font;
        std::vector<std::string> options;
        const char* keys;
        std::string err;
    };
    const std::string amiga_note = ": font \"Amiga Topaz 2+\" not available; drawn in Px IBM VGA8 (fonts-pc) in ISO-8859-1\n";
    const Case cases[] = {
        {"AMIGA.ANS", "Amiga Topaz 2+", {}, "enter esc enter esc esc", "packview: AMIGA.ANS" + amiga_note},
        {"AMIGA.ANS", "Amiga Topaz 2+", {"--play"}, "wait:500 esc", "packview: AMIGA.ANS" + amiga_note},
        {"AMIGA.ANS", "Amiga Topaz 2+", {"--font", "vga"}, "enter esc esc", ""},
        {"ATARI.ANS", "Atari ATASCII", {}, "enter esc esc",
         "packview: ATARI.ANS: font \"Atari ATASCII\" not available; drawn in IBM VGA\n"},
        {"AMIGA.LIT", "Amiga Topaz 2+", {}, "enter esc esc", ""},
        {"FIFTY.ANS", "IBM VGA50", {}, "enter esc esc", ""},
    };
    for (const Case& c : cases) {
        TempDir pack;
        SauceFields fields;
        fields.font = c.font;
        pack.write(c.file, with_sauce("caf\xE9", fields));
        std::vector<std::string> arguments = {"--headless", "--keys", c.keys};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(pack.path().string());
        const auto run = test_support::run_packview(arguments);
        EXPECT_EQ(run.status, 0) << c.file << " " << c.font << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << c.file << " " << c.font;
    }
}

// One file's look (its palette, its 8-line font, bit 7 as its non-blink flag says) is the same in
// the viewer, in its playback and in its picture: the viewer's and the playback's screens show
// its first cell with the same pixels, whose top 8 lines are the picture's cell, pixel for pixel
// (the picture's cells are the font's 8 lines; the display's are 16, the font's 8 at their top).
TEST(ArtViewingScenarioTest, AFilesLookIsOneInTheViewerThePlaybackAndThePicture) {
    TempDir pack;
    pack.write("LOOK.XB", xbin_header(2, 1, 8, 0x0B) + ramp_palette16() + numbered_font(8) + cells("ok", 0xCF));
    const auto cell_pixels = [](const test_support::DecodedPng& png, int lines) {
        std::vector<std::array<std::uint8_t, 3>> pixels;
        for (int y = 0; y < lines; ++y) {
            for (int x = 0; x < 16; ++x) {
                pixels.push_back(png.at(x, y));
            }
        }
        return pixels;
    };
    TempDir viewed;
    const auto view = test_support::run_packview(
        {"--headless", "--keys", "enter snap esc esc", "--snapshots", viewed.path().string(), pack.path().string()});
    ASSERT_EQ(view.status, 0) << view.err;
    TempDir played;
    const auto play = test_support::run_packview(
        {"--headless", "--play", "--keys", "wait:2000 snap esc", "--snapshots", played.path().string(), (pack / "LOOK.XB").string()});
    ASSERT_EQ(play.status, 0) << play.err;
    const auto picture_run =
        test_support::run_packview({"--render", (pack / "LOOK.XB").string(), "--to", "png", "-o", (pack / "look.png").string()});
    ASSERT_EQ(picture_run.status, 0) << picture_run.err;

    const auto viewer = test_support::decode_png(test_support::read_host_file(viewed / "0001.png"));
    const auto playback = test_support::decode_png(test_support::read_host_file(played / "0001.png"));
    const auto picture = test_support::decode_png(test_support::read_host_file(pack / "look.png"));
    ASSERT_TRUE(viewer && playback && picture);
    EXPECT_EQ(test_support::read_snapshot(viewed / "0001.json").dac, test_support::read_snapshot(played / "0001.json").dac);
    EXPECT_EQ(cell_pixels(*viewer, 16), cell_pixels(*playback, 16)) << "the viewer's and the playback's first two cells";
    EXPECT_EQ(picture->height, 8);
    EXPECT_EQ(cell_pixels(*picture, 8), cell_pixels(*viewer, 8)) << "the picture's and the viewer's";
    EXPECT_EQ(viewer->at(0, 0), (std::array<std::uint8_t, 3>{48, 97, 207})) << "bright background 12 of the ramp palette";
}

// A TundraDraw file of 16 colours is shown in exactly those (to the DAC's 6 bits), with nothing
// said; one of 20 in 16 of them, and the run says so on standard error once it is over, once
// however often the file is viewed.
TEST(ArtViewingScenarioTest, TundraColoursAreShownInSixteenOfTheFilesOwn) {
    const auto colour = [](int j) { return static_cast<std::uint32_t>(0x0C1824 + j * 0x0C0804); };
    for (const int count : {16, 20}) {
        TempDir pack;
        std::string commands;
        for (int j = 0; j < count; ++j) {
            commands += tundra_cell(static_cast<char>('a' + j), colour(j), colour(j));
        }
        // A full row: the file's colours are the only ones on the page.
        for (int j = count; j < 80; ++j) {
            commands += tundra_cell('.', colour(0), colour(0));
        }
        pack.write("TRUE.TND", tundra(commands));
        TempDir snapshots;
        const auto run = test_support::run_packview({"--headless", "--keys", "enter snap esc enter esc esc", "--snapshots",
                                                     snapshots.path().string(), pack.path().string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, count > 16 ? "packview: TRUE.TND: art has 20 colours; shown in 16 of them, each of the others as the "
                                        "nearest\n"
                                      : std::string())
            << count;
        const test_support::Snapshot viewing = test_support::read_snapshot(snapshots / "0001.json");
        EXPECT_EQ(viewing.characters(1, 1, 3), "abc");
        const int dac_index[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
        int exact = 0;
        for (int j = 0; j < count; ++j) {
            const std::uint16_t cell = viewing.cell(1 + j, 1);
            const int ink = cell >> 8 & 0x0F;
            const int paper = cell >> 12;
            EXPECT_EQ(ink, paper) << j;
            const std::uint32_t rgb = colour(j);
            const std::string file_colour = hex_colour(static_cast<int>(rgb >> 18 & 63), static_cast<int>(rgb >> 10 & 63),
                                                       static_cast<int>(rgb >> 2 & 63));
            exact += dac_entry(viewing, dac_index[ink]) == file_colour ? 1 : 0;
        }
        EXPECT_EQ(exact, 16) << count << ": as many cells as the DAC has colours show their own";
    }
}

TEST(ArtViewingScenarioTest, WideBinaryTextShowsItsLeftEightyColumns) {
    TempDir pack;
    std::string row1;
    for (int i = 0; i < 160; ++i) {
        row1 += static_cast<char>(i < 80 ? 'L' : 'R');
    }
    SauceFields f = binary_text_sauce(160);
    f.title = "Wide one";
    pack.write("WIDE.BIN", with_sauce(cells(row1, 0x1F) + cells("second", 0x2E), f));
    TempDir snapshots;
    const auto run = test_support::run_packview(
        {"--headless", "--keys", "snap enter snap", "--snapshots", snapshots.path().string(), pack.path().string()});
    ASSERT_EQ(run.status, 124) << run.err;
    const test_support::Snapshot menu = test_support::read_snapshot(snapshots / "0001.json");
    EXPECT_EQ(menu.characters(22, 15, 8), "Wide one");
    const test_support::Snapshot viewing = test_support::read_snapshot(snapshots / "0002.json");
    EXPECT_EQ(viewing.characters(1, 1, 80), std::string(80, 'L'));
    EXPECT_EQ(viewing.characters(1, 2, 6), "second");
    EXPECT_EQ(viewing.dac, test_support::power_on_dac_hex());  // no palette of its own
}

}  // namespace

namespace {

// Colours past the sixteen in the viewer: an ANSI file's page in the nearest of sixteen of its own
// colours, loaded into the DAC; the same bytes in a LIT file as the viewer always read them.
TEST(ArtViewingScenarioTest, ColoursPastSixteenInTheDacButNotForALitFile) {
    const std::string bytes = "\x1b[38;5;196mA\x1b[48;2;0;95;135mB\x1b[0mC";
    TempDir pack;
    pack.write("NEW.ANS", bytes);
    pack.write("OLD.LIT", bytes);
    TempDir snapshots;
    const auto run = test_support::run_packview({"--headless", "--match", "*", "--keys", "enter snap esc down enter snap esc esc",
                                                 "--snapshots", snapshots.path().string(), pack.path().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const int dac_index[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    const test_support::Snapshot ans = test_support::read_snapshot(snapshots / "0001.json");
    EXPECT_EQ(ans.characters(1, 1, 3), "ABC");
    const unsigned a = ans.cell(1, 1) >> 8;
    const unsigned b = ans.cell(2, 1) >> 8;
    EXPECT_EQ(dac_entry(ans, dac_index[a & 0x0F]), hex_colour(63, 0, 0));
    EXPECT_EQ(dac_entry(ans, dac_index[b >> 4]), hex_colour(0, 23, 33));
    EXPECT_EQ(ans.cell(3, 1) >> 8, 0x07u);
    const test_support::Snapshot lit = test_support::read_snapshot(snapshots / "0002.json");
    EXPECT_EQ(lit.characters(1, 1, 3), "ABC");
    EXPECT_EQ(lit.cell(1, 1) >> 8, 0x87u);  // 38 nothing, 5 a blink (a bright background here), 196 nothing
    EXPECT_EQ(lit.cell(2, 1) >> 8, 0x07u);  // 48 and 2 nothing, 0 a reset, 95 and 135 nothing
    EXPECT_EQ(lit.dac, test_support::power_on_dac_hex());
}

}  // namespace
