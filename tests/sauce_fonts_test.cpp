// The font a file is drawn in: its SAUCE font name (or --font) as one of Debian's packaged faces in
// the character set the name says, decided once in the art library for every output.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "art_fixtures.h"
#include "core/art.h"
#include "core/code_pages.h"
#include "core/sauce_fonts.h"
#include "png_support.h"
#include "test_support.h"

namespace {

struct FontCase {
    const char* name;
    std::string sauce_name;
    std::string override_name;
    std::string drawn_in;
    bool available;
    int code_page;
    int height;  // of the glyphs the art gets; 0: the ROM font
};

const FontCase CASES[] = {
    {"no name is the ROM font", "", "", "IBM VGA", true, 437, 0},
    {"IBM VGA is the ROM font", "IBM VGA", "", "IBM VGA", true, 437, 0},
    {"case and spaces ignored", "  ibm vga  ", "", "IBM VGA", true, 437, 0},
    {"50 lines are the 8x8 font", "IBM VGA50", "", "IBM VGA50", true, 437, 8},
    {"43 lines likewise", "IBM EGA43", "", "IBM EGA43", true, 437, 8},
    {"EGA is 8x14", "IBM EGA", "", "IBM EGA", true, 437, 14},
    {"a code page", "IBM VGA 850", "", "IBM VGA 850", true, 850, 16},
    {"a code page of the 8x8 font", "IBM VGA50 866", "", "IBM VGA50 866", true, 866, 8},
    {"437 by number is the ROM font", "IBM VGA 437", "", "IBM VGA", true, 437, 0},
    {"Amiga in ISO-8859-1", "Amiga Topaz 2+", "", "Px IBM VGA8 (fonts-pc) in ISO-8859-1", false, ISO_8859_1, 16},
    {"another Amiga name", "Amiga MicroKnight", "", "Px IBM VGA8 (fonts-pc) in ISO-8859-1", false, ISO_8859_1, 16},
    {"an unknown code page", "IBM VGA 872", "", "IBM VGA", false, 437, 0},
    {"an unknown name", "Atari ATASCII", "", "IBM VGA", false, 437, 0},
    {"--font wins", "Amiga Topaz 1", "IBM EGA", "IBM EGA", true, 437, 14},
    {"--font vga restores the VGA's", "IBM VGA50", "vga", "IBM VGA", true, 437, 0},
};

class SauceFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(SauceFontTest, ChoosesThePackagedFontOfTheName) {
    const FontCase& c = GetParam();
    const FontChoice choice = choose_font(c.sauce_name, c.override_name);
    EXPECT_EQ(choice.drawn_in, c.drawn_in);
    EXPECT_EQ(choice.available, c.available);
    EXPECT_EQ(choice.code_page, c.code_page);
    const ArtFont font = font_glyphs(choice);
    EXPECT_EQ(font.height, c.height);
    EXPECT_EQ(font.glyphs.size(), static_cast<std::size_t>(256 * c.height));
}

INSTANTIATE_TEST_SUITE_P(Names, SauceFontTest, ::testing::ValuesIn(CASES), test_support::CaseName{});

// A glyph of the art's font, as its rows.
std::string glyph(const ArtFont& font, std::uint8_t code) {
    return std::string(reinterpret_cast<const char*>(font.glyphs.data()) + code * font.height, static_cast<std::size_t>(font.height));
}

TEST(SauceFontGlyphsTest, EachCodePageShowsItsOwnCharacters) {
    // The same character in two code pages is the same glyph: e acute is 82h in both CP437 and
    // CP850, E9h in ISO-8859-1; CP850's E9h is U acute, not CP437's Theta.
    const ArtFont cp850 = font_glyphs(choose_font("IBM VGA 850"));
    const ArtFont latin1 = font_glyphs(choose_font("Amiga Topaz 2+"));
    ASSERT_EQ(cp850.height, 16);
    ASSERT_EQ(latin1.height, 16);
    EXPECT_EQ(glyph(latin1, 0xE9), glyph(cp850, 0x82));
    EXPECT_EQ(glyph(latin1, 0xDA), glyph(cp850, 0xE9));  // U acute
    EXPECT_NE(glyph(cp850, 0xE9), glyph(font_glyphs(choose_font("IBM VGA 866")), 0xE9));  // U acute, shcha
    EXPECT_EQ(glyph(latin1, 'A'), glyph(cp850, 'A'));
    EXPECT_EQ(glyph(latin1, 0x90), std::string(16, '\0')) << "no character there in ISO-8859-1";
}

TEST(SauceFontListingTest, SaysEachNameAndItsPackage) {
    const std::vector<std::string> lines = font_listing();
    ASSERT_EQ(lines.size(), 12U);
    EXPECT_TRUE(lines[0].starts_with("IBM VGA ")) << lines[0];
    EXPECT_NE(lines[0].find("(fonts-pc, Px_IBM_VGA8.ttf)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" 850"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("fonts-pc-extra"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[7], "Amiga Topaz 2+      not packaged; drawn in Px IBM VGA8 (fonts-pc) in ISO-8859-1");
}

TEST(SauceFontArtTest, RecordOfACharacterFileNamesItsFont) {
    using namespace art_fixtures;
    SauceFields fields;
    fields.font = "Amiga Topaz 2+";
    const std::string bytes = with_sauce("caf\xE9", fields);
    const Art art = load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "AMIGA.ANS");
    EXPECT_EQ(art.font_choice.code_page, ISO_8859_1);
    EXPECT_FALSE(art.font_choice.available);
    EXPECT_EQ(art.font.height, 16);
    // Only the character and BinaryText types give TInfoS that meaning.
    fields.data_type = 2;
    const std::string bitmap = with_sauce("caf\xE9", fields);
    const Art other = load_art(std::span(reinterpret_cast<const std::uint8_t*>(bitmap.data()), bitmap.size()), "OTHER.ANS");
    EXPECT_TRUE(other.font_choice.available);
    EXPECT_EQ(other.font.height, 0);
}

// Through the binary: an Amiga file's picture and text in ISO-8859-1, the fallback said once; a
// PC code page's; --font vga as before.
TEST(SauceFontRenderTest, AmigaFileThroughPngAndText) {
    using namespace art_fixtures;
    test_support::TempDir directory;
    SauceFields amiga;
    amiga.font = "Amiga Topaz 2+";
    const auto amiga_file = directory.write("AMIGA.ANS", with_sauce("caf\xE9 \xBB", amiga));
    const auto pc_file = directory.write("PC.ANS", "caf\x82 \xAF");  // the same characters in CP437

    const test_support::RunResult text = test_support::run_packview({"--render", amiga_file.string(), "--to", "utf8"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("caf\xC3\xA9 \xC2\xBB"), std::string::npos) << "é and », not CP437's Θ and ╗";
    EXPECT_EQ(text.err, "packview: " + amiga_file.string() +
                            ": font \"Amiga Topaz 2+\" not available; drawn in Px IBM VGA8 (fonts-pc) in ISO-8859-1\n");

    const auto picture = [&](const std::filesystem::path& file, std::vector<std::string> more) {
        std::vector<std::string> arguments = {"--render", file.string(), "--to", "png", "-o", (directory / "out.png").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const test_support::RunResult run = test_support::run_packview(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        return test_support::decode_png(test_support::read_host_file(directory / "out.png"));
    };
    const auto amiga_png = picture(amiga_file, {});
    const auto pc_png = picture(pc_file, {});
    const auto amiga_as_vga = picture(amiga_file, {"--font", "vga"});
    ASSERT_TRUE(amiga_png && pc_png && amiga_as_vga);
    EXPECT_EQ(amiga_png->rgb, pc_png->rgb) << "the Amiga's bytes show the PC file's characters";
    EXPECT_NE(amiga_as_vga->rgb, pc_png->rgb) << "--font vga: the bytes as CP437";

    const test_support::RunResult unknown = test_support::run_packview({"--render", amiga_file.string(), "--font", "Atari"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--font: no font is called 'Atari'"), std::string::npos) << unknown.err;
}

}  // namespace

// A picture's cells are as high as its font's glyphs, as the text mode that font was made for
// (50-row VGA and 43-row EGA 8 lines, the EGA's 25 rows 14, the ROM font 16): a column of full
// blocks fills the picture top to bottom, with no band of background below each glyph, at any
// scale, aspect or thumbnail, in a picture of the playback's screen and in its GIF.
struct CellHeightCase {
    const char* name;
    const char* font;
    std::vector<std::string> options;
    int width;
    int height;
    int blocks_down;  // pixel rows the column of blocks covers from the top
};

const CellHeightCase CELL_HEIGHT_CASES[] = {
    {"VGA50 8 lines", "IBM VGA50", {}, 640, 16, 16},
    {"EGA43 8 lines", "IBM EGA43", {}, 640, 16, 16},
    {"EGA 14 lines", "IBM EGA", {}, 640, 28, 28},
    {"VGA 16 lines", "IBM VGA", {}, 640, 32, 32},
    {"VGA 850 at its face's 16", "IBM VGA 850", {}, 640, 32, 32},
    {"VGA50 at scale 2", "IBM VGA50", {"--scale", "2"}, 1280, 32, 32},
    {"VGA50 9 dots", "IBM VGA50", {"--font-width", "9"}, 720, 16, 16},
    // The CRT's 4:3 stretches the mode's scan lines, 400 for the VGA and 350 for the EGA, to
    // three quarters of the width.
    {"VGA50 on a CRT", "IBM VGA50", {"--aspect", "crt"}, 640, 19, 19},
    {"EGA on a CRT", "IBM EGA", {"--aspect", "crt"}, 640, 38, 38},
    {"VGA50 thumbnail", "IBM VGA50", {"--thumbnail", "320"}, 320, 8, 8},
    {"EGA playback screen", "IBM EGA", {"--at", "5000"}, 640, 350, 28},
    {"VGA50 playback screen", "IBM VGA50", {"--at", "5000"}, 640, 200, 16},
};

class SauceFontCellHeightTest : public ::testing::TestWithParam<CellHeightCase> {};

TEST_P(SauceFontCellHeightTest, PictureCellsAreTheFontsHeight) {
    using namespace art_fixtures;
    const CellHeightCase& c = GetParam();
    test_support::TempDir directory;
    SauceFields fields;
    fields.font = c.font;
    const auto file = directory.write("BLOCKS.ANS", with_sauce("\x1b[1;31;44m\xDB\r\n\xDB", fields));
    std::vector<std::string> arguments = {"--render", file.string(), "--to", "png", "-o", (directory / "out.png").string()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test_support::RunResult run = test_support::run_packview(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto png = test_support::decode_png(test_support::read_host_file(directory / "out.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, c.width);
    EXPECT_EQ(png->height, c.height);
    const std::array<std::uint8_t, 3> red = {255, 85, 85};
    for (int y = 0; y < std::min(c.blocks_down, png->height); ++y) {
        ASSERT_EQ(png->at(0, y), red) << "pixel row " << y << " of the column of blocks";
    }
    if (c.blocks_down < png->height) {
        EXPECT_EQ(png->at(0, c.blocks_down), (std::array<std::uint8_t, 3>{0, 0, 0})) << "below the blocks";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, SauceFontCellHeightTest, ::testing::ValuesIn(CELL_HEIGHT_CASES), test_support::CaseName{});

// The GIF of the playback draws its frames in the same cells: 25 rows of the font's height.
TEST(SauceFontCellHeightTest, GifFramesAreTheFontsHeight) {
    using namespace art_fixtures;
    test_support::TempDir directory;
    for (const auto& [font, height] : {std::pair{"IBM EGA", 350}, std::pair{"IBM VGA50", 200}, std::pair{"IBM VGA", 400}}) {
        SauceFields fields;
        fields.font = font;
        const auto file = directory.write("BLOCKS.ANS", with_sauce("\x1b[1;31;44m\xDB\r\n\xDB", fields));
        const test_support::RunResult run =
            test_support::run_packview({"--render", file.string(), "--to", "gif", "-o", (directory / "out.gif").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string gif = test_support::read_host_file(directory / "out.gif");
        ASSERT_GE(gif.size(), 10U);
        const auto word = [&](std::size_t at) { return static_cast<std::uint8_t>(gif[at]) | static_cast<std::uint8_t>(gif[at + 1]) << 8; };
        EXPECT_EQ(word(6), 640) << font;
        EXPECT_EQ(word(8), height) << font;
    }
}
