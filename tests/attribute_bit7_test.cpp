// Attribute bit 7 (ESC[5m) decided once, by renders_bright_backgrounds: every render shows a
// bright background when the file asks for iCE colours, else the blinking cell in its visible
// phase on the background of bits 4-6; the viewer keeps its own bright backgrounds.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/render_picture.h"
#include "core/art.h"
#include "png_support.h"
#include "test_support.h"

namespace {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb DARK_RED = {170, 0, 0};
constexpr Rgb BRIGHT_RED = {255, 85, 85};

// "X" blinking on red, and with the record's iCE flag (TFlags bit 0) too.
std::string fixture(bool ice) {
    std::string file = "\x1b[5;41mX\x1b[0m\r\n";
    if (ice) {
        std::string record = test_support::sauce_record("Bit seven", "size");
        record[94] = 1;  // character
        record[95] = 1;  // ANSI
        record[105] = 0x01;
        file += '\x1a' + record;
    }
    return file;
}

std::string utf8_background(const Rgb& rgb) {
    return "48;2;" + std::to_string(rgb[0]) + ";" + std::to_string(rgb[1]) + ";" + std::to_string(rgb[2]) + "m";
}

// The colour of the top-left pixel of a PNG file, where the glyph of X leaves the background.
Rgb png_corner(const std::filesystem::path& path) {
    const std::optional<test_support::DecodedPng> png = test_support::decode_png(test_support::read_host_file(path));
    EXPECT_TRUE(png.has_value()) << path;
    return png ? png->at(0, 0) : Rgb{};
}

TEST(AttributeBitSevenTest, EveryRenderTakesTheIceFlagElseTheVisibleBlinkPhase) {
    for (const bool ice : {false, true}) {
        const Rgb expected = ice ? BRIGHT_RED : DARK_RED;
        const std::string label = ice ? "with the iCE flag" : "without the iCE flag";
        test_support::TempDir pack;
        pack.write("BLINK.ANS", fixture(ice));

        const auto text = test_support::run_packview({"--render", "BLINK.ANS", "--to", "utf8"}, pack.path());
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find(utf8_background(expected)), std::string::npos) << label << ": " << text.out;
        const auto text_at = test_support::run_packview({"--render", "BLINK.ANS", "--at", "end", "--to", "utf8"}, pack.path());
        ASSERT_EQ(text_at.status, 0) << text_at.err;
        EXPECT_NE(text_at.out.find(utf8_background(expected)), std::string::npos) << label << ": " << text_at.out;

        for (const std::vector<std::string>& extra : {std::vector<std::string>{}, std::vector<std::string>{"--at", "end"}}) {
            std::vector<std::string> arguments = {"--render", "BLINK.ANS", "--to", "png", "-o", "out.png"};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            const auto png = test_support::run_packview(arguments, pack.path());
            ASSERT_EQ(png.status, 0) << png.err;
            EXPECT_EQ(png_corner(pack / "out.png"), expected) << label << (extra.empty() ? "" : " --at end");
        }

        // Raw cells hold the attribute as the file set it, bit 7 and all.
        const auto bin = test_support::run_packview({"--render", "BLINK.ANS", "--to", "bin", "-o", "out.bin"}, pack.path());
        ASSERT_EQ(bin.status, 0) << bin.err;
        const std::string cells = test_support::read_host_file(pack / "out.bin");
        ASSERT_GE(cells.size(), 2u);
        EXPECT_EQ(static_cast<std::uint8_t>(cells[1]), 0xC7) << label;

        // The page's picture.
        const std::string bytes = fixture(ice);
        const Art art = load_art(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "BLINK.ANS", own_size());
        EXPECT_EQ(renders_bright_backgrounds(art), ice) << label;
        const RgbImage image = art_image(art, 8);
        ASSERT_FALSE(image.rgb.empty());
        EXPECT_EQ((Rgb{image.rgb[0], image.rgb[1], image.rgb[2]}), expected) << label;

        // The viewer keeps its bright backgrounds, iCE flag or not.
        test_support::TempDir snapshots;
        const auto viewer = test_support::run_packview(
            {"--headless", "--keys", "enter snap", "--snapshots", snapshots.path().string(), pack.path().string()});
        ASSERT_EQ(viewer.status, 124) << viewer.err;
        EXPECT_EQ(png_corner(snapshots / "0001.png"), BRIGHT_RED) << label;
    }
    // A LIT file's page is drawn as the viewer shows it.
    test_support::TempDir pack;
    pack.write("BLINK.LIT", fixture(false));
    const auto png = test_support::run_packview({"--render", "BLINK.LIT", "--to", "png", "-o", "out.png"}, pack.path());
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(png_corner(pack / "out.png"), BRIGHT_RED);
}

}  // namespace
