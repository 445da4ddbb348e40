// Viewing the formats beyond ANSI text in a headless run: the page shows the art, a file's own
// palette is what the viewer's fade-in ends on, and the menu comes back with the found palette.
#include <gtest/gtest.h>

#include <string>

#include "art_fixtures.h"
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
