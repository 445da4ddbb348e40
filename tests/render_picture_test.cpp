#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "app/host_file_source.h"
#include "app/render_picture.h"
#include "art_fixtures.h"
#include "png_support.h"
#include "core/art.h"
#include "test_support.h"

namespace {

// A SAUCE record with the given data type, file type and TFlags, and no comments.
std::string record(std::uint8_t data_type, std::uint8_t tflags, std::string_view id = "SAUCE", std::uint8_t file_type = 1) {
    std::string bytes = test_support::sauce_record("Title", "Author", id);
    bytes[94] = static_cast<char>(data_type);
    bytes[95] = static_cast<char>(file_type);
    bytes[104] = 0;
    bytes[105] = static_cast<char>(tflags);
    return bytes;
}

// Read as a file of the name: a LIT file's record is found in what its reading streamed, any other
// file's is read from its end before its loader is chosen. Both must agree.
bool asks_for_ice(const std::string& file) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const bool streamed = load_art(bytes, "ART.LIT").ice_colours;
    EXPECT_EQ(load_art(bytes, "ART.ANS").ice_colours, streamed);
    return streamed;
}

bool host_file_asks_for_ice(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    HostFileSource source(fd);
    const Art art = load_art(source, path.string());
    close(fd);
    EXPECT_FALSE(art.error) << path;
    return art.ice_colours;
}

TEST(RenderPictureTest, IceColoursAreTFlagsBitZeroOfACharacterOrBinaryTextRecord) {
    const std::string art = "\x1b[5;41mX\r\n\x1a";
    struct Case {
        std::string file;
        bool ice;
    };
    const Case cases[] = {
        {art + record(1, 0x01), true},
        {art + record(1, 0x13), true},   // other flags beside it
        {art + record(5, 0x01), true},   // binary text
        {art + record(1, 0x12), false},  // letter spacing and aspect only
        {art + record(0, 0x01), false},  // no data type: the flags mean nothing
        {art + record(3, 0x01), false},  // a bitmap's flags are not these
        {art + record(1, 0x01, "SAUCE", 4), false},  // PCBoard files have no such flags
        {art + record(1, 0x01, "sauce"), false},
        {record(1, 0x01).substr(1), false},  // 127 bytes: no record
        {art, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asks_for_ice(c.file), c.ice) << testing::PrintToString(c.file.substr(c.file.size() > 128 ? c.file.size() - 128 : 0));
    }
}

// An XBin says so itself with its non-blink flag (8), whatever its record; a record that asks for
// them still counts where the header does not.
TEST(RenderPictureTest, XbinNonBlinkFlagAsksForIceColoursThenTheRecord) {
    const std::string cells = std::string("X\xc4", 2);
    const auto xbin = [&](std::uint8_t flags) {
        return art_fixtures::xbin_header(1, 1, 16, flags) + cells;
    };
    struct Case {
        const char* name;
        std::string file;
        bool ice;
    };
    const Case cases[] = {
        {"non-blink flag", xbin(0x08), true},
        {"non-blink among other flags", xbin(0x08 | 0x04 | 0x10) , true},
        {"no flag, no record", xbin(0x00), false},
        {"other flags only", xbin(0x17), false},
        {"non-blink flag, a record without iCE", xbin(0x08) + "\x1a" + record(6, 0x00, "SAUCE", 0), true},
        {"no flag, a character record asking for iCE", xbin(0x00) + "\x1a" + record(1, 0x01), true},
    };
    for (const Case& c : cases) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.file.data()), c.file.size());
        for (const char* name : {"ART.XB", "RENAMED.ANS"}) {
            const Art art = load_art(bytes, name);
            EXPECT_EQ(art.format, ArtFormat::xbin) << c.name << " " << name;
            EXPECT_EQ(art.ice_colours, c.ice) << c.name << " " << name;
        }
    }
}

