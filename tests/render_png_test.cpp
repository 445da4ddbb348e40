// packview --render --to png, run as the real binary: the picture is the page's cells through the
// ROM font and the power-on DAC, with iCE colours as the SAUCE record asks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "art_fixtures.h"
#include "png_support.h"
#include "pty_support.h"
#include "test_support.h"

namespace {

using test_support::TempDir;

DacTable power_on_dac() {
    DacTable dac{};
    for (int i = 0; i < DAC_ENTRIES; ++i) {
        dac[static_cast<std::size_t>(i)] = power_on_dac_entry(i);
    }
    return dac;
}

std::optional<test_support::DecodedPng> read_png(const std::filesystem::path& file) {
    return test_support::decode_png(test_support::read_host_file(file));
}

// An ANSI file with a SAUCE record whose TFlags are as given.
std::string ansi_with_flags(const std::string& art, std::uint8_t tflags) {
    art_fixtures::SauceFields fields;
    fields.flags = tflags;
    return art_fixtures::with_sauce(art, fields);
}

TEST(RenderPngTest, PictureIsEveryUsedRowThroughTheFontAndTheDac) {
    struct Case {
        const char* file;
        bool ice;  // the sample's SAUCE record asks for iCE colours
    };
    const Case cases[] = {{"ICECOLOR.LIT", true}, {"WELCOME.LIT", false}, {"LONGSCRL.LIT", false}, {"CURSOR.LIT", false}};
    for (const Case& c : cases) {
        const std::string file = std::string(PACKVIEW_SOURCE_DIR) + "/samples/" + c.file;
        TempDir out;
        ASSERT_EQ(test_support::run_packview({"--render", file, "-o", (out / "page.bin").string()}).status, 0) << c.file;
        const std::string bin = test_support::read_host_file(out / "page.bin");
        const std::vector<std::uint8_t> cells(bin.begin(), bin.end());
        const int rows = static_cast<int>(cells.size() / ROW_BYTES);
        ASSERT_GT(rows, 0);
        for (int dots : {8, 9}) {
            const test_support::RunResult run = test_support::run_packview(
                {"--render", file, "--to", "png", "--font-width", std::to_string(dots), "-o", (out / "page.png").string()});
            ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
            EXPECT_TRUE(run.out.empty());
            const std::optional<test_support::DecodedPng> png = read_png(out / "page.png");
            ASSERT_TRUE(png) << c.file;
            const test_support::DecodedPng expected = test_support::expected_picture(cells, rows, power_on_dac(), c.ice, dots);
            ASSERT_EQ(png->width, 80 * dots) << c.file;
            ASSERT_EQ(png->height, rows * 16) << c.file;
            EXPECT_TRUE(png->rgb == expected.rgb) << c.file << " at " << dots << " dots";
        }
    }
}

// The PNG's own structure: its chunks by type, the image data inflated.
struct PngChunks {
    std::string header;   // IHDR's 13 bytes
    std::string palette;  // PLTE
    std::string pixels;   // the IDAT chunks joined and inflated
};

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 | static_cast<std::uint8_t>(bytes[at + 3]);
}

