// The headless frontend's pictures: NNNN.png beside each NNNN.json shows that snapshot's cells
// through the ROM font and the DAC as they stood, partway faded or not.
#include <gtest/gtest.h>

#include <string>

#include "frontends/headless/headless_host.h"
#include "png_support.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/video_text.h"
#include "test_support.h"

namespace {

using test_support::TempDir;

KeyScript script_of(const std::string& text) {
    std::string error;
    std::optional<KeyScript> script = parse_key_script(text, error);
    EXPECT_TRUE(script) << error;
    return script.value_or(KeyScript{});
}

// Every code with a spread of attributes, and a DAC part of the way through a fade to black,
// written through the ports as the fades write it.
void fill_screen_and_dim_the_dac() {
    for (int i = 0; i < static_cast<int>(SCREEN_CELLS); ++i) {
        video_text[static_cast<std::size_t>(i) * 2] = static_cast<std::uint8_t>(i);
        video_text[static_cast<std::size_t>(i) * 2 + 1] = static_cast<std::uint8_t>(i * 37 + i / 256);
    }
    port_out(PORT_DAC_WRITE_INDEX, 0);
    for (int index = 0; index < DAC_ENTRIES; ++index) {
        const DacColour full = power_on_dac_entry(index);
        port_out(PORT_DAC_DATA, static_cast<std::uint8_t>(full.red * 23 / 63));
        port_out(PORT_DAC_DATA, static_cast<std::uint8_t>(full.green * 23 / 63));
        port_out(PORT_DAC_DATA, static_cast<std::uint8_t>(full.blue * 23 / 63));
    }
}

void expect_picture_of_snapshot(const TempDir& snapshots, const std::string& stem, int dots) {
    const test_support::Snapshot snapshot = test_support::read_snapshot(snapshots / (stem + ".json"));
    const std::optional<test_support::DecodedPng> png = test_support::decode_png(test_support::read_host_file(snapshots / (stem + ".png")));
    ASSERT_TRUE(png) << stem;
    ASSERT_TRUE(snapshot.bright_backgrounds.has_value());
    const test_support::DecodedPng expected = test_support::expected_picture(
        snapshot.cells(), SCREEN_ROWS, test_support::dac_from_hex(snapshot.dac), *snapshot.bright_backgrounds, dots);
    ASSERT_EQ(png->width, expected.width);
    ASSERT_EQ(png->height, expected.height);
    EXPECT_TRUE(png->rgb == expected.rgb) << stem << ": the picture is not the cells through the font and the DAC";
}

TEST(SnapshotPictureTest, PictureIsTheSnapshotsCellsThroughTheFontAndTheDacOfThatMoment) {
    for (int dots : {8, 9}) {
        TempDir snapshots;
        HeadlessHost host(script_of("snap down snap"), snapshots.path().string(), dots);
        platform_startup(&host);
        set_cursor_shape(CURSOR_HIDDEN);
        set_bright_backgrounds(true);
        fill_screen_and_dim_the_dac();
        // The poll finds the ring empty: at that idle point 0001 is taken and Down typed.
        ASSERT_TRUE(key_waiting());
        ASSERT_TRUE(std::filesystem::exists(snapshots / "0001.png"));

        // In blink mode, with nothing blinking, the phase cannot matter: the background is bits 4-6.
        fetch_key_code();
        set_bright_backgrounds(false);
        for (std::size_t i = 1; i < SCREEN_BYTES; i += 2) {
            video_text[i] &= 0x7F;
        }
        port_out(PORT_DAC_WRITE_INDEX, 0x14);
        port_out(PORT_DAC_DATA, 50);
        port_out(PORT_DAC_DATA, 1);
        port_out(PORT_DAC_DATA, 2);
        EXPECT_FALSE(key_waiting());
        expect_picture_of_snapshot(snapshots, "0001", dots);
        expect_picture_of_snapshot(snapshots, "0002", dots);
        EXPECT_NE(test_support::read_host_file(snapshots / "0001.png"), test_support::read_host_file(snapshots / "0002.png"));
        platform_startup(nullptr);
    }
}

}  // namespace

namespace {

// The real binary over the bundled sample pack: the menu and a viewing, pictured at both widths.
TEST(SnapshotPictureTest, HeadlessRunPicturesTheMenuAndTheViewer) {
    for (const char* width : {"8", "9"}) {
        TempDir snapshots;
        const test_support::RunResult run = test_support::run_packview(
            {"--headless", "--keys", "snap enter snap esc esc", "--snapshots", snapshots.path().string(), "--font-width", width,
             std::string(PACKVIEW_SOURCE_DIR) + "/samples"});
        ASSERT_EQ(run.status, 0) << run.err;
        const int dots = std::stoi(width);
        expect_picture_of_snapshot(snapshots, "0001", dots);
        expect_picture_of_snapshot(snapshots, "0002", dots);
        EXPECT_FALSE(std::filesystem::exists(snapshots / "exit.png"));
    }
}

}  // namespace