// The picture in memory (a web page's canvas) is the PNG's, pixel for pixel, whatever the art:
// its rows up to the last written, its palette and font, its 24-bit colours.
TEST(RenderPictureTest, PictureInMemoryIsThePngsPixelForPixel) {
    using namespace art_fixtures;
    std::string forty;
    std::string many;
    for (std::uint32_t j = 0; j < 300; ++j) {
        (j < 40 ? forty : many) += tundra_cell(static_cast<char>('A' + j % 26), 0x010203u * j, 0xFFFFFFu - 0x030201u * j);
    }
    many = forty + many;
    const std::pair<const char*, std::string> arts[] = {
        {"ART.ANS", "\x1b[1;33;45mlines\r\n\x1b[5;41mblink\r\n\r\n"},
        {"LOOK.XB", xbin_header(2, 1, 8, 0x0B) + ramp_palette16() + numbered_font(8) + cells("o\xdb", 0xCF)},
        {"FORTY.TND", tundra(forty)},
        {"MANY.TND", tundra(many)},
    };
    for (const auto& [name, bytes] : arts) {
        const Art art = load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name);
        for (const int dots : {8, 9}) {
            std::string error;
            const std::optional<std::string> png = art_png(art, dots, error);
            ASSERT_TRUE(png) << error;
            const std::optional<test_support::DecodedPng> decoded = test_support::decode_png(*png);
            ASSERT_TRUE(decoded);
            const RgbImage image = art_image(art, dots);
            EXPECT_EQ(image.width, decoded->width) << name;
            EXPECT_EQ(image.height, decoded->height) << name;
            EXPECT_EQ(image.height, art.drawn_height * (art.font.height > 0 ? art.font.height : 16)) << name;
            EXPECT_TRUE(image.rgb == decoded->rgb) << name << " at " << dots << " dots";
        }
    }
}

// The page's picture of a tall art is drawn a band of a few text rows at a time, top to bottom,
// so that nothing but the caller's pixels grows with the art: 20 000 rows of text in the ROM font
// and 8-line cells, plain and in colours past the sixteen.
TEST(RenderPictureTest, TallArtIsDrawnABandAtATime) {
    using namespace art_fixtures;
    std::string plain;
    std::string coloured;
    for (int row = 0; row < 20000; ++row) {
        plain += "\x1b[1;31mrow\r\n";
        coloured += (row % 2 == 0 ? "\x1b[38;5;196mrow\r\n" : "\x1b[0;1;34mrow\r\n");
    }
    SauceFields fifty;
    fifty.font = "IBM VGA50";
    // The red each one's rows are drawn in: bright red (attribute 0Ch), 38;5;196.
    for (const auto& [name, bytes, cell_height, red] : {std::tuple{"PLAIN.ANS", plain, 16, 0xFF5555u},
                                                        std::tuple{"FIFTY.ANS", with_sauce(coloured, fifty), 8, 0xFF0000u}}) {
        const Art art = load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name, own_size());
        ASSERT_GE(art.drawn_height, 20000) << name;
        const PictureSize size = art_picture_size(art, 8);
        EXPECT_EQ(size.height, art.drawn_height * cell_height) << name;
        int drawn = 0;
        int largest = 0;
        bool red_seen = false;
        draw_art_bands(art, 8, [&](const std::uint8_t* rgb, int pixel_rows) {
            drawn += pixel_rows;
            largest = std::max(largest, pixel_rows);
            for (int i = 0; i < pixel_rows * size.width; ++i) {
                red_seen = red_seen || (static_cast<unsigned>(rgb[3 * i]) << 16 | static_cast<unsigned>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2]) == red;
            }
            return true;
        });
        EXPECT_EQ(drawn, size.height) << name;
        EXPECT_LE(largest, 4 * cell_height) << name << ": more than a band at once";
        EXPECT_TRUE(red_seen) << name << ": the rows' red";
    }
}

TEST(RenderPictureTest, HostFileIsReadFromItsEnd) {
    test_support::TempDir directory;
    EXPECT_TRUE(host_file_asks_for_ice(directory.write("ICE.ANS", std::string(5000, 'x') + record(1, 1))));
    EXPECT_TRUE(host_file_asks_for_ice(directory.write("ICE.BIN", std::string(5000, 'x') + record(5, 1))));
    EXPECT_FALSE(host_file_asks_for_ice(directory.write("PLAIN.ANS", std::string(5000, 'x') + record(1, 0))));
    EXPECT_FALSE(host_file_asks_for_ice(directory.write("SHORT.ANS", "x")));
}

}  // namespace
