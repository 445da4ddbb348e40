// --render over the formats beyond ANSI text: every cell of the art at its own width (a text file
// at its record's width), and a LIT file in the viewer's page of 80 columns with a word on
// standard error for art wider than it.
#include <gtest/gtest.h>

#include <string>

#include "art_fixtures.h"
#include "pty_support.h"
#include "test_support.h"

namespace {

using namespace art_fixtures;
using test_support::run_packview;
using test_support::TempDir;

using test_support::repeat;

struct RenderCase {
    const char* name;
    std::string file_name;
    std::string bytes;
    std::string first_row;  // the cells of row 1, as wide as the render
    std::size_t rows;
    std::string err;
};

constexpr std::uint8_t SAUCE_ANSI_TYPE = 1;
constexpr std::uint8_t SAUCE_PCBOARD_TYPE = 4;

// A record of a character file of the type whose TInfo1 gives `columns`.
SauceFields sauce_width(std::uint8_t file_type, std::uint16_t columns) {
    SauceFields f;
    f.file_type = file_type;
    f.tinfo1 = columns;
    return f;
}

std::string blank_cells(std::size_t count) { return cells(std::string(count, ' '), 0x07); }

TEST(ArtRenderTest, EveryFormatRendersAtItsOwnWidth) {
    const RenderCase cases[] = {
        {"BinaryText", "ART.BIN", cells("ab", 0x1F), cells("ab", 0x1F) + blank_cells(78), 1, ""},
        {"BinaryText of 160 columns", "WIDE.BIN", with_sauce(cells(repeat("L", 80) + repeat("R", 80) + "n", 0x4E), binary_text_sauce(160)),
         cells(repeat("L", 80) + repeat("R", 80), 0x4E), 2, ""},
        {"XBin of 100 columns", "WIDE.XB", xbin_header(100, 1, 16, 0) + cells(repeat("w", 100), 0x1F), cells(repeat("w", 100), 0x1F), 1, ""},
        {"XBin of 26 columns", "NARROW.XB", xbin_header(26, 2, 16, 0) + cells(repeat("n", 52), 0x1F), cells(repeat("n", 26), 0x1F), 2, ""},
        // Text wraps at its record's width, as its editor did.
        {"ANSI whose record gives 160 columns", "WIDE.ANS", with_sauce(repeat("a", 161), sauce_width(SAUCE_ANSI_TYPE, 160)),
         cells(repeat("a", 160), 0x07), 2, ""},
        {"ANSI whose record gives 40 columns", "NARROW.ANS", with_sauce(repeat("a", 41), sauce_width(SAUCE_ANSI_TYPE, 40)),
         cells(repeat("a", 40), 0x07), 2, ""},
        {"ANSI whose record gives 80 columns", "ART.ANS", with_sauce("hi", sauce_width(SAUCE_ANSI_TYPE, 80)), cells("hi", 0x07) + blank_cells(78),
         1, ""},
        {"PCBoard whose record gives 132 columns", "WIDE.PCB", with_sauce("@X1Chi", sauce_width(SAUCE_PCBOARD_TYPE, 132)),
         cells("hi", 0x1C) + blank_cells(130), 1, ""},
        // A LIT file is drawn in the viewer's page whatever its record says.
        {"LIT whose record gives 160 columns", "WIDE.LIT", with_sauce(repeat("a", 81), sauce_width(SAUCE_ANSI_TYPE, 160)),
         cells(repeat("a", 80), 0x07), 2, "art is 160 columns wide; shown at 80\n"},
        {"TundraDraw", "ART.TND", tundra(tundra_cell('o', 0xFFFF55, 0x0000AA) + tundra_cell('k', 0xFFFF55, 0x0000AA)),
         cells("ok", 0x1E) + cells(std::string(78, ' '), 0x00), 1, ""},
        {"XBin", "ART.XB", xbin_header(2, 1, 16, 0x04) + "\xc1" "x\x2f", cells("xx", 0x2F), 1, ""},
        {"PCBoard", "ART.PCB", "@X1Chi", cells("hi", 0x1C) + blank_cells(78), 1, ""},
        {"Artworx", "ART.ADF", artworx(cells("ok", 0x3B)), cells("ok", 0x3B) + blank_cells(78), 1, ""},
        {"iCE Draw", "ART.IDF", ice_draw(80, cells("ok", 0x5D)), cells("ok", 0x5D) + blank_cells(78), 1, ""},
        {"Avatar", "ART.AVT", "\x16\x01\x1ehi", cells("hi", 0x1E) + blank_cells(78), 1, ""},
    };
    for (const RenderCase& c : cases) {
        TempDir pack;
        pack.write(c.file_name, c.bytes);
        const auto run = run_packview({"--render", c.file_name, "-o", "out.bin"}, pack.path());
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        const std::string out = test_support::read_host_file(pack / "out.bin");
        ASSERT_EQ(out.size(), c.rows * c.first_row.size()) << c.name;
        EXPECT_EQ(out.substr(0, c.first_row.size()), c.first_row) << c.name;
        EXPECT_EQ(run.err, c.err.empty() ? "" : "packview: " + c.file_name + ": " + c.err) << c.name;
    }
}

}  // namespace