std::optional<PngChunks> png_chunks(const std::string& png) {
    PngChunks chunks;
    std::string deflated;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = big_endian(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        if (type == "IHDR") chunks.header = data;
        if (type == "PLTE") chunks.palette = data;
        if (type == "IDAT") deflated += data;
        at += 12 + length;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(deflated.data());
    z.avail_in = static_cast<uInt>(deflated.size());
    char out[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        chunks.pixels.append(out, sizeof out - z.avail_out);
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        return std::nullopt;
    }
    return chunks;
}

// As the field's renderers write them: indexed, 4 bits a pixel, the 16 attribute colours as the
// palette, every row unfiltered (filter byte 0), and the colour indices are the attribute colours.
TEST(RenderPngTest, PictureIsIndexedFourBitsAPixelInTheSixteenColoursWithNoRowFilter) {
    TempDir directory;
    const std::filesystem::path file = directory.write("ROWS.ANS", "\x1b[0;1;32;44mA\x1b[0;35;47mB\r\n\x1b[1;37;41mC");
    for (int dots : {8, 9}) {
        const test_support::RunResult run = test_support::run_packview(
            {"--render", file.string(), "--to", "png", "--font-width", std::to_string(dots), "-o", (directory / "out.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<PngChunks> png = png_chunks(test_support::read_host_file(directory / "out.png"));
        ASSERT_TRUE(png);
        ASSERT_EQ(png->header.size(), 13u);
        const std::uint32_t width = big_endian(png->header, 0);
        const std::uint32_t height = big_endian(png->header, 4);
        EXPECT_EQ(width, 80u * static_cast<std::uint32_t>(dots));
        EXPECT_EQ(height, 32u);
        EXPECT_EQ(png->header[8], 4) << "bits a pixel";
        EXPECT_EQ(png->header[9], 3) << "colour type: palette";
        const DacTable dac = power_on_dac();
        ASSERT_EQ(png->palette.size(), 16u * 3);
        for (std::size_t c = 0; c < 16; ++c) {
            const DacColour& entry = dac[ATTRIBUTE_DAC_INDEX[c]];
            const auto scale = [](std::uint8_t v) { return static_cast<char>(v << 2 | v >> 4); };
            EXPECT_EQ(png->palette.substr(3 * c, 3), (std::string{scale(entry.red), scale(entry.green), scale(entry.blue)})) << c;
        }
        const std::size_t row_bytes = 1 + width / 2;
        ASSERT_EQ(png->pixels.size(), row_bytes * height);
        for (std::uint32_t y = 0; y < height; ++y) {
            EXPECT_EQ(png->pixels[y * row_bytes], 0) << "row " << y << " is unfiltered";
        }
        // Cell (1,1) is bright green on blue: its top-left pixel is background 1, high nibble first;
        // cell (1,2) is bright white on red, whose background is colour 4.
        EXPECT_EQ(static_cast<std::uint8_t>(png->pixels[1]) >> 4, 1);
        EXPECT_EQ(static_cast<std::uint8_t>(png->pixels[16 * row_bytes + 1]) >> 4, 4);
    }
}

// A blinking yellow X on red: on bright red when the record asks for iCE colours, else on red with
// the X shown (the non-blink phase). The default width is 8; "-" reads the record from the stream.
TEST(RenderPngTest, IceColoursAsTheSauceRecordAsksElseBlinkingCharactersShown) {
    TempDir directory;
    const std::string art = "\x1b[5;1;33;41mX";
    for (const bool ice : {true, false}) {
        const std::filesystem::path file = directory.write(ice ? "ICE.ANS" : "BLINK.ANS", ansi_with_flags(art, ice ? 0x01 : 0x00));
        for (const bool from_stdin : {false, true}) {
            const std::filesystem::path png_path = directory / "out.png";
            std::filesystem::remove(png_path);
            const std::string command = std::string("'") + PACKVIEW_BINARY + "' --render " +
                                        (from_stdin ? "- <'" + file.string() + "'" : "'" + file.string() + "'") +
                                        " --to png -o '" + png_path.string() + "'";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
            const std::optional<test_support::DecodedPng> png = read_png(png_path);
            ASSERT_TRUE(png);
            EXPECT_EQ(png->width, 640);
            EXPECT_EQ(png->height, 16);  // one row used
            const std::array<std::uint8_t, 3> paper = png->at(0, 0);
            EXPECT_EQ(paper, ice ? (std::array<std::uint8_t, 3>{255, 85, 85}) : (std::array<std::uint8_t, 3>{170, 0, 0}))
                << ice << from_stdin;
            int ink = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ink += png->at(x, y) == std::array<std::uint8_t, 3>{255, 255, 85} ? 1 : 0;
                }
            }
            EXPECT_GT(ink, 10) << "the X is drawn";
        }
    }
}

// An XBin's non-blink flag gives bright backgrounds in the picture, as the viewer shows them: the
// X's red background is bright with the flag and the dark red of blinking without it.
TEST(RenderPngTest, XbinNonBlinkFlagGivesBrightBackgrounds) {
    TempDir directory;
    for (const std::uint8_t flags : {std::uint8_t{0x08}, std::uint8_t{0x00}}) {
        const std::filesystem::path file =
            directory.write("ICE.XB", art_fixtures::xbin_header(1, 1, 16, flags) + art_fixtures::cells("X", 0xCE));
        const test_support::RunResult run =
            test_support::run_packview({"--render", file.string(), "--to", "png", "-o", (directory / "out.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<test_support::DecodedPng> png = read_png(directory / "out.png");
        ASSERT_TRUE(png);
        EXPECT_EQ(png->at(0, 0), flags != 0 ? (std::array<std::uint8_t, 3>{255, 85, 85}) : (std::array<std::uint8_t, 3>{170, 0, 0}))
            << int(flags);
    }
}

// A file that brings its palette and an 8-line font (XBin) is pictured in them.
TEST(RenderPngTest, FileWithItsOwnFontAndPaletteIsPicturedInThem) {
    TempDir directory;
    const std::string font = art_fixtures::numbered_font(8);
    const std::filesystem::path file = directory.write(
        "LOOK.XB", art_fixtures::xbin_header(80, 1, 8, 0x03) + art_fixtures::ramp_palette16() + font +
                       art_fixtures::cells("ok" + std::string(78, '\x55'), 0x4F));
    VgaFont expected_font;
    expected_font.height = 8;
    for (int glyph = 0; glyph < 256; ++glyph) {
        for (int line = 0; line < 8; ++line) {
            expected_font.rows[static_cast<std::size_t>(glyph * FONT_MAX_HEIGHT + line)] = static_cast<std::uint8_t>(glyph);
        }
    }
    DacTable dac = power_on_dac();
    for (int c = 0; c < 16; ++c) {
        dac[ATTRIBUTE_DAC_INDEX[static_cast<std::size_t>(c)]] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(2 * c),
                                                                 static_cast<std::uint8_t>(63 - c)};
    }
    std::vector<std::uint8_t> cells;
    for (const char c : art_fixtures::cells("ok" + std::string(78, '\x55'), 0x4F)) {
        cells.push_back(static_cast<std::uint8_t>(c));
    }
    for (int dots : {8, 9}) {
        const test_support::RunResult run = test_support::run_packview(
            {"--render", file.string(), "--to", "png", "--font-width", std::to_string(dots), "-o", (directory / "out.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<test_support::DecodedPng> png = read_png(directory / "out.png");
        ASSERT_TRUE(png);
        // Cells as high as the font's glyphs, as the text mode of 8-line glyphs shows them.
        const test_support::DecodedPng expected = test_support::expected_picture(cells, 1, dac, false, dots, &expected_font, 8);
        ASSERT_EQ(png->height, 8);
        EXPECT_TRUE(png->rgb == expected.rgb) << dots;
    }
}

// TundraDraw's 24-bit colours go into the picture exactly, each cell its own: an indexed PNG of the
// file's colours while they are at most 256 (4 bits a pixel for up to 16), else RGB. Only where
// the picture is not a PNG do they become 16 text colours, and the render says so.
TEST(RenderPngTest, TundraColoursGoIntoThePictureExactly) {
    struct Case {
        int cells;            // each a full block in a colour of its own; the row's rest is blank, black
        int bits;             // a pixel
        int colour_type;      // 3: palette, 2: RGB
    };
    const Case cases[] = {{10, 4, 3}, {40, 8, 3}, {300, 8, 2}};
    TempDir directory;
    for (const Case& c : cases) {
        const auto colour = [](int j) { return 0x102030u + static_cast<std::uint32_t>(j) * 0x010305u; };
        std::string commands;
        for (int j = 0; j < c.cells; ++j) {
            commands += art_fixtures::tundra_cell('\xdb', colour(j), colour(j));
        }
        const std::filesystem::path file = directory.write("ART.TND", art_fixtures::tundra(commands));
        const test_support::RunResult run =
            test_support::run_packview({"--render", file.string(), "--to", "png", "-o", (directory / "out.png").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << c.cells;
        const std::string bytes = test_support::read_host_file(directory / "out.png");
        const std::optional<PngChunks> chunks = png_chunks(bytes);
        ASSERT_TRUE(chunks);
        EXPECT_EQ(chunks->header[8], c.bits) << c.cells;
        EXPECT_EQ(chunks->header[9], c.colour_type) << c.cells;
        const std::optional<test_support::DecodedPng> png = test_support::decode_png(bytes);
        ASSERT_TRUE(png);
        const int rows = (c.cells + 79) / 80;
        ASSERT_EQ(png->height, rows * 16);
        for (int j = 0; j < c.cells; ++j) {
            const std::uint32_t rgb = colour(j);
            EXPECT_EQ(png->at(j % 80 * 8 + 3, j / 80 * 16 + 8),
                      (std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                                   static_cast<std::uint8_t>(rgb)}))
                << c.cells << " cell " << j;
        }
        EXPECT_EQ(png->at(639, rows * 16 - 1), (std::array<std::uint8_t, 3>{0, 0, 0})) << c.cells;
        // Text and raw cells: text shows each cell's own colour too, raw cells hold 16 of them.
        const test_support::RunResult text = test_support::run_packview({"--render", file.string(), "--to", "utf8"});
        ASSERT_EQ(text.status, 0);
        EXPECT_EQ(text.err, "") << c.cells;
        const std::uint32_t last = colour(c.cells - 1);
        EXPECT_NE(text.out.find("48;2;" + std::to_string(last >> 16 & 0xFF) + ";" + std::to_string(last >> 8 & 0xFF) + ";" +
                                std::to_string(last & 0xFF) + "m"),
                  std::string::npos)
            << c.cells;
        const test_support::RunResult cells =
            test_support::run_packview({"--render", file.string(), "--to", "bin", "-o", (directory / "out.bin").string()});
        ASSERT_EQ(cells.status, 0);
        EXPECT_EQ(cells.err, c.cells + 1 > 16 ? "packview: " + file.string() + ": art has " + std::to_string(c.cells + 1) +
                                                    " colours; shown in 16 of them, each of the others as the nearest\n"
                                              : std::string())
            << c.cells;
    }
}

// A PNG is binary: onto a terminal it would be noise that can steer the terminal. Refused; with
// -o the picture goes to the file whatever standard output is.
TEST(RenderPngTest, PngIsNotWrittenToATerminal) {
    const std::string file = std::string(PACKVIEW_SOURCE_DIR) + "/samples/WELCOME.LIT";
    {
        pty_support::PtyChild child({"--render", file, "--to", "png"});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_exit(pty_support::CHILD_LIMIT_MS));
        EXPECT_TRUE(pty_support::exited_with(child.status(), 2)) << pty_support::describe_status(child.status());
        EXPECT_EQ(child.output(), "packview: standard output: will not write PNG to a terminal; give -o FILE\r\n");
    }
    {
        pty_support::PtyChild child({"--render", file, "--to", "png", "-o", "/dev/tty"});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.wait_exit(pty_support::CHILD_LIMIT_MS));
        EXPECT_TRUE(pty_support::exited_with(child.status(), 2)) << pty_support::describe_status(child.status());
        EXPECT_EQ(child.output(), "packview: /dev/tty: will not write PNG to a terminal; give -o FILE\r\n");
    }
    TempDir out;
    pty_support::PtyChild child({"--render", file, "--to", "png", "-o", (out / "page.png").string()});
    ASSERT_TRUE(child.wait_exit(pty_support::CHILD_LIMIT_MS));
    EXPECT_TRUE(pty_support::exited_with(child.status(), 0)) << child.output();
    EXPECT_TRUE(read_png(out / "page.png"));
}

TEST(RenderPngTest, FontWidthIsEightOrNineAndOnlyForPictures) {
    const std::string file = std::string(PACKVIEW_SOURCE_DIR) + "/samples/TINY.LIT";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--render", file, "--to", "png", "--font-width", "10", "-o", "/dev/null"},
          std::vector<std::string>{"--render", file, "--to", "png", "--font-width", "", "-o", "/dev/null"},
          std::vector<std::string>{"--render", file, "--to", "bin", "--font-width", "9", "-o", "/dev/null"},
          std::vector<std::string>{"--render", file, "--to", "utf8", "--font-width", "9"}}) {
        const test_support::RunResult run = test_support::run_packview(arguments);
        EXPECT_EQ(run.status, 2) << arguments[3] << " " << arguments[5];
        EXPECT_NE(run.err.find("--font-width"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