namespace {

TEST(ArtRenderTest, TextRenderShowsTheFilesOwnColours) {
    TempDir pack;
    // Colour c of the file's palette is (c, 2c, 63 - c): colour 15 is (15, 30, 48), colour 0 (0, 0, 63),
    // shown as (v << 2) | (v >> 4): (60, 121, 195) and (0, 0, 255).
    pack.write("PAL.XB", xbin_header(2, 1, 16, 0x01) + ramp_palette16() + cells("ok", 0x0F));
    const auto run = run_packview({"--render", "PAL.XB", "--to", "utf8", "--color=truecolor"}, pack.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("\x1b[38;2;60;121;195;48;2;0;0;255mok", 0), 0u) << run.out.substr(0, 60);
}

}  // namespace

namespace {

// Each file is opened once, whatever its kind: its kind, its record and its cells all come from
// that one opening.
TEST(ArtRenderTest, EveryFormatIsOpenedOnce) {
    const std::string strace = pty_support::find_program("strace");
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed";
    }
    const struct {
        std::string file_name;
        std::string bytes;
    } cases[] = {
        {"ART.LIT", with_sauce("\x1b[1;31mlit", SauceFields{})},
        {"ART.ANS", with_sauce("\x1b[1;31mans", SauceFields{})},
        {"ART.XB", xbin_header(2, 1, 16, 0x01) + ramp_palette16() + cells("xb", 0x2F)},
        {"ART.PCB", "@X1Chi"},
        {"ART.IDF", ice_draw(80, cells("ok", 0x5D))},
    };
    for (const auto& c : cases) {
        TempDir pack;
        pack.write(c.file_name, c.bytes);
        const std::string trace = (pack / "trace").string();
        // LeakSanitizer cannot run under ptrace.
        const auto run = run_packview({"--render", c.file_name, "--to", "png", "-o", "out.png"}, pack.path(),
                                      {"env", "ASAN_OPTIONS=detect_leaks=0", strace, "-f", "-qq", "-o", trace, "-e",
                                       "trace=open,openat,openat2"});
        ASSERT_EQ(run.status, 0) << c.file_name << ": " << run.err;
        const std::string calls = test_support::read_host_file(trace);
        std::size_t opens = 0;
        for (std::size_t at = calls.find("\"" + c.file_name + "\""); at != std::string::npos;
             at = calls.find("\"" + c.file_name + "\"", at + 1)) {
            ++opens;
        }
        EXPECT_EQ(opens, 1u) << c.file_name << ":\n" << calls;
    }
}

}  // namespace
